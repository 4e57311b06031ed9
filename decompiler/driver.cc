#include "decompiler/driver.h"

#include <cstdint>
#include <functional>
#include <optional>

#include "common/drive_map.h"
#include "common/files.h"
#include "common/program.h"
#include "decompiler/decompiled_source.h"
#include "decompiler/graph.h"
#include "decompiler/menu_writer.h"
#include "platform/host_error.h"

namespace zent {

void ShowDecompilerBanner(Console& console) {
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
  Console& console = run.files.console;
  console.SetColor(kYellow);
  console.Write("MENU: ");
  // Taken before EndLine moves the cursor: from column 1 the label's six characters give 7.
  run.progress_column = console.column();
  console.EndLine();
  // The row the label stands on, also when ending its line scrolled it up.
  run.progress_row = console.row() - 1;
}

std::string BackupNameOf(std::string_view path) {
  // Without a separator, npos + 1 wraps to 0, so the name starts the path.
  const std::size_t name = path.find_last_of("/\\") + 1;
  const std::size_t dot = path.rfind('.');
  // A dot before the name belongs to a directory: in "a.b/menus" the dot is at 1 and the name at
  // 4, giving "a.b/menus.BAK".
  return std::string(
             path.substr(0, dot != std::string_view::npos && dot >= name ? dot : path.size())) +
         ".BAK";
}

void RunDecompiler(DecompileRun& run) {
  const bool to_standard_output = run.output == "-";
  std::optional<OutputFile> menus;
  if (!to_standard_output) {
    menus.emplace(run.files, run.output, OutputFile::Mode::kReplaceWhole);
    menus->KeepEarlierAs(BackupNameOf(run.output), IsDecompiledSource);
  }
  run.config = ReadBbsConfig(run.files);
  ShowDecompilerBanner(run.files.console);
  ShowProgressLabel(run);
  if (menus) {
    WriteMenus(run, "TOP", *menus);
  } else {
    WriteMenus(run, "TOP",
               [&](std::string_view bytes) { WriteToStandardOutput(run.files.console, bytes); });
  }
  run.files.console.EndLine();
  // Without TOP nothing was decompiled: an earlier MENUS.ZNT stays as it is.
  if (run.written.empty()) {
    const std::string_view menu_path = run.config.MenuPath.view();
    if (const std::string missing =
            MissingMenuDirectory(run.files, menu_path, MenuPathPrefix(run.files, menu_path));
        !missing.empty()) {
      run.files.console.WriteErrorLine(
          DiagnosticLine(run.files.console, FailureContext{missing, "", 0, ""}));
    }
    // Ends the run ahead of Close, so the new file never takes the earlier one's place.
    EndProgram(kFileNotFound);
  }
  if (!menus) return;
  // Must precede the backup queries below, which compare against the finished file.
  menus->Close();
  // A hand-written MENUS.ZNT replaced by a decompile is never a surprise.
  if (!menus->kept_earlier_as().empty()) {
    run.files.console.WriteErrorLine(DiagnosticLine(
        run.files.console,
        FailureContext{
            ShownPath(menus->path()),
            menus->kept_earlier_differed() ? "the earlier file differed from the new one" : "", 0,
            "kept as " + ShownPath(menus->kept_earlier_as())}));
  }
}

}  // namespace zent
