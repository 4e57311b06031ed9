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

std::uint8_t FlagSetToByte(std::string_view text) {
  const std::string bits = TranslateText(text, "-X", "01");
  unsigned byte = 0;
  for (std::size_t k = std::min(kFlagSetLength, bits.size()); k >= 1; --k) {
    if (bits[k - 1] == '1') byte |= 1u << (k - 1);
  }
  return static_cast<std::uint8_t>(byte);
}

std::string ByteToFlagSet(std::uint8_t flags) {
  std::string text = TranslateText(NumberToText(flags, 1, 2, kFlagSetLength), "01", "-X");
  std::reverse(text.begin(), text.end());
  return text;
}

}  // namespace zent
