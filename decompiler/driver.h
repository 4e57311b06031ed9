// The decompiler `unzent`: the run from MENUS.ZNT and CONFIG.BBS through the
// banner and the progress label to the descent from TOP. MENUS.ZNT is
// replaced whole or not at all, and a hand-written one is never replaced
// without a copy.
#ifndef ZENT_DECOMPILER_DRIVER_H_
#define ZENT_DECOMPILER_DRIVER_H_

#include <string>
#include <string_view>

#include "decompiler/decompile_run.h"

namespace zent {

// The whole run of the decompiler in the current directory, in the fresh
// state `run` (which holds what the run did when it returns). MENUS.ZNT is
// written into a temporary file (created where the run creates MENUS.ZNT, so
// a MENUS.ZNT that may not be replaced fails there with error 5) and put in
// place only when the run completes. A run that ends early leaves an earlier
// MENUS.ZNT as it was, and so does a run that finds no TOP menu to start from
// (it ends with exit code 2 after the missing-file message). An earlier
// MENUS.ZNT whose bytes differ from the new one is kept as MENUS.BAK; a
// MENUS.BAK that the decompiler did not write (decompiled_source.h) is kept
// under the next free name MENUS.B01 to MENUS.B99 before it is replaced. The
// same holds for the file of -o and its backup, named as BackupNameOf names
// it; with "-" the source goes to standard output as it is written.
void RunDecompiler(DecompileRun& run);

// The backup of the decompile's file `path`: its name with the extension
// (or with nothing) replaced by ".BAK".
std::string BackupNameOf(std::string_view path);

// The banner, in its colours, ending with the "Working..." line.
void ShowDecompilerBanner(Console& console);

// Writes the yellow "MENU: " label on a line of its own and sets the run's
// progress_column and progress_row to the place of the progress field after it.
void ShowProgressLabel(DecompileRun& run);

}  // namespace zent

#endif  // ZENT_DECOMPILER_DRIVER_H_
