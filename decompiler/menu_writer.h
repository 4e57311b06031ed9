// Writing menus back as source: one block of MENUS.ZNT lines per menu, and
// the depth-first descent from a menu through every item of Type 1 or 2.
//
// Blocks follow each other in depth-first pre-order, each menu once: a menu
// is recorded as written before its items are followed, so a way back to it
// from below is skipped in silence. Each menu file is read once: a level
// keeps the menu names its items of Type 1 or 2 lead to that it has still to
// follow (not the records), so a chain of any length needs a few bytes per
// level and link, and a menu of any size is written in time linear in its
// items (the levels live on a stack of their own, not on the call stack).
#ifndef ZENT_DECOMPILER_MENU_WRITER_H_
#define ZENT_DECOMPILER_MENU_WRITER_H_

#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "common/menu_record.h"

namespace zent {

// The lines of one block, without line ends. `name` is the upper-cased menu
// name; Text and Data are written as the record holds them (already escaped).
std::vector<std::string> HeaderLines(std::string_view name, const MenuRecord& header);
std::vector<std::string> ItemLines(const MenuRecord& item);
std::vector<std::string> ClosingLines(std::string_view name);

// "   A=" and the four flag sets: 46 characters.
std::string FlagLine(const MenuRecord& record);

// Writes the menu `name` (any letter case; it is upper-cased) and every menu
// reachable from it that was not written yet into `out`, showing each name
// in the progress field. The name is copied before anything is loaded, so it
// may be a field of MenuTable.
void WriteMenu(FileSession& files, std::string_view name, OutputFile& out);

}  // namespace zent

#endif  // ZENT_DECOMPILER_MENU_WRITER_H_
