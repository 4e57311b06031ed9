// The decompiler `unzent`: the run from MENUS.ZNT and CONFIG.BBS through the
// banner and the progress label to the descent from TOP, and the state that
// the loader and the writer share for the whole run.
//
// MENUS.ZNT is replaced whole or not at all: it is written into a temporary
// file (created where the run creates MENUS.ZNT, so a MENUS.ZNT that may not
// be replaced fails there with error 5) and put in place only when the run
// completes. A run that ends early leaves an earlier MENUS.ZNT as it was, and
// so does a run that finds no TOP menu to start from (it ends with exit code
// 2 after the missing-file message). An earlier MENUS.ZNT whose bytes differ
// from the new one is kept as MENUS.BAK.
#ifndef ZENT_DECOMPILER_DRIVER_H_
#define ZENT_DECOMPILER_DRIVER_H_

#include <string>
#include <string_view>
#include <vector>

#include "common/file_session.h"
#include "common/menu_record.h"

namespace zent {

// The whole run of the decompiler in the current directory.
void RunDecompiler(FileSession& files);

// The banner, in its colours, ending with the "Working..." line.
void ShowDecompilerBanner();

// Writes the yellow "MENU: " label on a line of its own and sets
// ProgressColumn and ProgressRow to the place of the progress field after it.
void ShowProgressLabel();

// CONFIG.BBS as read at the start of the run; only MenuPath is used.
extern BbsConfig Configuration;

// The console place of the progress field (the column right after the label,
// the label's row); the message row is the one below it.
extern int ProgressColumn;
extern int ProgressRow;

// The menus written so far: whole names, in the order they were written, with
// no limit on their number. They are kept back to back with a hash table of
// their places, a few bytes beyond the name each, as the list grows with the
// input.
void ResetVisitedMenus();
std::vector<std::string> VisitedMenus();
std::size_t VisitedCount();
// The place (from 1) of `name` in the writing order; 0 when it was not
// written.
std::size_t VisitedPosition(std::string_view name);
// True when `name` equals a name written so far (exact: same length, same
// bytes, letter case counting).
bool IsVisited(std::string_view name);
void MarkVisited(std::string_view name);

}  // namespace zent

#endif  // ZENT_DECOMPILER_DRIVER_H_
