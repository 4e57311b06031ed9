#include "lsp/framing.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "common/text_utils.h"

namespace zent::lsp {
namespace {

constexpr std::size_t kReadSize = 64 * 1024;

std::string_view TrimmedBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The value of a Content-Length line, or nothing when it is not one or its
// value is not a plain decimal number.
std::optional<std::size_t> ContentLength(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  if (!EqualIgnoringCase(TrimmedBlanks(line.substr(0, colon)), "Content-Length")) {
    return std::nullopt;
  }
  const std::string_view value = TrimmedBlanks(line.substr(colon + 1));
  std::size_t length = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
  // The number must fill the whole value: "12x" stops at the x, "-5" fails because an unsigned
  // parse takes no minus sign, and a number too large for size_t is an error.
  if (error != std::errc() || end != value.data() + value.size() || value.empty()) {
    return std::nullopt;
  }
  return length;
}

// Where a "Content-Length" after other bytes starts on `line` (the last
// one), or npos: a header that follows the body of a frame whose length was
// unusable, or other bytes that are no header, on the same line.
std::size_t LengthFieldAfterOtherBytes(std::string_view line) {
  constexpr std::string_view kName = "content-length";
  if (line.size() <= kName.size()) return std::string_view::npos;
  for (std::size_t at = line.size() - kName.size(); at > 0; --at) {
    if (EqualIgnoringCase(line.substr(at, kName.size()), kName) &&
        !TrimmedBlanks(line.substr(0, at)).empty()) {
      return at;
    }
  }
  return std::string_view::npos;
}

// Takes a MessageSummary from a JSON text as its bytes pass, keeping only
// the objects' keys on the way to the members it looks for and no value
// longer than kMaxHeaderLine.
class SummaryScan {
 public:
  explicit SummaryScan(MessageSummary* summary) : summary_(summary) {}

  void Feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (in_string_) {
        if (escaped_) {
          escaped_ = false;
        } else if (c == '"') {
          in_string_ = false;
          Keep(c);
          Token(/*is_string=*/true);
          continue;
        } else if (c == '\\') {
          escaped_ = true;
        } else if (token_.size() >= kMaxHeaderLine) {
          // The rest of a long string (a document's text) is passed over whole.
          too_long_ = true;
          const std::size_t end = bytes.find_first_of("\"\\", i);
          if (end == std::string_view::npos) return;
          i = end - 1;
          continue;
        }
        Keep(c);
        continue;
      }
      if (in_scalar_) {
        if (!IsBlank(c) && c != '\r' && c != '\n' && c != ',' && c != ':' && c != '}' && c != ']') {
          Keep(c);
          continue;
        }
        in_scalar_ = false;
        Token(/*is_string=*/false);
      }
      Structure(c);
    }
  }

 private:
  static constexpr std::size_t kDepth = 3;  // params.textDocument.uri
  struct Level {
    bool object = false;
    bool wants_key = true;
    std::string key;
  };

  void Keep(char c) {
    if (token_.size() < kMaxHeaderLine + 2) {
      token_.push_back(c);
    } else {
      too_long_ = true;
    }
  }

  void Structure(char c) {
    Level* top = deeper_ == 0 && !levels_.empty() ? &levels_.back() : nullptr;
    switch (c) {
      case '{':
      case '[':
        if (deeper_ == 0 && levels_.size() < kDepth) {
          levels_.push_back(Level{c == '{', true, {}});
        } else {
          ++deeper_;
        }
        break;
      case '}':
      case ']':
        if (deeper_ > 0) {
          --deeper_;
        } else if (!levels_.empty()) {
          levels_.pop_back();
        }
        break;
      case ':':
        if (top != nullptr && top->object) top->wants_key = false;
        break;
      case ',':
        if (top != nullptr && top->object) {
          top->wants_key = true;
          top->key.clear();
        }
        break;
      case '"':
        in_string_ = true;
        is_key_ = top != nullptr && top->object && top->wants_key;
        token_.assign(1, c);
        too_long_ = false;
        break;
      default:
        if (IsBlank(c) || c == '\r' || c == '\n') break;
        in_scalar_ = true;
        is_key_ = false;
        token_.assign(1, c);
        too_long_ = false;
        break;
    }
  }

  // A string or scalar has ended.
  void Token(bool is_string) {
    if (deeper_ != 0 || levels_.empty()) return;
    std::string decoded;
    if (is_string && !too_long_) {
      const nlohmann::json value = nlohmann::json::parse(token_, nullptr, false);
      if (value.is_string()) decoded = value.get<std::string>();
    }
    if (is_key_) {
      levels_.back().key = decoded;
      return;
    }
    for (const Level& level : levels_) {
      if (!level.object) return;
    }
    if (too_long_) return;
    if (levels_.size() == 1 && levels_[0].key == "method") {
      summary_->method = decoded;
    } else if (levels_.size() == 1 && levels_[0].key == "id") {
      summary_->id = token_;
    } else if (levels_.size() == 3 && levels_[0].key == "params" &&
               levels_[1].key == "textDocument" && levels_[2].key == "uri") {
      summary_->uri = decoded;
    } else if (levels_.size() == 3 && levels_[0].key == "params" &&
               levels_[1].key == "textDocument" && levels_[2].key == "version") {
      summary_->version = token_;
    }
  }

  MessageSummary* summary_;
  std::vector<Level> levels_;
  std::size_t deeper_ = 0;  // levels below kDepth, or below an array
  bool in_string_ = false;
  bool escaped_ = false;
  bool in_scalar_ = false;
  bool is_key_ = false;
  bool too_long_ = false;
  std::string token_;
};

}  // namespace

int MessageReader::Get() {
  if (position_ == buffer_.size()) {
    if (ended_) return -1;
    buffer_.resize(kReadSize);
    const std::size_t got = source_(buffer_.data(), buffer_.size());
    buffer_.resize(got);
    position_ = 0;
    if (got == 0) {
      // The end is remembered, so the source is not called again after it has returned 0.
      ended_ = true;
      return -1;
    }
  }
  // Without the cast, a 0xFF byte could come out as -1 and pass for the end.
  return static_cast<unsigned char>(buffer_[position_++]);
}

bool MessageReader::ReadHeaderLine(std::string* line) {
  line->clear();
  for (;;) {
    const int c = Get();
    if (c < 0) return false;
    if (c == '\n') break;
    // The end of a long line is kept, where a header may follow other bytes.
    if (line->size() == 2 * kMaxHeaderLine) line->erase(0, kMaxHeaderLine);
    line->push_back(static_cast<char>(c));
  }
  if (line->size() > kMaxHeaderLine) line->erase(0, line->size() - kMaxHeaderLine);
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

MessageReader::Status MessageReader::Next(std::string* body) {
  constexpr std::size_t kNoLength = std::string::npos;
  std::size_t length = kNoLength;
  bool any_line = false;
  std::string line;
  for (;;) {
    if (!ReadHeaderLine(&line)) return Status::kEnd;
    if (line.empty()) {
      // Blank lines between messages are no header.
      if (!any_line) continue;
      break;
    }
    if (const std::size_t at = LengthFieldAfterOtherBytes(line); at != std::string::npos) {
      // What came before was no header of this message: it starts here.
      line.erase(0, at);
      length = kNoLength;
    }
    any_line = true;
    if (const auto value = ContentLength(line)) length = *value;
  }
  if (length == kNoLength) return Status::kBadFrame;
  const bool keep = length <= max_message_bytes_;
  body->clear();
  if (keep) body->reserve(length);
  too_large_ = MessageSummary{length, {}, {}, {}, {}};
  SummaryScan scan(&too_large_);
  std::size_t left = length;
  while (left > 0) {
    if (position_ == buffer_.size() && Get() >= 0) --position_;  // refill
    if (position_ == buffer_.size()) return Status::kEnd;
    const std::size_t take = std::min(left, buffer_.size() - position_);
    if (keep) {
      body->append(buffer_, position_, take);
    } else {
      scan.Feed(std::string_view(buffer_).substr(position_, take));
    }
    position_ += take;
    left -= take;
  }
  return keep ? Status::kMessage : Status::kTooLarge;
}

std::string FramedMessage(std::string_view body) {
  std::string message = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  message.append(body);
  return message;
}

}  // namespace zent::lsp
