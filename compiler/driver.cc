#include "compiler/driver.h"

#include "common/host.h"
#include "common/menu_record.h"
#include "common/program.h"
#include "compiler/defaults.h"
#include "compiler/macro_expander.h"
#include "compiler/macro_library.h"
#include "compiler/menu_builder.h"
#include "compiler/report_error.h"
#include "compiler/source_checker.h"

namespace zent {

void ShowCompilerBanner() {
  Console& console = TheConsole();
  console.SetColor(kLightBlue);
  console.Write("ZENT ");
  console.Write("1.00");
  console.Write(" \xFE ");
  console.Write("QuickBBS Menu Ostrin Compiler");
  console.SetColor(kLightGreen);
  console.EndLine();
  console.WriteLine(kCopyrightLine);
  console.SetColor(kGreen);
  console.WriteLine("\"For external use only.\"");
  console.WriteLine();
}

void StartCompilerRun() {
  Defaults = DefaultValues{};
  ClearMacroLibrary();
  ResetExpander();
  InMenu = false;
  LineNumber = 0;
}

void RunCompiler(FileSession& files) {
  StartCompilerRun();
  ShowCompilerBanner();
  const BbsConfig config = ReadBbsConfig(files);
  ReadDefaults(files);
  ReadMacroLibrary(files);
  ExpandSource(files);
  BuildMenuFiles(files, config);
  TheConsole().SetColor(kLightGrey);
}

}  // namespace zent
