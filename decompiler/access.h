// unzent --access: who can reach each menu. For each menu that the walk from
// TOP reaches (graph.h), the lowest security level from which a caller gets
// there, the flag sets the way needs, and the way itself.
#ifndef ZENT_DECOMPILER_ACCESS_H_
#define ZENT_DECOMPILER_ACCESS_H_

#include <string>
#include <vector>

#include "common/menu_access.h"
#include "decompiler/decompile_run.h"
#include "decompiler/graph.h"

namespace zent {

// The access of each menu of `menus`, the walk's menus in walk order (TOP
// first), at the same places; a step's item is an index into
// menus[step.menu].items.
std::vector<MenuAccess> MenuAccessOf(const std::vector<GraphMenu>& menus);

// The level as text, empty for TOP.
std::string AccessLevelText(const MenuAccess& access);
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
