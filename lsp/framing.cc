#include "lsp/framing.h"

#include <charconv>
#include <optional>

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

}  // namespace

int MessageReader::Get() {
  if (position_ == buffer_.size()) {
    if (ended_) return -1;
    buffer_.resize(kReadSize);
    const std::size_t got = source_(buffer_.data(), buffer_.size());
    buffer_.resize(got);
    position_ = 0;
    if (got == 0) {
      ended_ = true;
      return -1;
    }
  }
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
  const bool keep = length <= kMaxMessageBytes;
  body->clear();
  if (keep) body->reserve(length);
  std::size_t left = length;
  while (left > 0) {
    if (position_ == buffer_.size() && Get() >= 0) --position_;  // refill
    if (position_ == buffer_.size()) return Status::kEnd;
    const std::size_t take = std::min(left, buffer_.size() - position_);
    if (keep) body->append(buffer_, position_, take);
    position_ += take;
    left -= take;
  }
  if (!keep) {
    body->clear();
    return Status::kBadFrame;
  }
  return Status::kMessage;
}

std::string FramedMessage(std::string_view body) {
  std::string message = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  message.append(body);
  return message;
}

}  // namespace zent::lsp
