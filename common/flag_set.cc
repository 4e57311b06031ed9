#include "common/flag_set.h"

#include <algorithm>

#include "common/text_utils.h"

namespace zent {

bool FlagSetValid(std::string_view text) {
  // Positions past the end of a short text hold no flag character.
  if (text.size() < kFlagSetLength) return false;
  return std::all_of(text.begin(), text.begin() + kFlagSetLength,
                     [](char c) { return c == '-' || c == 'X'; });
}

// Both directions map character k (from 0) to bit k directly: the same as
// translating "-X" to binary digits and reading them, or writing the byte's
// eight binary digits, translating them and reversing the text.
std::uint8_t FlagSetToByte(std::string_view text) {
  unsigned byte = 0;
  for (std::size_t k = 0; k < std::min(kFlagSetLength, text.size()); ++k) {
    // A '1' is taken as what 'X' becomes.
    if (text[k] == 'X' || text[k] == '1') byte |= 1u << k;
  }
  return static_cast<std::uint8_t>(byte);
}

}  // namespace zent
