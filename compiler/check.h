// zent --check: every problem of the sources at once, in the form editors
// and build tools read, and nothing written. The compile's own phases run
// with a sink that keeps each error, in the order a compile meets them (the
// first is the one it stops at); what the compile's file work would meet is
// tried without changing anything (file_checks.h); then come the warnings a
// compile never gives: its silent traps (traps.h), lone line feeds, a
// MenuPath without a separator, and those of the tree from TOP.
#ifndef ZENT_COMPILER_CHECK_H_
#define ZENT_COMPILER_CHECK_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_session.h"
#include "compiler/macro_library.h"
#include "compiler/report_error.h"

namespace zent {

struct CheckFinding {
  bool is_error = true;  // otherwise a warning
  std::string file;
  // Where the problem is written, both from 1; line 0 for a finding about a
  // file as a whole.
  std::int32_t line = 0;
  std::int32_t column = 1;
  ProblemKind kind = ProblemKind::kNoKeyword;
  std::string message;               // plain words
  std::optional<std::string> shown;  // the offending line
};

// An item of Type 1 or 2: the file name of the menu it leads to, the
// MENUS.ZNT line whose expansion set its Data (or started the item, when its
// Data is the default one), and the item's Type, Sec, flag sets and key as
// built.
struct MenuLink {
  std::string target;
  std::int32_t line = 0;
  std::uint8_t type = 1;
  std::int16_t sec = 0;
  std::array<std::uint8_t, 4> flags = {0, 0, 0, 0};
  char key = ' ';
};

// A menu as the check built it.
struct MenuSeen {
  std::string file_name;
  std::int32_t line = 0;  // its MENU: line
  std::size_t items = 0;
  bool bad = false;  // reported: not built
  std::string text;  // the header's Text
  std::vector<MenuLink> links;
};

struct BoardCheck {
  // The errors in the order a compile meets them, then the warnings by file
  // and line.
  std::vector<CheckFinding> findings;
  std::vector<MenuSeen> menus;  // in MENUS.ZNT order
  MacroLibrary macros;
  // MenuPath of CONFIG.BBS (empty when it could not be read).
  std::string menu_path;
  int errors = 0;
  int warnings = 0;
};

// The finding of a report, as a check shows it.
CheckFinding FindingOf(const SourceError& error, bool is_error);

// Checks the board in the current directory, the sources read as UTF-8 when
// `utf8`. A run-time failure that the check cannot foresee (a read that fails
// halfway) ends the run as in a compile.
BoardCheck CheckBoard(FileSession& files, bool utf8);

// "FILE:LINE:COLUMN: error: MESSAGE [KIND]" (or warning; "FILE: error: ..."
// for a whole file), the word error in light red and warning in yellow, the
// rest in the terminal's own colour, then the shown line indented by four
// blanks.
void ShowFinding(Console& console, const CheckFinding& finding);

// "N errors, M warnings" with singular forms for 1, or "no problems".
std::string FindingSummary(int errors, int warnings);

// The whole run of zent --check: the findings, the summary, and exit code 1
// when there is an error (with `werror`, also when there is a warning). No
// banner, no progress lines.
// Each finding names its file as an editor opens it from the directory zent
// was started in: as the entry is spelt on the disk ("menus.znt"), below
// `directory` (-C DIR, "" for none) when that is relative.
void RunCheck(FileSession& files, bool utf8, bool werror = false, std::string_view directory = "");

// zent --werror: the check first. A board with any finding has the check's
// output and ends the run with exit code 1, before anything is read for the
// compile or written; a clean board returns, to be compiled.
void CheckBeforeCompile(FileSession& files, bool utf8, std::string_view directory = "");

}  // namespace zent

#endif  // ZENT_COMPILER_CHECK_H_
