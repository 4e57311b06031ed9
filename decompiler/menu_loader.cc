#include "decompiler/menu_loader.h"

#include <cstring>
#include <memory>

#include "common/ascii_case.h"
#include "common/drive_map.h"
#include "common/file_checks.h"
#include "common/files.h"
#include "common/host.h"
#include "common/text_utils.h"
#include "platform/host_error.h"

namespace zent {

std::string MenuFileOf(DecompileRun& run, std::string_view name) {
  if (!run.menu_prefix) run.menu_prefix = MenuPathPrefix(run.files, run.config.MenuPath.view());
  return MenuFilePath(*run.menu_prefix, std::string(name) + ".MNU");
}

std::string EscapeFirstAt(std::string_view field, std::size_t capacity) {
  std::size_t at = PositionOf("@", field);
  if (at == 0) return std::string(field);
  auto p = static_cast<std::int16_t>(at);
  return CutText(LeftText(field, p) + "@" + TextFrom(field, static_cast<std::int16_t>(p + 1)),
                 capacity);
}

void MenuLinkName(std::string_view data, std::string& name) {
  if (data.find('@') != std::string_view::npos) {
    name = UpperAscii(EscapeFirstAt(data, kMaxDataLength));
    return;
  }
  // Upper-cased as it is copied: a walk names every link this way.
  name.resize(data.size());
  for (std::size_t i = 0; i < data.size(); ++i) name[i] = UpperAscii(data[i]);
}

std::string_view MenuLinkName(MenuRecordBytes item, bool may_hold_at, LinkNameRoom& room) {
  const std::string_view data = item.Data();
  if (may_hold_at && std::memchr(data.data(), '@', data.size()) != nullptr) {
    MenuLinkName(data, room.escaped);
    return room.escaped;
  }
  // Word by word from the field, whose whole capacity may be read: the
  // bytes past the name are upper-cased too, and not looked at.
  const char* from = item.DataCharacters();
  for (std::size_t at = 0; at < data.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, from + at, 8);
    word = UpperAsciiWord(word);
    std::memcpy(room.bytes + at, &word, 8);
  }
  return std::string_view(room.bytes, data.size());
}

bool ReadMenu(DecompileRun& run, std::string_view name) {
  const Where where = Where::current();
  std::unique_ptr<InputFile> file =
      InputFile::OpenIfExists(run.files, MenuFileOf(run, name), where);
  if (!file) return false;
  run.menu_in_table = name;
  // The whole file straight into the table, which is made larger when the
  // file fills it: a menu file is one read, as large as the buffer of any
  // other file at least.
  std::string& table = run.menu_table;
  if (table.size() < kFileBufferSize) table.resize(kFileBufferSize);
  std::size_t size = 0;
  for (;;) {
    size += file->Take(table.data() + size, table.size() - size, where);
    if (size < table.size()) break;
    table.resize(table.size() * 2);
  }
  if (const std::size_t rest = size % kMenuRecordSize; rest != 0) {
    ShortRecordFailure(file->path(), kMenuRecordSize, rest, where);
  }
  run.record_count = static_cast<int>(size / kMenuRecordSize);
  file->Close(where);
  return true;
}

void ShowSkipMessage(const DecompileRun& run, std::string_view name, std::string_view ending) {
  Console& console = TheConsole();
  console.MoveTo(run.progress_column - 6, run.progress_row + 1);
  console.SetColor(kLightRed);
  std::string field = name.size() < 8 ? PadText(name, ' ', 8, 1) : std::string(name);
  console.Write("Menu " + field + std::string(ending));
  console.SetColor(kYellow);
}

}  // namespace zent
