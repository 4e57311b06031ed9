#include "decompiler/menu_loader.h"

#include <memory>

#include "common/ascii_case.h"
#include "common/drive_map.h"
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

void MenuLinkName(const MenuRecord& item, std::string& name) {
  if (item.Data.view().find('@') != std::string_view::npos) {
    name = EscapeFirstAt(item.Data, kMaxDataLength);
  } else {
    name.assign(item.Data.view());
  }
  for (char& c : name) c = UpperAscii(c);
}

bool ReadMenu(DecompileRun& run, std::string_view name) {
  const Where where = Where::current();
  std::unique_ptr<InputFile> file =
      InputFile::OpenIfExists(run.files, MenuFileOf(run, name), where);
  if (!file) return false;
  run.menu_in_table = name;
  int count = 0;
  auto next_record = [&]() -> MenuRecord& {
    ++count;
    if (run.menu_table.size() < static_cast<std::size_t>(count)) run.menu_table.emplace_back();
    return run.menu_table[static_cast<std::size_t>(count - 1)];
  };
  for (std::string_view ahead = file->Ahead(where); !ahead.empty(); ahead = file->Ahead(where)) {
    // The records that lie whole in the bytes read ahead are decoded where
    // they are; one that does not is gathered first (the reads are the same).
    std::size_t taken = 0;
    for (; ahead.size() - taken >= kMenuRecordSize; taken += kMenuRecordSize) {
      DecodeMenuRecordInto(ahead.substr(taken, kMenuRecordSize), next_record());
    }
    file->Skip(taken);
    if (taken != 0) continue;
    char bytes[kMenuRecordSize];
    if (const std::size_t got = file->Take(bytes, sizeof bytes, where); got < sizeof bytes) {
      ShortRecordFailure(file->path(), sizeof bytes, got, where);
    }
    DecodeMenuRecordInto(std::string_view(bytes, sizeof bytes), next_record());
  }
  run.record_count = count;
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
