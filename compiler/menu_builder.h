// Phase 4 of the compiler: every MENU: ... ENDMENU block of MENUS.DAT into
// one menu file NAME.MNU in the menu directory, then MENUS.DAT deleted.
//
// A menu is built in RecordTable: slot 1 the header, slots 2 onward the
// items, each TYPE= line starting the next slot; every slot starts from
// Defaults (defaults.h). Lines are recognised by keyword (see ApplyMenuLine);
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
// with the records it has.
#ifndef ZENT_COMPILER_MENU_BUILDER_H_
#define ZENT_COMPILER_MENU_BUILDER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/files.h"
#include "common/menu_record.h"
#include "common/write_back.h"
#include "compiler/macro_expander.h"

namespace zent {

inline constexpr std::size_t kRecordSlots = 100;
inline constexpr std::size_t kDatLineLength = 255;
inline constexpr std::size_t kMenuFileNameLength = 12;

extern std::array<MenuRecord, kRecordSlots> RecordTable;
// The slot (from 1) that the menu's lines fill; at the end of a menu, the
// number of records to write.
extern std::uint16_t CurrentRecord;

// What BuildMenu works with: MENUS.DAT open after the MENU: line, where its
// lines came from, the menu directory, and the place of the progress text.
struct MenuBuild {
  FileSession& files;
  TextReader& dat;
  OriginCursor& origins;
  std::string_view menu_path;
  int progress_column = 1;
  int progress_row = 1;
  // Where complete menu files go to be closed; none: each is closed at once.
  WriteBackQueue* write_back = nullptr;
  // The host form of menu_path, found at the first menu (where a MenuPath
  // that names no directory fails) and kept for the others.
  std::optional<std::string> menu_prefix;
};

// The whole phase, writing the menu files into `config.MenuPath`.
void BuildMenuFiles(FileSession& files, const BbsConfig& config);

// Reads the lines after `menu_line` up to the one that ends the menu (or the
// end of MENUS.DAT) and writes the menu's file.
void BuildMenu(MenuBuild& build, std::string_view menu_line);

// The next line of MENUS.DAT; LineNumber becomes the MENUS.ZNT line it came
// from.
std::string ReadMenuLine(MenuBuild& build);
// The same into `line`, whose storage is used again.
void ReadMenuLine(MenuBuild& build, std::string& line);

// The file name of a MENU: line's menu, without directory: the text after
// the first ":", blanks removed, cut to 12, ".MNU" appended, cut to 12 again,
// upper-cased.
std::string MenuFileNameOf(std::string_view menu_line);

// True for a line of MENUS.DAT that starts a menu ("MENU:" in its first five
// characters, any case) and for one that ends it ("ENDMENU", blanks
// ignored, any case).
bool StartsMenu(std::string_view line);
bool EndsMenu(std::string_view line);

// Fills every slot from Defaults (Type 0) and goes back to slot 1.
void StartMenuRecords();

// Applies one line of a menu to slot CurrentRecord: the first of these that
// holds decides.
//   ";" after leading blanks    a comment
//   starts with TEXT= / DATA=   Text / Data (first five characters, any case)
//   holds HIF= HIB= SEC= FG= BG=   Type, Sec, Sec, Fg, Bg (anywhere, any case)
//   holds A=                    the four flag sets (reported when invalid)
//   holds KEY=                  Key: the character after the first "="
//                               (a blank when there is none)
//   starts with TYPE=           the next slot, with that Type
// Values are the text after the line's first "=".
void ApplyMenuLine(std::string_view line);

}  // namespace zent

#endif  // ZENT_COMPILER_MENU_BUILDER_H_
