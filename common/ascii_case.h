// The case of ASCII letters, the only letters whose case the programs
// change: DOS names, keywords and menu names compare and fold 'a'..'z'
// alone, whatever the locale, so that bytes of code page 437 above 127 are
// never touched.
#ifndef ZENT_COMMON_ASCII_CASE_H_
#define ZENT_COMMON_ASCII_CASE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace zent {

constexpr char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

// UpperAscii of each of the eight bytes of `word` at once: a byte is
// changed only by its own bits, so the order of the bytes does not matter.
constexpr std::uint64_t UpperAsciiWord(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  const std::uint64_t low_bits = word & (0x7F * kOnes);
  // Bit 7 of each byte: its low seven bits reach 'a', pass 'z'; it is ASCII.
  const std::uint64_t from_a = low_bits + (0x80 - 'a') * kOnes;
  const std::uint64_t past_z = low_bits + (0x80 - 'z' - 1) * kOnes;
  const std::uint64_t lower = (from_a ^ past_z) & ~word & (0x80 * kOnes);
  return word ^ (lower >> 2);  // bit 5, the case of a letter
}

inline std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperAscii(c);
  return upper;
}

}  // namespace zent

#endif  // ZENT_COMMON_ASCII_CASE_H_
