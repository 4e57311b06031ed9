#include "decompiler/driver.h"

#include <cstdint>
#include <functional>

#include "common/drive_map.h"
#include "common/files.h"
#include "common/host.h"
#include "common/program.h"
#include "decompiler/menu_writer.h"
#include "platform/host_error.h"

namespace zent {

void ShowDecompilerBanner() {
  Console& console = TheConsole();
  console.EndLine();
  console.SetColor(kLightBlue);
  console.Write("UnZENT ");
  console.Write("1.01");
  console.Write("\x9F");
  console.Write(" \xFE ");
  console.Write("DeCompiles QuickBBS Menus to ZENT Files");
  console.SetColor(kLightGreen);
  console.EndLine();
  console.WriteLine(kCopyrightLine);
  console.SetColor(kGreen);
  console.WriteLine("\"Apply only to affected areas\"");
  console.WriteLine();
  console.WriteLine("Working...");
}

void ShowProgressLabel(DecompileRun& run) {
  Console& console = TheConsole();
  console.SetColor(kYellow);
  console.Write("MENU: ");
  run.progress_column = console.column();
  console.EndLine();
  // The row the label stands on, also when ending its line scrolled it up.
  run.progress_row = console.row() - 1;
}

void RunDecompiler(DecompileRun& run) {
  OutputFile menus(run.files, "MENUS.ZNT", OutputFile::Mode::kReplaceWhole);
  menus.KeepEarlierAs("MENUS.BAK");
  run.config = ReadBbsConfig(run.files);
  ShowDecompilerBanner();
  ShowProgressLabel(run);
  WriteMenus(run, "TOP", menus);
  TheConsole().EndLine();
  // Without TOP nothing was decompiled: an earlier MENUS.ZNT stays as it is.
  if (run.written.empty()) {
    const std::string_view menu_path = run.config.MenuPath.view();
    if (const std::string missing =
            MissingMenuDirectory(run.files, menu_path, MenuPathPrefix(run.files, menu_path));
        !missing.empty()) {
      TheConsole().WriteErrorLine(DiagnosticLine(FailureContext{missing, "", 0, ""}));
    }
    EndProgram(kFileNotFound);
  }
  menus.Close();
  // A hand-written MENUS.ZNT replaced by a decompile is never a surprise.
  if (!menus.kept_earlier_as().empty()) {
    TheConsole().WriteErrorLine(DiagnosticLine(FailureContext{
        ShownPath(menus.path()),
        menus.kept_earlier_differed() ? "the earlier file differed from the new one" : "", 0,
        "kept as " + ShownPath(menus.kept_earlier_as())}));
  }
}

}  // namespace zent
