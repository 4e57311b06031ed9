// Phase 4 of the compiler: every MENU: ... ENDMENU block of MENUS.DAT into
// one menu file NAME.MNU in the menu directory, then MENUS.DAT deleted.
//
// A menu is built in the run's RecordTable (compile_run.h): slot 1 the
// header, slots 2 onward the items, each TYPE= line starting the next slot;
// every slot starts from Defaults (defaults.h). The lines come one at a time
// (FeedMenuLine), each with the MENUS.ZNT line it came from in LineNumber;
// what becomes of a menu is the MenuOutput's: the compile writes its file,
// the check notes what it holds. Lines are recognised by keyword (see ApplyMenuLine);
// lines that no test matches are skipped, and numbers that cannot be read
// become 0. The only reports are invalid flag sets, a menu name that would
// leave the menu directory and a menu of more than 99 items; they name
// MENUS.ZNT and show the MENUS.DAT line, under the number of the MENUS.ZNT
// line it came from (MenusDatOrigins, macro_expander.h).
//
// A menu file is replaced whole or not at all: it is written beside its
// place and put there only when the menu is complete, so a run that ends
// inside a menu leaves the earlier file of that name as it was. Menus
// completed before stay. A menu cut short by the end of MENUS.DAT is written
// with the records it has. When the run goes on after a report (the check),
// a menu whose name is refused or that has too many items is passed over to
// its end, and a bad flag set leaves its record's flags as they were.
#ifndef ZENT_COMPILER_MENU_BUILDER_H_
#define ZENT_COMPILER_MENU_BUILDER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/menu_record.h"

namespace zent {

inline constexpr std::size_t kRecordSlots = 100;
inline constexpr std::size_t kDatLineLength = 255;
inline constexpr std::size_t kMenuFileNameLength = 12;

struct CompileRun;

// What becomes of the menus built.
class MenuOutput {
 public:
  virtual ~MenuOutput() = default;
  // A MENU: line starts the menu of `file_name`, before its name is judged.
  virtual void MenuStarts(CompileRun& /*run*/, std::string_view /*file_name*/) {}
  // The DOS path of the menu's file in the menu directory, which is found
  // here the first time (a compile fails where it cannot be); nothing when
  // it is not known.
  virtual std::optional<std::string> MenuFileOf(CompileRun& run, std::string_view file_name) = 0;
  // The name is good: the menu will be built, its file at `path`
  // (MenuFileOf's, or the bare file name when that was not known).
  virtual void MenuOpens(CompileRun& run, const std::string& path) = 0;
  // The menu is complete in run.RecordTable, run.CurrentRecord records.
  virtual void MenuEnds(CompileRun& run) = 0;
  // A menu that was reported is over (the run went on).
  virtual void MenuPassedOver(CompileRun& /*run*/) {}
};

// One line of MENUS.DAT, which came from MENUS.ZNT line run.LineNumber.
// Outside a menu only a MENU: line counts; inside one, every line applies to
// the menu, and the one that ends it completes it.
void FeedMenuLine(CompileRun& run, MenuOutput& output, std::string_view line);

// The end of MENUS.DAT: a menu cut short is completed with what it has.
void EndMenuLines(CompileRun& run, MenuOutput& output);

// The compile's phase: MENUS.DAT line by line into the menu files of the
// menu directory `config.MenuPath`, then MENUS.DAT deleted.
void BuildMenuFiles(CompileRun& run, const BbsConfig& config);

// The file name of a MENU: line's menu, without directory: the text after
// the first ":", blanks removed, cut to 12, ".MNU" appended, cut to 12 again,
// upper-cased.
std::string MenuFileNameOf(std::string_view menu_line);

// The menu's name as the operator wrote it: its file name without ".MNU".
std::string MenuNameOf(std::string_view file_name);

// True for a line of MENUS.DAT that starts a menu ("MENU:" in its first five
// characters, any case) and for one that ends it ("ENDMENU", blanks
// ignored, any case).
bool StartsMenu(std::string_view line);
bool EndsMenu(std::string_view line);

// Fills every slot from Defaults (Type 0) and goes back to slot 1.
void StartMenuRecords(CompileRun& run);

// Applies one line of a menu to slot CurrentRecord: the first of these that
// holds decides.
//   ";" after leading blanks    a comment
//   starts with TEXT= / DATA=   Text / Data (first five characters, any case)
//   holds HIF= HIB= SEC= FG= BG=   Type, Sec, Sec, Fg, Bg (anywhere, any case)
//   holds A=                    the four flag sets (reported when invalid)
//   holds KEY=                  Key: the character after the first "="
//                               (a blank when there is none)
//   starts with TYPE=           the next slot, with that Type (more than 99
//                               items are reported; false then)
// Values are the text after the line's first "=".
bool ApplyMenuLine(CompileRun& run, std::string_view line);

}  // namespace zent

#endif  // ZENT_COMPILER_MENU_BUILDER_H_
