/*
 * Turns the lines of MENUS.DAT into menu records and writes each finished menu to its file.
 * BuildMenuFiles reads the lines and feeds them to a MenuBuilder, which is either outside a menu,
 * waiting for a MENU: line, or inside one, applying lines to the current record until ENDMENU. The
 * builder reports each stage to its MenuOutput; MenuFileWriter opens the file at the start, writes
 * the records at the end and hands the file to the write-back queue. run.line_number must be set
 * before a line is fed, because the builder notes it for menus, records and Data.
 */
#include "compiler/menu_builder.h"

#include <memory>
#include <optional>

#include "common/dos_names.h"
#include "common/drive_map.h"
#include "common/files.h"
#include "common/text_utils.h"
#include "common/write_back.h"
#include "compiler/compile_run.h"
#include "compiler/defaults.h"
#include "compiler/line_keywords.h"
#include "compiler/report_error.h"
#include "platform/device_names.h"
#include "platform/host_error.h"

namespace zent {

namespace {

// Blanks written after each name to cover the tail of a longer one before it: TOP.MNU after
// OPTIONS.MNU leaves four characters to clear.
constexpr std::string_view kProgressPadding = "       ";

// The text after the first "=" (the whole line when there is none), as
// TextFrom gives it.
std::string_view ValueOf(std::string_view line) {
  // PositionOf counts from 1 and gives 0 when there is no "=", so `start` is then 1 and the whole
  // line is taken. For "TEXT=Hi" it is 6, and the value is "Hi"; for "TEXT=" it lies past the end,
  // and the value is empty.
  const std::size_t start = PositionOf("=", line) + 1;
  if (start > line.size()) return {};
  return line.substr(start - 1, kMaxText);
}

// Keeps the low eight bits, so numbers out of range wrap: 300 becomes 44 and -1 becomes 255.
std::uint8_t Low8(std::int32_t number) { return static_cast<std::uint8_t>(number & 0xFF); }

// Keeps the low 16 bits and reads them as signed: 40000 becomes -25536.
std::int16_t Low16(std::int32_t number) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(number & 0xFFFF));
}

bool StartsWith(std::string_view line, std::string_view keyword) {
  return StartsWithKeyword(line, keyword);
}

// The compile's menus: each written into its file in the menu directory,
// the name shown as it starts.
class MenuFileWriter final : public MenuOutput {
 public:
  // The cursor position is taken here, so the writer must be made when the cursor stands where the
  // progress text belongs. Each menu then writes over the one before.
  MenuFileWriter(Console& console, std::string_view menu_path, WriteBackQueue& write_back)
      : menu_path_(menu_path),
        write_back_(write_back),
        progress_column_(console.column()),
        progress_row_(console.row()) {}

  void MenuStarts(CompileRun& run, std::string_view file_name) override {
    Console& console = run.files.console;
    console.SetColor(kCyan);
    console.MoveTo(progress_column_, progress_row_);
    console.Write("Creating MENU: ");
    console.SetColor(kLightCyan);
    console.Write(file_name);
    console.Write(kProgressPadding);
  }

  std::optional<std::string> MenuFileOf(CompileRun& run, std::string_view file_name) override {
    if (!menu_prefix_) {
      menu_prefix_ = MenuPathPrefix(run.files, menu_path_);
      // Where the first menu file would be created, a missing menu directory
      // is said as such, not only as the file that could not be created.
      if (const std::string missing = MissingMenuDirectory(run.files, menu_path_, *menu_prefix_);
          !missing.empty()) {
        RuntimeFailure(run.files.console, kPathNotFound, FailureContext{missing, "", 0, ""},
                       FailurePlace{FileKind::kDirectory, FileOperation::kFindDirectory});
      }
    }
    return MenuFilePath(*menu_prefix_, file_name);
  }

  void MenuOpens(CompileRun& run, const MenuBuilder& /*menu*/, const std::string& path) override {
    file_ = std::make_unique<OutputFile>(run.files, path, OutputFile::Mode::kReplaceWhole);
  }

  void MenuEnds(CompileRun& /*run*/, const MenuBuilder& menu) override {
    // The count includes the header in slot 1, so a menu without any TYPE= line still writes one
    // record.
    for (std::size_t slot = 0; slot < menu.record_count(); ++slot) {
      file_->Write(EncodeMenuRecord(menu.records()[slot]));
    }
    // The durability waits of the menu files overlap the building of the
    // next.
    write_back_.Add(std::move(file_));
  }

 private:
  // Only a view: the text of the configured path must outlive the writer.
  std::string_view menu_path_;
  WriteBackQueue& write_back_;
  int progress_column_;
  int progress_row_;
  std::unique_ptr<OutputFile> file_;
  // The host form of MenuPath, found at the first menu (where a MenuPath
  // that names no directory fails) and kept for the others.
  std::optional<std::string> menu_prefix_;
};

}  // namespace

std::string MenuFileNameOf(std::string_view menu_line) {
  const auto colon = static_cast<std::int16_t>(PositionOf(":", menu_line));
  // "MENU: Main Menu" gives "MainMenu" and ends as MAINMENU.MNU, just 12 characters. A longer name
  // loses part of the suffix to the second cut: "FilesMenu" ends as FILESMENU.MN.
  const std::string name =
      CutText(CleanText(TextFrom(menu_line, static_cast<std::int16_t>(colon + 1)), kRemoveBlanks),
              kMenuFileNameLength);
  return CleanText(CutText(name + ".MNU", kMenuFileNameLength), kToUpper);
}

bool StartsMenu(std::string_view line) { return StartsWith(line, "MENU:"); }

bool EndsMenu(std::string_view line) {
  // Nearly every line is told by its first character that is no blank.
  for (const char c : line.substr(0, kMaxText)) {
    if (IsBlank(c)) continue;
    if (c != 'E' && c != 'e') return false;
    return IsWordIgnoringBlanksAndCase(line, "ENDMENU");
  }
  // An empty line or one of blanks only ends nothing.
  return false;
}

void MenuBuilder::StartRecords() {
  const DefaultValues& defaults = run_.defaults;
  MenuRecord start;
  start.Type = 0;
  start.Sec = defaults.sec;
  start.Flags = defaults.flags;
  start.Text = defaults.text;
  start.Key = defaults.key;
  start.Data = defaults.data;
  start.Fg = defaults.fg;
  start.Bg = defaults.bg;
  // All slots get the defaults now, so NextRecord has only the Type to set when it moves on.
  records_.fill(start);
  current_record_ = 1;
  // Only the first entry of each line table is reset. NextRecord sets the others as it reaches
  // them, so entries from record_count() on can still be those of an earlier menu.
  record_lines_[0] = run_.line_number;
  data_lines_[0] = 0;
}

bool MenuBuilder::ApplyLine(std::string_view line) {
  // Comments go first, since the keyword tests look anywhere in a line: "; SEC=5" would otherwise
  // set Sec.
  if (FirstNonBlankIs(line, ';')) return true;
  MenuRecord& slot = records_[current_record_ - 1];
  // TEXT= and DATA= must be tested before the keywords, because their values may hold one:
  // "TEXT=SEC=5" is a text. DATA= even contains A= itself.
  if (StartsWith(line, "TEXT=")) {
    slot.Text = ValueOf(line);
    return true;
  }
  if (StartsWith(line, "DATA=")) {
    slot.Data = ValueOf(line);
    data_lines_[current_record_ - 1] = run_.line_number;
    return true;
  }
  // Several keywords may be found in one line, but the order of the tests picks one: "SEC=5 FG=7"
  // sets Sec and leaves Fg alone. TYPE= comes last, so a TYPE= line that also holds SEC= starts no
  // new record.
  const unsigned keywords = KeywordsIn(line);
  if (keywords & kKeywordHif) {
    slot.Type = Low8(TextToNumber(ValueOf(line)));
  } else if (keywords & (kKeywordHib | kKeywordSec)) {
    slot.Sec = Low16(TextToNumber(ValueOf(line)));
  } else if (keywords & kKeywordFg) {
    slot.Fg = Low8(TextToNumber(ValueOf(line)));
  } else if (keywords & kKeywordBg) {
    slot.Bg = Low8(TextToNumber(ValueOf(line)));
  } else if (keywords & kKeywordA) {
    if (const auto flags = ParseFlagSets(run_, line, SourceFile::kMenus)) slot.Flags = *flags;
  } else if (keywords & kKeywordKey) {
    const std::string_view value = ValueOf(line);
    // The character is taken as it stands, so "KEY= A" gives a blank, not A.
    slot.Key = value.empty() ? ' ' : value[0];
  } else if (StartsWith(line, "TYPE=")) {
    return NextRecord(line);
  }
  return true;
}

// A TYPE= line: the next slot, with that Type.
bool MenuBuilder::NextRecord(std::string_view line) {
  // The menus the format is made for hold at most 100 records.
  if (current_record_ == kRecordSlots) {
    // Slot 1 is the header and 99 items fill slots 2 to 100, so the hundredth TYPE= line ends up
    // here. The slot number is left unchanged and stays within the tables.
    ReportError(
        run_, SourceFile::kMenus, {messages::kTooManyItems}, line,
        {ProblemKind::kTooManyItems, static_cast<std::int32_t>(line.find_first_not_of(' ') + 1),
         "menu " + MenuNameOf(menu_file_name_) + " has more than " +
             std::to_string(kRecordSlots - 1) + " items",
         0});
    return false;
  }
  const std::uint16_t next = ++current_record_;
  records_[next - 1].Type = Low8(TextToNumber(ValueOf(line)));
  record_lines_[next - 1] = run_.line_number;
  data_lines_[next - 1] = 0;
  return true;
}

std::string MenuNameOf(std::string_view file_name) {
  // Only a complete suffix is dropped; a name whose suffix was cut, such as FILESMENU.MN, stays
  // whole.
  if (file_name.ends_with(".MNU")) file_name.remove_suffix(4);
  return std::string(file_name);
}

void MenuBuilder::Refuse(std::string_view menu_line, const std::string& why,
                         std::string_view message) {
  // Found from 0, while the reported column counts from 1 and points behind the colon: for
  // "MENU:CON" that is 4 + 2 = 6, the "C".
  const std::size_t colon = menu_line.find(':');
  ReportError(run_, SourceFile::kMenus, {message}, menu_line,
              {ProblemKind::kBadMenuName, static_cast<std::int32_t>(colon + 2),
               "menu name " + MenuNameOf(menu_file_name_) + " " + why, 0});
  passing_over_ = true;
}

void MenuBuilder::StartMenu(std::string_view menu_line) {
  menu_file_name_ = MenuFileNameOf(menu_line);
  menu_line_ = run_.line_number;
  // Set before the name is judged, so that a refused menu still takes its lines up to ENDMENU.
  building_ = true;
  passing_over_ = false;
  output_.MenuStarts(run_, menu_file_name_);
  if (LeavesDirectory(menu_file_name_)) {
    Refuse(menu_line, "would leave the menu directory");
    return;
  }
  // CON.MNU and the like open a device on DOS and Windows, not a file.
  if (IsDeviceName(menu_file_name_)) {
    Refuse(menu_line, "names a device, not a file", messages::kDeviceMenuName);
    return;
  }
  // When the path is not known, the board file test is skipped and the bare file name is passed
  // on.
  const std::optional<std::string> path = output_.MenuFileOf(run_, menu_file_name_);
  // The board directory is looked up only for a name that is a board file's.
  if (path && IsBoardFile(menu_file_name_, "") && IsBoardFile(*path, BoardDirectory())) {
    Refuse(menu_line, "would be written over the board's own file " + menu_file_name_);
    return;
  }
  // StartRecords comes after this call, so an output must not read the records in MenuOpens: they
  // are not yet those of the new menu.
  output_.MenuOpens(run_, *this, path.value_or(menu_file_name_));
  StartRecords();
}

// Each menu started ends in exactly one of the two calls, and MenuEnds comes only for a menu that
// was opened.
void MenuBuilder::EndMenu() {
  building_ = false;
  if (passing_over_) {
    output_.MenuPassedOver(run_, *this);
  } else {
    output_.MenuEnds(run_, *this);
  }
}

void MenuBuilder::Feed(std::string_view line) {
  if (!building_) {
    if (StartsMenu(line)) StartMenu(line);
    return;
  }
  // Once a menu is passed over, its lines are no longer applied, so they cause no further reports.
  // The ENDMENU line is applied too, but holds no keyword and changes nothing.
  if (!passing_over_ && !ApplyLine(line)) passing_over_ = true;
  if (EndsMenu(line)) EndMenu();
}

void MenuBuilder::End() {
  if (building_) EndMenu();
}

void BuildMenuFiles(CompileRun& run, const BbsConfig& config) {
  Console& console = run.files.console;
  TextReader dat(run.files, "MENUS.DAT");
  console.WriteLine("Reading  MENUS.DAT");
  OriginCursor origins;
  WriteBackQueue write_back(run.files);
  // Made after the "Reading" line is written, because the writer takes the cursor position for its
  // progress text.
  MenuFileWriter writer(console, config.MenuPath.view(), write_back);
  console.SetColor(kCyan);
  MenuBuilder builder(run, writer);
  std::string line;
  while (!dat.AtEnd()) {
    dat.ReadLine(line, kDatLineLength);
    // Asked once for each line read, in file order, to keep the cursor in step with the file. A
    // line without a positive origin keeps the number of the line before.
    const std::int32_t origin = NextLineOrigin(run.menus_dat_origins, origins);
    if (origin > 0) run.line_number = origin;
    builder.Feed(line);
  }
  // This may still add the file of a menu cut short, so it must come before the queue is finished.
  builder.End();
  // Finished before MENUS.DAT is deleted, so the source is not removed while menu files are still
  // in the queue.
  write_back.Finish();
  console.EndLine();
  console.WriteLine("Deleting MENUS.DAT");
  // Closed first, since an open file often cannot be deleted on Windows.
  dat.Close();
  DeleteFile(run.files, "MENUS.DAT");
}

}  // namespace zent
