#include "decompiler/menu_loader.h"

#include <cstring>
#include <memory>
#include <string>

#include "common/drive_map.h"
#include "common/file_checks.h"
#include "common/files.h"
#include "common/text_utils.h"
#include "platform/host_error.h"

namespace zent {

std::string& MenuFileOf(DecompileRun& run, std::string_view name) {
  if (!run.menu_prefix) run.menu_prefix = MenuPathPrefix(run.files, run.config.MenuPath.view());
  return run.menu_file.assign(*run.menu_prefix).append(name).append(".MNU");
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

bool ReadMenu(DecompileRun& run, std::string_view name) {
  std::string& path = MenuFileOf(run, name);
  // The whole file straight into the table, which is made larger when the
  // file fills it: a menu file is one read, as large as the buffer of any
  // other file at least.
  std::string& table = run.menu_table;
  if (table.size() < kFileBufferSize) table.resize(kFileBufferSize);
  std::size_t size = 0;
  // One byte past the largest menu tells a larger file.
  constexpr std::size_t kMostBytes = kMaxMenuRecords * kMenuRecordSize;
  if (!ReadFileIfExists(run.files, path, table, &size, kMostBytes + 1)) return false;
  run.menu_in_table = name;
  if (size > kMostBytes) {
    RuntimeFailure(run.files.console, kReadPastEnd,
                   FailureContext{ShownPath(path),
                                  "cannot read more than " + std::to_string(kMaxMenuRecords) +
                                      " records of " + std::to_string(kMenuRecordSize) + " bytes",
                                  0, "the file holds more"},
                   PlaceOf(FileOperation::kRead, path));
  }
  if (const std::size_t rest = size % kMenuRecordSize; rest != 0) {
    ShortRecordFailure(run.files, path, kMenuRecordSize, rest);
  }
  run.record_count = static_cast<int>(size / kMenuRecordSize);
  return true;
}

void ShowSkipMessage(const DecompileRun& run, std::string_view name, std::string_view ending) {
  Console& console = run.files.console;
  console.MoveTo(run.progress_column - 6, run.progress_row + 1);
  console.SetColor(kLightRed);
  std::string field = name.size() < 8 ? PadText(name, ' ', 8, 1) : std::string(name);
  console.Write("Menu " + field + std::string(ending));
  console.SetColor(kYellow);
}

}  // namespace zent
