// zent --check: every problem of the sources at once, in the form that
// editors and build tools read, and nothing written at all.
//
// The check reads CONFIG.BBS, DEFAULTS.ZNT, MACROS.ZNT and MENUS.ZNT through
// the compiler's own phases, in the compiler's order, and notes each error a
// compile would report where the compile would stop. It then goes on:
//  - DEFAULTS.ZNT and MENUS.ZNT: with the next line; the bad line counts as
//    not written (a MENU: line inside a menu is taken as ending the menu
//    before it and starting its own);
//  - MACROS.ZNT: a header inside a body ends that macro there and starts the
//    next one; a file ending inside a body keeps the body read so far;
//  - a chunk of MENUS.ZNT whose expansion fails is expanded again one line
//    at a time, so that its good lines go on and each bad one is found;
//  - a menu whose name would leave the menu directory, or that has more than
//    99 items, is passed over up to its end; an invalid flag set inside a
//    menu leaves the flags of its record as they were.
// The expansion is consumed as it is made: no MENUS.DAT, no menu file, no
// temporary file. The errors met while the menus are built come after those
// of the expansion, as a compile meets them after MENUS.DAT is complete, so
// that the first error is the one a compile reports, under the same file
// and line.
//
// Then the warnings about the tree as a whole, which a compile never gives,
// in line order: no menu TOP; an item of Type 1 or 2 leading to a menu that
// MENUS.ZNT does not define and the menu directory does not hold; a menu not
// reached from TOP; a menu defined twice; a menu without items. Menus are
// told apart by the file name the compile gives them.
#ifndef ZENT_COMPILER_CHECK_H_
#define ZENT_COMPILER_CHECK_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/file_session.h"
#include "compiler/report_error.h"

namespace zent {

struct CheckFinding {
  bool is_error = true;  // otherwise a warning
  std::string file;
  std::int32_t line = 0;
  std::string message;
  std::optional<std::string> shown;  // the offending line, shown under the finding
};

using FindingSink = std::function<void(const CheckFinding&)>;

// The finding of a report: its message lines, blanks around each removed,
// joined by one blank.
CheckFinding FindingOf(const SourceError& error);

// Checks the board in the current directory and hands every finding to
// `sink` in the order they are written. A run-time failure (a source that
// cannot be read) ends the run as in a compile.
void CheckBoard(FileSession& files, const FindingSink& sink);

// "FILE:LINE: error: MESSAGE" (or warning), the word error in light red and
// warning in yellow, then the shown line indented by four blanks.
void ShowFinding(const CheckFinding& finding);

// "N errors, M warnings" with singular forms for 1, or "no problems".
std::string FindingSummary(int errors, int warnings);

// The whole run of zent --check: the findings, the summary, and exit code 1
// when there is an error. No banner, no progress lines.
void RunCheck(FileSession& files);

// Whether the menu directory holds the file `file_name` of a menu: the one
// place where the check looks into the menu directory. `menu_prefix` is
// MenuPath as the host finds it (drive letters mapped, drive_map.h).
bool MenuFileExists(FileSession& files, std::string_view menu_prefix, std::string_view file_name);

}  // namespace zent

#endif  // ZENT_COMPILER_CHECK_H_
