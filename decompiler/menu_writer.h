// Writing menus back as source: the block of each menu reached from a start
// menu, in the order of the one walk over menus (menu_walk.h): depth-first
// pre-order through every item of Type 1 or 2, each menu once, each menu file
// read once as long as the walk keeps the links of its levels.
#ifndef ZENT_DECOMPILER_MENU_WRITER_H_
#define ZENT_DECOMPILER_MENU_WRITER_H_

#include <functional>
#include <string_view>

#include "common/files.h"
#include "decompiler/decompile_run.h"

namespace zent {

// Writes the menu `start` (any letter case; it is upper-cased) and every menu
// reachable from it into `out`, showing each name in the progress field and
// adding it to run.written. A menu is recorded as written before its items
// are followed, so a way back to it from below is passed over in silence. A
// menu that is not written (its name could leave the menu directory, so it is
// never opened; its file does not exist; its file holds no records) is
// reported wherever an item leads to it, once for each such item.
void WriteMenus(DecompileRun& run, std::string_view start, OutputFile& out);

// The same, each piece of the source handed to `out` as it is ready.
using SourceSink = std::function<void(std::string_view bytes)>;
void WriteMenus(DecompileRun& run, std::string_view start, const SourceSink& out);

}  // namespace zent

#endif  // ZENT_DECOMPILER_MENU_WRITER_H_
