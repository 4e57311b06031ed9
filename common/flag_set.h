// The eight-character notation of one flag byte: position k (from 1) stands
// for bit k-1, 'X' for a set bit and '-' for a clear one, so the least
// significant bit comes first. Both programs use this one mapping, so a menu
// written back as source compiles to the same flag bytes.
#ifndef ZENT_COMMON_FLAG_SET_H_
#define ZENT_COMMON_FLAG_SET_H_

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

// The eight-character text of a flag byte.
std::string ByteToFlagSet(std::uint8_t flags);

}  // namespace zent

#endif  // ZENT_COMMON_FLAG_SET_H_
