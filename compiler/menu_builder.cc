#include "compiler/menu_builder.h"

#include <memory>
#include <optional>

#include "common/dos_names.h"
#include "common/drive_map.h"
#include "common/host.h"
#include "common/text_utils.h"
#include "compiler/defaults.h"
#include "compiler/line_keywords.h"
#include "compiler/report_error.h"
#include "platform/host_error.h"

namespace zent {

std::array<MenuRecord, kRecordSlots> RecordTable;
std::uint16_t CurrentRecord = 1;

namespace {

constexpr std::string_view kProgressPadding = "       ";

// The text after the first "=" (the whole line when there is none), as
// TextFrom gives it.
std::string_view ValueOf(std::string_view line) {
  const std::size_t start = PositionOf("=", line) + 1;
  if (start > line.size()) return {};
  return line.substr(start - 1, kMaxText);
}

std::uint8_t Low8(std::int32_t number) { return static_cast<std::uint8_t>(number & 0xFF); }

std::int16_t Low16(std::int32_t number) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(number & 0xFFFF));
}

bool StartsWith(std::string_view line, std::string_view keyword) {
  return StartsWithKeyword(line, keyword);
}

void ShowProgress(const MenuBuild& build, std::string_view file_name) {
  Console& console = TheConsole();
  console.SetColor(kCyan);
  console.MoveTo(build.progress_column, build.progress_row);
  console.Write("Creating MENU: ");
  console.SetColor(kLightCyan);
  console.Write(file_name);
  console.Write(kProgressPadding);
}

}  // namespace

std::string ReadMenuLine(MenuBuild& build) {
  std::string line;
  ReadMenuLine(build, line);
  return line;
}

void ReadMenuLine(MenuBuild& build, std::string& line) {
  build.dat.ReadLine(line, kDatLineLength);
  const std::int32_t origin = NextLineOrigin(build.origins);
  if (origin > 0) LineNumber = origin;
}

std::string MenuFileNameOf(std::string_view menu_line) {
  const auto colon = static_cast<std::int16_t>(PositionOf(":", menu_line));
  const std::string name =
      CutText(CleanText(TextFrom(menu_line, static_cast<std::int16_t>(colon + 1)), kRemoveBlanks),
              kMenuFileNameLength);
  return CleanText(CutText(name + ".MNU", kMenuFileNameLength), kToUpper);
}

bool StartsMenu(std::string_view line) { return StartsWith(line, "MENU:"); }

bool EndsMenu(std::string_view line) { return IsWordIgnoringBlanksAndCase(line, "ENDMENU"); }

void StartMenuRecords() {
  MenuRecord start;
  start.Type = 0;
  start.Sec = Defaults.Sec;
  start.Flags = Defaults.Flags;
  start.Text = Defaults.Text;
  start.Key = Defaults.Key;
  start.Data = Defaults.Data;
  start.Fg = Defaults.Fg;
  start.Bg = Defaults.Bg;
  RecordTable.fill(start);
  CurrentRecord = 1;
}

void ApplyMenuLine(std::string_view line) {
  if (FirstNonBlankIs(line, ';')) return;
  MenuRecord& slot = RecordTable[CurrentRecord - 1];
  if (StartsWith(line, "TEXT=")) {
    slot.Text = ValueOf(line);
    return;
  }
  if (StartsWith(line, "DATA=")) {
    slot.Data = ValueOf(line);
    return;
  }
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
    ParseFlagSets(line, SourceFile::kMenus);
    slot.Flags = ParsedFlags;
  } else if (keywords & kKeywordKey) {
    const std::string_view value = ValueOf(line);
    slot.Key = value.empty() ? ' ' : value[0];
  } else if (StartsWith(line, "TYPE=")) {
    // The menus the format is made for hold at most 100 records.
    if (CurrentRecord == kRecordSlots) {
      ReportError(SourceFile::kMenus, {messages::kTooManyItems}, line);
    }
    ++CurrentRecord;
    RecordTable[CurrentRecord - 1].Type = Low8(TextToNumber(ValueOf(line)));
  }
}

void BuildMenu(MenuBuild& build, std::string_view menu_line) {
  const std::string file_name = MenuFileNameOf(menu_line);
  ShowProgress(build, file_name);
  if (LeavesDirectory(file_name)) {
    ReportError(SourceFile::kMenus, {messages::kUnsafeMenuName}, menu_line);
  }
  if (!build.menu_prefix) {
    build.menu_prefix = MenuPathPrefix(build.files, build.menu_path);
    // Where the first menu file would be created, a missing menu directory
    // is said as such, not only as the file that could not be created.
    if (const std::string missing = MissingMenuDirectory(build.files, *build.menu_prefix);
        !missing.empty()) {
      RuntimeFailure(kPathNotFound, FailureContext{missing, "", 0, ""});
    }
  }
  const std::string path = MenuFilePath(*build.menu_prefix, file_name);
  if (IsBoardFile(path, BoardDirectory())) {
    ReportError(SourceFile::kMenus, {messages::kUnsafeMenuName}, menu_line);
  }
  // The place is this line, not the inside of make_unique.
  auto file = std::make_unique<OutputFile>(build.files, path, OutputFile::Mode::kReplaceWhole,
                                           Where::current());
  StartMenuRecords();
  std::string line;
  while (!build.dat.AtEnd()) {
    ReadMenuLine(build, line);
    ApplyMenuLine(line);
    if (EndsMenu(line)) break;
  }
  for (std::size_t slot = 0; slot < CurrentRecord; ++slot) {
    file->Write(EncodeMenuRecord(RecordTable[slot]));
  }
  if (build.write_back) {
    build.write_back->Add(std::move(file));
  } else {
    file->Close();
  }
}

void BuildMenuFiles(FileSession& files, const BbsConfig& config) {
  Console& console = TheConsole();
  TextReader dat(files, "MENUS.DAT");
  console.WriteLine("Reading  MENUS.DAT");
  OriginCursor origins;
  // The durability waits of the menu files overlap the building of the next.
  WriteBackQueue write_back;
  MenuBuild build{files,         dat,         origins,     config.MenuPath.view(), console.column(),
                  console.row(), &write_back, std::nullopt};
  console.SetColor(kCyan);
  std::string line;
  while (!dat.AtEnd()) {
    ReadMenuLine(build, line);
    if (StartsMenu(line)) BuildMenu(build, line);
  }
  write_back.Finish();
  console.EndLine();
  console.WriteLine("Deleting MENUS.DAT");
  dat.Close();
  DeleteFile(files, "MENUS.DAT");
}

}  // namespace zent
