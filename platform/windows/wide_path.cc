/*
 * Turns byte strings into UTF-16 and back by way of code points: a decoder checks one encoding and
 * fills a std::u32string, and the Append functions write the other from it. The path conversions
 * cut at separators and hand each part to AppendPart or NarrowPart; these two must stay inverse,
 * or a listed name would no longer open its file. LongPath adds to WideFromHostPath the absolute
 * form that Windows works out. No state is kept between calls.
 */
#include "platform/windows/wide_path.h"

#include <windows.h>

#include <vector>

#include "platform/cp437.h"
#include "platform/device_names.h"

namespace zent {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The code points of well-formed UTF-8 (no overlong forms, no surrogates);
// false for anything else.
bool DecodeUtf8(std::string_view text, std::u32string* out) {
  // After a false return this may hold the characters decoded so far, so callers use it only on
  // success.
  out->clear();
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length;
    char32_t code;
    if (lead < 0x80) {
      length = 1;
      code = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      // The range starts at C2 because C0 and C1 could only lead overlong forms of values below
      // 0x80.
      length = 2;
      code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07u;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) return false;
      code = code << 6 | (byte(i + k) & 0x3Fu);
    }
    // Overlong forms of three and four bytes pass the lead check and are caught by value: E0 80 80
    // gives 0, below 0x800.
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    out->push_back(code);
    i += length;
  }
  return true;
}

void AppendUtf16(char32_t code, std::wstring* out) {
  if (code < 0x10000) {
    out->push_back(static_cast<wchar_t>(code));
  } else {
    // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give D83D and its lower ten,
    // 0x200, give DE00.
    code -= 0x10000;
    out->push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
    out->push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
  }
}

void AppendUtf8(char32_t code, std::string* out) {
  const auto put = [&](char32_t bits) { out->push_back(static_cast<char>(bits)); };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0 | code >> 6);
    put(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    put(0xE0 | code >> 12);
    put(0x80 | (code >> 6 & 0x3F));
    put(0x80 | (code & 0x3F));
  } else {
    put(0xF0 | code >> 18);
    put(0x80 | (code >> 12 & 0x3F));
    put(0x80 | (code >> 6 & 0x3F));
    put(0x80 | (code & 0x3F));
  }
}

// The code points of UTF-16; an unpaired surrogate is U+FFFD.
std::u32string DecodeUtf16(std::wstring_view wide) {
  std::u32string codes;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const char32_t unit = static_cast<char16_t>(wide[i]);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] <= 0xDFFF) {
      codes.push_back(0x10000 + ((unit - 0xD800) << 10) +
                      (static_cast<char16_t>(wide[i + 1]) - 0xDC00u));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      codes.push_back(0xFFFD);
    } else {
      codes.push_back(unit);
    }
  }
  return codes;
}

// Pure ASCII skips the decoder, being the same in both encodings. A lone byte 0x81 is no valid
// UTF-8, so the whole part falls back to code page 437 and it becomes U+00FC.
void AppendPart(std::string_view part, std::wstring* out) {
  bool high = false;
  for (char c : part) high = high || static_cast<unsigned char>(c) >= 128;
  std::u32string codes;
  if (high && DecodeUtf8(part, &codes)) {
    for (char32_t code : codes) AppendUtf16(code, out);
    return;
  }
  for (char c : part) {
    const auto byte = static_cast<unsigned char>(c);
    out->push_back(byte < 128 ? static_cast<wchar_t>(byte)
                              : static_cast<wchar_t>(cp437_detail::CodePointOf(Cp437ToUtf8(byte))));
  }
}

std::string NarrowPart(std::wstring_view part) {
  const std::u32string codes = DecodeUtf16(part);
  std::string cp437;
  bool high = false;
  for (char32_t code : codes) {
    const int byte = Cp437FromCodePoint(code);
    if (byte < 0) {
      // Emptying the string makes its size differ from that of codes, which tells the test below
      // that some character has no byte.
      cp437.clear();
      high = false;
      break;
    }
    high = high || byte >= 128;
    cp437.push_back(static_cast<char>(byte));
  }
  // A name of U+251C and U+2310 has the bytes C3 A9, which AppendPart would read as U+00E9, so it
  // is returned in UTF-8 instead.
  std::u32string as_utf8;
  // A code page 437 form that would be read back as UTF-8 names another file.
  if (cp437.size() == codes.size() && !(high && DecodeUtf8(cp437, &as_utf8))) return cp437;
  std::string utf8;
  for (char32_t code : codes) AppendUtf8(code, &utf8);
  return utf8;
}

}  // namespace

// Cutting at bytes suits UTF-8 too, as no byte of a multi-byte sequence equals a separator. Empty
// parts add nothing, so leading and doubled separators survive, as "//server/share" needs.
std::wstring WideFromHostPath(std::string_view path) {
  std::wstring wide;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    AppendPart(path.substr(start, end - start), &wide);
    if (end < path.size()) wide.push_back(L'\\');
    start = end + 1;
  }
  if (wide.size() == 2 && wide[1] == L':') wide.push_back(L'\\');
  return wide;
}

std::wstring WideFromHostName(std::string_view name) {
  std::wstring wide;
  AppendPart(name, &wide);
  return wide;
}

std::string HostPathFromWide(std::wstring_view path) {
  std::string host;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && path[end] != L'\\' && path[end] != L'/') ++end;
    host += NarrowPart(path.substr(start, end - start));
    if (end < path.size()) host.push_back('/');
    start = end + 1;
  }
  return host;
}

std::wstring WideFromUtf8(std::string_view utf8) {
  std::wstring wide;
  std::u32string codes;
  if (DecodeUtf8(utf8, &codes)) {
    for (char32_t code : codes) AppendUtf16(code, &wide);
    return wide;
  }
  // Ill-formed: byte by byte, each bad byte one U+FFFD.
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t length = 1;
    // Stops at the shortest run that decodes, which is one character. A cut-off E2 82 at the end
    // gives two U+FFFD.
    while (length <= 4 && i + length <= utf8.size() && !DecodeUtf8(utf8.substr(i, length), &codes))
      ++length;
    if (length <= 4 && i + length <= utf8.size()) {
      for (char32_t code : codes) AppendUtf16(code, &wide);
      i += length;
    } else {
      wide.push_back(static_cast<wchar_t>(0xFFFD));
      ++i;
    }
  }
  return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
  std::string utf8;
  for (char32_t code : DecodeUtf16(wide)) AppendUtf8(code, &utf8);
  return utf8;
}

std::wstring LongPath(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (IsDeviceName(path.substr(start, end - start))) return {};
    start = end + 1;
  }
  std::wstring wide = path.empty() ? std::wstring(L".") : WideFromHostPath(path);
  // A path that already has the prefix is kept as it is; a second one would spoil it.
  if (wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  std::vector<wchar_t> full(MAX_PATH);
  for (;;) {
    const DWORD n =
        GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return wide;  // let the call itself tell what is wrong with it
    // On success n leaves out the closing null; when the buffer is too small, n is the size needed
    // with it, so n is then never below full.size().
    if (n < full.size()) {
      wide.assign(full.data(), n);
      break;
    }
    full.resize(n + 1);
  }
  // The prefix turns off Windows' own handling of "." and "..", so it may only follow the call
  // above. "\\server\share" becomes "\\?\UNC\server\share".
  if (wide.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + wide.substr(2);
  return L"\\\\?\\" + wide;
}

}  // namespace zent
