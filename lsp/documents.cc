#include "lsp/documents.h"

#include <cctype>
#include <vector>

#include "common/host_paths.h"
#include "common/text_utils.h"

namespace zent::lsp {
namespace {

// The value of a hexadecimal digit in either case, or -1 for any other character; PathOfUri tests
// for -1 before it computes with the result.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An absolute path without "." parts, ".." parts or doubled separators,
// resolved by its text alone: one board has one name, however a client
// spells it. (A ".." after a symbolic link is taken by its text too, as
// editors take it.)
std::string LexicallyNormal(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t begin = 0;
  while (begin <= path.size()) {
    std::size_t end = path.find('/', begin);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(begin, end - begin);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    begin = end + 1;
  }
  std::string normal;
  for (const std::string_view part : parts) {
    normal += '/';
    normal += part;
  }
  return normal.empty() ? "/" : normal;
}

}  // namespace

std::optional<std::string> PathOfUri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.size() < kScheme.size() || !EqualIgnoringCase(uri.substr(0, kScheme.size()), kScheme)) {
    return std::nullopt;
  }
  uri.remove_prefix(kScheme.size());
  // "file://localhost/x" names "/x"; any other host is not this machine's.
  const std::size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = uri.substr(0, slash);
  if (!host.empty() && !EqualIgnoringCase(host, "localhost")) return std::nullopt;
  uri.remove_prefix(slash);
  std::string path;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] == '?' || uri[i] == '#') break;
    if (uri[i] != '%') {
      path.push_back(uri[i]);
      continue;
    }
    if (i + 2 >= uri.size() || HexValue(uri[i + 1]) < 0 || HexValue(uri[i + 2]) < 0) {
      return std::nullopt;
    }
    const char byte = static_cast<char>(HexValue(uri[i + 1]) * 16 + HexValue(uri[i + 2]));
    // A NUL would cut the path short where the host reads it.
    if (byte == '\0') return std::nullopt;
    path.push_back(byte);
    i += 2;
  }
  path = LexicallyNormal(path);
#ifdef _WIN32
  // "file:///C:/board/MENUS.ZNT" names "C:/board/MENUS.ZNT".
  if (path.size() >= 3 && path[0] == '/' && std::isalpha(static_cast<unsigned char>(path[1])) &&
      path[2] == ':') {
    path.erase(0, 1);
  }
#endif
  return path;
}

std::optional<UriColon> UriColonOf(std::string_view uri) {
  // After the scheme's own ':'.
  const std::size_t path = uri.find("//");
  if (path == std::string_view::npos) return std::nullopt;
  for (std::size_t i = path; i < uri.size(); ++i) {
    if (uri[i] == ':') return UriColon::kPlain;
    if (uri[i] == '%' && EqualIgnoringCase(uri.substr(i, 3), "%3A")) return UriColon::kEscaped;
  }
  return std::nullopt;
}

std::string UriOfPath(std::string_view path, UriColon colon) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  // A path with a drive letter gets the "/" before it that a URI's path has.
  if (!path.starts_with("/")) uri.push_back('/');
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') ||
                       std::string_view("/-._~").find(c) != std::string_view::npos ||
                       (c == ':' && colon == UriColon::kPlain);
    if (plain) {
      uri.push_back(c);
    } else {
      uri.push_back('%');
      uri.push_back(kHex[byte >> 4]);
      uri.push_back(kHex[byte & 15]);
    }
  }
  return uri;
}

const Document& DocumentStore::Open(const std::string& uri, const std::string& path,
                                    std::int64_t version, std::string text) {
  if (!uri_colon_) uri_colon_ = UriColonOf(uri);
  Document& document = documents_[path];
  document.uri = uri;
  document.path = path;
  document.version = version;
  document.line_starts = ProtocolLineStarts(text);
  document.owned = std::make_shared<std::string>(std::move(text));
  document.text = document.owned;
  return document;
}

const Document* DocumentStore::Change(const std::string& path, std::int64_t version,
                                      const std::vector<TextChange>& changes) {
  auto it = documents_.find(path);
  if (it == documents_.end()) return nullptr;
  Document& document = it->second;
  // The text is changed where it is when no check holds it; otherwise a
  // copy is, and the check keeps the text it began with.
  std::shared_ptr<std::string> owned = std::move(document.owned);
  // The document's own second reference is dropped first; with it the count below would be at
  // least 2 and each change would copy the text.
  document.text.reset();
  if (owned.use_count() != 1) owned = std::make_shared<std::string>(*owned);
  std::string& text = *owned;
  std::vector<std::size_t> starts = std::move(document.line_starts);
  // Each range counts in the text that the changes before it left, so the text and its line starts
  // are both brought up to date before the next one.
  for (const TextChange& change : changes) {
    if (!change.range) {
      text = change.text;
      starts = ProtocolLineStarts(text);
    } else {
      std::size_t begin = OffsetOf(text, starts, change.range->start);
      std::size_t end = OffsetOf(text, starts, change.range->end);
      // Without the swap the length end - begin would wrap around to a huge number.
      if (end < begin) std::swap(begin, end);
      text.replace(begin, end - begin, change.text);
      ReplaceLineStarts(text, begin, end, begin + change.text.size(), starts);
    }
  }
  document.version = version;
  document.line_starts = std::move(starts);
  document.text = owned;
  document.owned = std::move(owned);
  return &document;
}

void DocumentStore::Close(const std::string& path) { documents_.erase(path); }

const Document* DocumentStore::Find(const std::string& path) const {
  auto it = documents_.find(path);
  return it == documents_.end() ? nullptr : &it->second;
}

std::vector<const Document*> DocumentStore::OfBoard(const std::string& board) const {
  std::vector<const Document*> found;
  for (const auto& [path, document] : documents_) {
    if (DirectoryOf(path) == board) found.push_back(&document);
  }
  return found;
}

}  // namespace zent::lsp
