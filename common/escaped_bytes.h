// Bytes made readable in a message: each control byte and each byte from 127
// up as \xHH (upper-case hex digits), each byte of `backslashed` after a
// backslash, every other byte as it is.
#ifndef ZENT_COMMON_ESCAPED_BYTES_H_
#define ZENT_COMMON_ESCAPED_BYTES_H_

#include <string>
#include <string_view>

namespace zent {

inline void AppendEscapedBytes(std::string& out, std::string_view bytes,
                               std::string_view backslashed = {}) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte >= 127) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      if (backslashed.find(c) != std::string_view::npos) out += '\\';
      out += c;
    }
  }
}

}  // namespace zent

#endif  // ZENT_COMMON_ESCAPED_BYTES_H_
