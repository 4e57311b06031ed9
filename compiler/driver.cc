/*
 * Carries out a compile on one CompileRun, which holds the defaults and macros by the time
 * MENUS.DAT is written and the menus are built from it.
 */
#include "compiler/driver.h"

#include "common/command_line.h"
#include "common/menu_record.h"
#include "common/program.h"
#include "compiler/compile_run.h"
#include "compiler/defaults.h"
#include "compiler/macro_expander.h"
#include "compiler/macro_library.h"
#include "compiler/menu_builder.h"
#include "compiler/report_error.h"

namespace zent {

void ShowCompilerBanner(Console& console) {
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

void Compile(CompileRun& run) {
  ShowCompilerBanner(run.files.console);
  const BbsConfig config = ReadBbsConfig(run.files);
  Console& console = run.files.console;
  console.SetColor(kGreen);
  // Written before the phase starts, so that a fault in it appears beneath the line of its phase.
  console.WriteLine("Reading  DEFAULTS.ZNT");
  ReadDefaults(run);
  console.WriteLine("Reading  MACROS.ZNT");
  ReadMacroLibrary(run);
  WriteMenusDat(run);
  BuildMenuFiles(run, config);
  // Reached only when every phase returns; an early end skips it.
  console.SetColor(kLightGrey);
}

void RunCompiler(FileSession& files, bool utf8) {
  // Declared before the run, which keeps a reference to it.
  ShowAndEndSink sink(files.console);
  CompileRun run(files, sink, utf8);
  Compile(run);
}

}  // namespace zent
