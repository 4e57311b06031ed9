// The eight-character notation of one flag byte: position k (from 1) stands
// for bit k-1, 'X' for a set bit and '-' for a clear one, so the least
// significant bit comes first. Both programs use this one mapping, so a menu
// written back as source compiles to the same flag bytes.
#ifndef ZENT_COMMON_FLAG_SET_H_
#define ZENT_COMMON_FLAG_SET_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zent {

inline constexpr std::size_t kFlagSetLength = 8;

// True when each of positions 1 to 8 holds '-' or 'X'. Characters after the
// eighth are not examined; a text shorter than eight characters is invalid.
bool FlagSetValid(std::string_view text);

// The flag byte of a text that FlagSetValid accepted.
std::uint8_t FlagSetToByte(std::string_view text);

// The eight-character texts of all 256 flag bytes, made at compile time.
struct FlagSetTexts {
  char text[256][kFlagSetLength];
};
inline constexpr FlagSetTexts kFlagSetTexts = [] {
  FlagSetTexts texts{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (std::size_t k = 0; k < kFlagSetLength; ++k) {
      texts.text[byte][k] = (byte >> k) & 1u ? 'X' : '-';
    }
  }
  return texts;
}();

// The eight-character text of a flag byte, from the table above: no string
// is made, for writers of many flag lines.
inline std::string_view FlagSetText(std::uint8_t flags) {
  return std::string_view(kFlagSetTexts.text[flags], kFlagSetLength);
}

}  // namespace zent

#endif  // ZENT_COMMON_FLAG_SET_H_
