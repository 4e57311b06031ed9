// What one run of the compiler's phases shares between them, made for the
// run and passed to every phase: the inputs (the file session, the error
// sink, the encoding) and what one phase makes for the next (the line being
// read, the defaults, the macros, the origins of MENUS.DAT's lines). Each
// phase keeps its own working state (MacroExpander, MenuBuilder). Nothing of
// a run outlives it, and one process may make as many runs as it likes.
#ifndef ZENT_COMPILER_COMPILE_RUN_H_
#define ZENT_COMPILER_COMPILE_RUN_H_

#include <cstdint>

#include "common/file_session.h"
#include "compiler/defaults.h"
#include "compiler/macro_expander.h"
#include "compiler/macro_library.h"
#include "compiler/report_error.h"

namespace zent {

struct CompileRun {
  CompileRun(FileSession& file_session, SourceErrorSink& error_sink, bool read_utf8 = false)
      : files(file_session),
        sink(error_sink),
        utf8(read_utf8),
        menus_dat_origins(file_session.disk, file_session.console) {}

  // What the file layer remembers during the run (file_session.h).
  FileSession& files;
  // Where the run's source errors go.
  SourceErrorSink& sink;
  // The sources are UTF-8 (--utf8), turned into code page 437 as read.
  bool utf8 = false;

  // The number of lines read so far from the source file being read, shown
  // in every report. Each reader sets it to 0 when it opens its file and
  // raises it before it examines a line; the menu builder sets it to the
  // MENUS.ZNT line each MENUS.DAT line came from.
  std::int32_t line_number = 0;
  // True between a MENU: line and its ENDMENU line of MENUS.ZNT as read.
  bool in_menu = false;
  // The MENUS.ZNT line of the latest MENU: line as read.
  std::int32_t menu_begun = 0;

  // DEFAULTS.ZNT: the values every record starts from.
  DefaultValues defaults;
  // MACROS.ZNT.
  MacroLibrary macros;
  // Where each MENUS.DAT line came from (macro_expander.h).
  OriginLog menus_dat_origins;
};

}  // namespace zent

#endif  // ZENT_COMPILER_COMPILE_RUN_H_
