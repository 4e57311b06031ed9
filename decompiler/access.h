// unzent --access: who can reach each menu. For each menu that the walk from
// TOP reaches (graph.h), the lowest security level from which a caller gets
// there, the flag sets the way needs, and the way itself.
#ifndef ZENT_DECOMPILER_ACCESS_H_
#define ZENT_DECOMPILER_ACCESS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "decompiler/decompile_run.h"
#include "decompiler/graph.h"

namespace zent {

// One step of a way: item `item` (an index into menus[menu].items).
struct AccessStep {
  std::size_t menu = 0;
  std::size_t item = 0;
};

struct MenuAccess {
  bool top = false;  // TOP itself: no level, no flags, no way
  int level = 0;
  std::array<std::uint8_t, 4> flags = {0, 0, 0, 0};
  std::vector<AccessStep> way;  // from TOP down to the menu
};

// The access of each menu of `menus`, the walk's menus in walk order (TOP
// first), at the same places. A caller sees an item only when the caller's
// level is at least the item's Sec, so a way down from TOP through items of
// Type 1 or 2 is open from the largest Sec on it, and a menu is reached from
// the smallest such level over all its ways. Of the ways from that level the
// one with the fewest steps is taken, and of those the one met first in file
// order; its flags are the union of its items' flags.
std::vector<MenuAccess> MenuAccessOf(const std::vector<GraphMenu>& menus);

// The level as text, empty for TOP.
std::string AccessLevelText(const MenuAccess& access);
// "A=X------- C=--X-----": the sets of `flags` that hold a flag.
std::string FlagSetsText(const std::array<std::uint8_t, 4>& flags);
// The flag sets of the way.
inline std::string AccessFlagsText(const MenuAccess& access) { return FlagSetsText(access.flags); }
// "TOP M> MESSAGES": the way, in UTF-8; empty for TOP.
std::string AccessWayText(const std::vector<GraphMenu>& menus, const MenuAccess& access);

// The whole text of unzent --access, ending with a line end: one line per
// menu in the order of the walk, TOP first, four fields separated by tabs:
// the name; the level (empty for TOP); the flag sets with a flag in them
// (empty when none); the way as names and keys (empty for TOP). Names and
// keys are shown as code page 437 shows them, in UTF-8, so that no field
// holds a tab or a line end.
std::string AccessLines(const std::vector<GraphMenu>& menus);

// The whole run of unzent --access in the fresh state `run`, framed as
// --graph is (RunBoardView).
void RunAccess(DecompileRun& run);

}  // namespace zent

#endif  // ZENT_DECOMPILER_ACCESS_H_
