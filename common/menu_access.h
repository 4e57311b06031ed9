// Who can reach each menu of a board, over a plain graph of menus and the
// links of their items of Type 1 and 2, so that the decompiler (from the menu
// files) and the language server (from the sources) give one answer.
//
// A caller sees an item only when the caller's level is at least the item's
// Sec, so a way down from the start menu (menus[0], TOP) is open from the
// largest Sec on it, and a menu is reached from the smallest such level over
// all its ways. Of the ways from that level the one with the fewest steps is
// taken, and of those the one met first in the order of the menus and of
// their links; its flags are the union of its links' flags. The start menu
// itself needs no link: no level, no way.
#ifndef ZENT_COMMON_MENU_ACCESS_H_
#define ZENT_COMMON_MENU_ACCESS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zent {

// The target of a link to a menu the board does not have.
inline constexpr std::size_t kNoMenu = std::numeric_limits<std::size_t>::max();

struct AccessLink {
  std::size_t target = kNoMenu;  // a place in the graph's menus
  std::int16_t sec = 0;
  std::array<std::uint8_t, 4> flags = {0, 0, 0, 0};
};

struct AccessMenu {
  std::vector<AccessLink> links;
};

// One step of a way: link `item` of menus[menu].
struct AccessStep {
  std::size_t menu = 0;
  std::size_t item = 0;
};

struct MenuAccess {
  bool top = false;  // the start menu: no level, no flags, no way
  int level = 0;     // 0 as well for a menu not reached
  std::array<std::uint8_t, 4> flags = {0, 0, 0, 0};
  std::vector<AccessStep> way;  // from the start down to the menu; empty when not reached
};

// The access of each menu of `menus`, at the same places.
std::vector<MenuAccess> MenuAccessOf(const std::vector<AccessMenu>& menus);

// Whether `access` is the start menu's or that of a menu reached from it.
inline bool Reached(const MenuAccess& access) { return access.top || !access.way.empty(); }

// "A=X------- C=--X-----": the sets of `flags` that hold a flag.
std::string FlagSetsText(const std::array<std::uint8_t, 4>& flags);

}  // namespace zent

#endif  // ZENT_COMMON_MENU_ACCESS_H_
