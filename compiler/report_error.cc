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

namespace {

// The number of SourceErrorCatchers alive.
int catchers = 0;

}  // namespace

void ShowSourceError(const SourceError& error) {
  Console& console = TheConsole();
  console.SetColor(kLightRed);
  console.WriteLine("\xAE-ERROR in line " + std::to_string(error.line) + " of " +
                    std::string(SourceFileName(error.file)) + "-\xAF");
  for (const std::string& line : error.message) console.WriteLine(line);
  if (error.shown) {
    console.SetColor(kRed);
    console.WriteLine(*error.shown);
  }
  console.SetColor(kGreen);
  console.WriteLine();
}

void ReportError(SourceFile file, std::initializer_list<std::string_view> message,
                 std::optional<std::string_view> offending_line) {
  SourceError error{file, LineNumber, {message.begin(), message.end()}, std::nullopt};
  if (offending_line) error.shown = std::string(*offending_line);
  if (catchers > 0) throw error;
  ShowSourceError(error);
  EndProgram(kExitSourceError);
}

SourceErrorCatcher::SourceErrorCatcher() { ++catchers; }

SourceErrorCatcher::~SourceErrorCatcher() { --catchers; }

}  // namespace zent
