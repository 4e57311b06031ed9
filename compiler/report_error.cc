#include "compiler/report_error.h"

#include <string>

#include "common/failure.h"
#include "common/host.h"

namespace zent {

std::int32_t LineNumber = 0;

std::string_view SourceFileName(SourceFile file) {
  switch (file) {
    case SourceFile::kDefaults:
      return "DEFAULTS.ZNT";
    case SourceFile::kMacros:
      return "MACROS.ZNT";
    case SourceFile::kMenus:
      break;
  }
  return "MENUS.ZNT";
}

void ReportError(SourceFile file, std::initializer_list<std::string_view> message,
                 std::optional<std::string_view> offending_line) {
  Console& console = TheConsole();
  console.SetColor(kLightRed);
  console.WriteLine("\xAE-ERROR in line " + std::to_string(LineNumber) + " of " +
                    std::string(SourceFileName(file)) + "-\xAF");
  for (std::string_view line : message) console.WriteLine(line);
  if (offending_line) {
    console.SetColor(kRed);
    console.WriteLine(*offending_line);
  }
  console.SetColor(kGreen);
  console.WriteLine();
  EndProgram(kExitSourceError);
}

}  // namespace zent
