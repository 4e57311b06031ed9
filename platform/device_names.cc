/*
 * Reduces a name to the stem before its first dot, trims blanks from its end and compares an
 * uppercased copy, so "con .mnu" is looked up as "CON".
 */
#include "platform/device_names.h"

#include <array>

namespace zent {

bool IsDeviceName(std::string_view name) {
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  // Keeps the copy loop below within the four bytes of `upper`; an empty stem, as from ".CON",
  // also ends here.
  if (stem.size() != 3 && stem.size() != 4) return false;
  char upper[4] = {};
  for (std::size_t i = 0; i < stem.size(); ++i) {
    const char c = stem[i];
    upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const std::string_view word(upper, 3);
  if (stem.size() == 3) {
    static constexpr std::array<std::string_view, 4> kDevices = {"CON", "PRN", "AUX", "NUL"};
    for (std::string_view device : kDevices) {
      if (word == device) return true;
    }
    return false;
  }
  return (word == "COM" || word == "LPT") && upper[3] >= '1' && upper[3] <= '9';
}

}  // namespace zent
