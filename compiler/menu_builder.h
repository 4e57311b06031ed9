// Phase 4 of the compiler: every MENU: ... ENDMENU block of MENUS.DAT into
// one menu file NAME.MNU in the menu directory, then MENUS.DAT deleted. What
// becomes of a menu built is the MenuOutput's: the compile writes its file,
// the check notes what it holds. A menu file is replaced whole or not at all.
#ifndef ZENT_COMPILER_MENU_BUILDER_H_
#define ZENT_COMPILER_MENU_BUILDER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/menu_record.h"
#include "compiler/report_error.h"

namespace zent {

inline constexpr std::size_t kRecordSlots = 100;
inline constexpr std::size_t kDatLineLength = 255;
inline constexpr std::size_t kMenuFileNameLength = 12;

struct CompileRun;
class MenuBuilder;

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
  virtual void MenuOpens(CompileRun& run, const MenuBuilder& menu, const std::string& path) = 0;
  // The menu is complete in menu.records(), menu.record_count() of them.
  virtual void MenuEnds(CompileRun& run, const MenuBuilder& menu) = 0;
  // A menu that was reported is over (the run went on).
  virtual void MenuPassedOver(CompileRun& /*run*/, const MenuBuilder& /*menu*/) {}
};

// The menu being built, in a record table: slot 1 the header, slots 2
// onward the items, each TYPE= line starting the next slot; every slot starts
// from the run's defaults (defaults.h). Lines are recognised by keyword
// (ApplyLine); lines that no test matches are skipped, and numbers that
// cannot be read become 0. The only reports are invalid flag sets, a menu
// name that would leave the menu directory and a menu of more than 99 items;
// they name MENUS.ZNT and show the MENUS.DAT line, under the number of the
// MENUS.ZNT line it came from (menus_dat_origins, macro_expander.h). When the
// run goes on after a report (the check), a menu whose name is refused or
// that has too many items is passed over to its end, and a bad flag set
// leaves its record's flags as they were.
class MenuBuilder {
 public:
  MenuBuilder(CompileRun& run, MenuOutput& output) : run_(run), output_(output) {}

  // One line of MENUS.DAT, which came from MENUS.ZNT line run.line_number.
  // Outside a menu only a MENU: line counts; inside one, every line applies
  // to the menu, and the one that ends it completes it.
  void Feed(std::string_view line);
  // The end of MENUS.DAT: a menu cut short is completed with what it has.
  void End();

  // Fills every slot from the defaults (Type 0) and goes back to slot 1.
  void StartRecords();
  // Applies one line of a menu to the current slot: the first of these that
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
  bool ApplyLine(std::string_view line);

  const std::array<MenuRecord, kRecordSlots>& records() const { return records_; }
  // The slot (from 1) that the menu's lines fill; at the end of a menu, the
  // number of records to write.
  std::uint16_t record_count() const { return current_record_; }
  // The MENUS.ZNT line that started slot k (from 0), and the one whose line
  // set its Data (0: the default Data).
  std::int32_t record_line(std::size_t k) const { return record_lines_[k]; }
  std::int32_t data_line(std::size_t k) const { return data_lines_[k]; }
  const std::string& menu_file_name() const { return menu_file_name_; }
  std::int32_t menu_line() const { return menu_line_; }
  bool building() const { return building_; }
  bool passing_over() const { return passing_over_; }

 private:
  void StartMenu(std::string_view menu_line);
  void Refuse(std::string_view menu_line, const std::string& why,
              std::string_view message = messages::kUnsafeMenuName);
  void EndMenu();
  bool NextRecord(std::string_view line);

  CompileRun& run_;
  MenuOutput& output_;
  std::array<MenuRecord, kRecordSlots> records_{};
  std::uint16_t current_record_ = 1;
  std::array<std::int32_t, kRecordSlots> record_lines_{};
  std::array<std::int32_t, kRecordSlots> data_lines_{};
  // Between a MENU: line of MENUS.DAT and the line that ends the menu; and
  // whether that menu was reported and is passed over to its end.
  bool building_ = false;
  bool passing_over_ = false;
  std::string menu_file_name_;
  std::int32_t menu_line_ = 0;
};

// The compile's phase: MENUS.DAT line by line into the menu files of the
// menu directory `config.MenuPath`, then MENUS.DAT deleted. A menu file is
// written beside its place and put there only when the menu is complete, so
// a run that ends inside a menu leaves the earlier file of that name as it
// was; menus completed before stay. A menu cut short by the end of MENUS.DAT
// is written with the records it has.
void BuildMenuFiles(CompileRun& run, const BbsConfig& config);

// The file name of a MENU: line's menu, without directory: the text after
// the first ":", blanks removed, cut to 12, ".MNU" appended, cut to 12 again,
// upper-cased.
std::string MenuFileNameOf(std::string_view menu_line);

// The menu's name as the operator wrote it: its file name without ".MNU".
std::string MenuNameOf(std::string_view file_name);

// The file of the menu every caller starts at.
inline constexpr std::string_view kTopMenuFile = "TOP.MNU";

// True for a line of MENUS.DAT that starts a menu ("MENU:" in its first five
// characters, any case) and for one that ends it ("ENDMENU", blanks
// ignored, any case).
bool StartsMenu(std::string_view line);
bool EndsMenu(std::string_view line);

}  // namespace zent

#endif  // ZENT_COMPILER_MENU_BUILDER_H_
