#include "decompiler/menu_loader.h"

#include <optional>

#include "common/dos_names.h"
#include "common/drive_map.h"
#include "common/files.h"
#include "common/host.h"
#include "common/text_utils.h"
#include "decompiler/driver.h"
#include "platform/host_error.h"

namespace zent {

std::vector<MenuRecord> MenuTable;
int RecordCount = 0;

namespace {

// The host form of a MenuPath, found at the first lookup of a run (where a
// MenuPath that names no directory fails) and kept for the run's others.
struct MenuDirectoryFound {
  std::string menu_path;
  std::string prefix;
};
std::optional<MenuDirectoryFound> menu_directory;

}  // namespace

void ResetMenuTable() {
  MenuTable.clear();
  RecordCount = 0;
  menu_directory.reset();
}

MenuRecord& MenuSlot(int index) { return MenuTable[static_cast<std::size_t>(index - 1)]; }

std::string MenuFileOf(FileSession& files, std::string_view name) {
  const std::string_view menu_path = Configuration.MenuPath.view();
  if (!menu_directory || menu_directory->menu_path != menu_path) {
    menu_directory = MenuDirectoryFound{std::string(menu_path), MenuPathPrefix(files, menu_path)};
  }
  return MenuFilePath(menu_directory->prefix, std::string(name) + ".MNU");
}

std::string EscapeFirstAt(std::string_view field, std::size_t capacity) {
  std::size_t at = PositionOf("@", field);
  if (at == 0) return std::string(field);
  auto p = static_cast<std::int16_t>(at);
  return CutText(LeftText(field, p) + "@" + TextFrom(field, static_cast<std::int16_t>(p + 1)),
                 capacity);
}

namespace {

void ReadRecords(InputFile& file, Where where) {
  RecordCount = 0;
  char bytes[kMenuRecordSize];
  while (file.Peek(where) >= 0) {
    ++RecordCount;
    if (MenuTable.size() < static_cast<std::size_t>(RecordCount)) MenuTable.emplace_back();
    // A record that lies whole in the bytes read ahead is decoded where it
    // is; one that does not is gathered first (the reads are the same).
    std::string_view record_bytes = file.Ahead(where);
    if (record_bytes.size() >= sizeof bytes) {
      record_bytes = record_bytes.substr(0, sizeof bytes);
      file.Skip(sizeof bytes);
    } else if (const std::size_t got = file.Take(bytes, sizeof bytes, where); got < sizeof bytes) {
      ShortRecordFailure(file.path(), sizeof bytes, got, where);
    } else {
      record_bytes = std::string_view(bytes, sizeof bytes);
    }
    MenuRecord& record = MenuSlot(RecordCount);
    DecodeMenuRecordInto(record_bytes, record);
    if (Contains(record.Text, "@")) record.Text = EscapeFirstAt(record.Text, kMaxTextLength);
    if (Contains(record.Data, "@")) record.Data = EscapeFirstAt(record.Data, kMaxDataLength);
  }
  file.Close(where);
}

}  // namespace

bool LoadMenuIfExists(FileSession& files, std::string_view name) {
  const Where where = Where::current();
  std::unique_ptr<InputFile> file = InputFile::OpenIfExists(files, MenuFileOf(files, name), where);
  if (!file) return false;
  ReadRecords(*file, where);
  return true;
}

void LoadMenu(FileSession& files, std::string_view name) {
  RecordReader file(files, MenuFileOf(files, name), kMenuRecordSize);
  RecordCount = 0;
  while (!file.AtEnd()) {
    ++RecordCount;
    if (MenuTable.size() < static_cast<std::size_t>(RecordCount)) MenuTable.emplace_back();
    MenuRecord& record = MenuSlot(RecordCount);
    record = DecodeMenuRecord(file.Read());
    record.Text = EscapeFirstAt(record.Text, kMaxTextLength);
    record.Data = EscapeFirstAt(record.Data, kMaxDataLength);
  }
  file.Close();
}

bool FileExists(FileSession& files, std::string_view path) { return EntryExists(files, path); }

void ShowSkipMessage(std::string_view name, std::string_view ending) {
  Console& console = TheConsole();
  console.MoveTo(ProgressColumn - 6, ProgressRow + 1);
  console.SetColor(kLightRed);
  std::string field = name.size() < 8 ? PadText(name, ' ', 8, 1) : std::string(name);
  console.Write("Menu " + field + std::string(ending));
  console.SetColor(kYellow);
}

bool ShouldSkipMenu(FileSession& files, std::string_view name) {
  bool skip = IsVisited(name);
  if (LeavesDirectory(name)) {
    ShowSkipMessage(name, kBadNameEnding);
    return true;
  }
  if (!FileExists(files, MenuFileOf(files, name))) {
    ShowSkipMessage(name, kMissingMenuEnding);
    skip = true;
  }
  return skip;
}

}  // namespace zent
