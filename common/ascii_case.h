// The case of ASCII letters, the only letters whose case the programs
// change: DOS names, keywords and menu names compare and fold 'a'..'z'
// alone, whatever the locale, so that bytes of code page 437 above 127 are
// never touched.
#ifndef ZENT_COMMON_ASCII_CASE_H_
#define ZENT_COMMON_ASCII_CASE_H_

#include <string>
#include <string_view>

namespace zent {

constexpr char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

inline std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperAscii(c);
  return upper;
}

}  // namespace zent

#endif  // ZENT_COMMON_ASCII_CASE_H_
