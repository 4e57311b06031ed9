// The tables of one run of the compiler's phases, made for the run and passed
// to every phase: nothing of a run outlives it, and one process may make as
// many runs as it likes (the check, the language server and the fuzz targets
// do), each starting from the state a fresh CompileRun has.
//
// The fields keep the names the phases have always given their tables.
#ifndef ZENT_COMPILER_COMPILE_RUN_H_
#define ZENT_COMPILER_COMPILE_RUN_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/file_session.h"
#include "common/menu_record.h"
#include "common/short_string.h"
#include "compiler/defaults.h"
#include "compiler/macro_expander.h"
#include "compiler/macro_library.h"
#include "compiler/menu_builder.h"
#include "compiler/report_error.h"

namespace zent {

class ExpansionMemo;

struct CompileRun {
  CompileRun(FileSession& file_session, SourceErrorSink& error_sink, bool read_utf8 = false)
      : files(file_session), sink(error_sink), utf8(read_utf8) {}

  // What the file layer remembers during the run (file_session.h).
  FileSession& files;
  // Where the run's source errors go.
  SourceErrorSink& sink;
  // The sources are UTF-8 (--utf8), turned into code page 437 as read.
  bool utf8 = false;
  // Expansions kept from an earlier run of the same process, taken in place
  // of expanding a chunk again (expansion_memo.h); none for a compile.
  ExpansionMemo* memo = nullptr;

  // The number of lines read so far from the source file being read, shown
  // in every report. Each reader sets it to 0 when it opens its file and
  // raises it before it examines a line; the menu builder sets it to the
  // MENUS.ZNT line each MENUS.DAT line came from.
  std::int32_t LineNumber = 0;
  // True between a MENU: line and its ENDMENU line of MENUS.ZNT as read.
  bool InMenu = false;

  // DEFAULTS.ZNT: the values every record starts from.
  DefaultValues Defaults;

  // MACROS.ZNT.
  MacroLibrary Macros;

  // The expansion of MENUS.ZNT.
  LineBuffer ExpandBufferA;
  LineBuffer ExpandBufferB;
  // Lines of the chunk: the number read, then the number each pass produced.
  std::size_t ChunkCount = 0;
  // 2 after a pass from A into B, 1 after one from B into A: the buffer that
  // holds the result when the passes are over.
  std::uint8_t PassDirection = 2;
  // The values of "$0" to "$9", as the latest call with a "(" set them; kept
  // across calls, passes and chunks.
  std::array<ShortString<kArgumentLength>, kArgumentCount> ArgList{};
  // Where each MENUS.DAT line came from (macro_expander.h).
  OriginLog MenusDatOrigins;
  // The chunk being expanded: the MENUS.ZNT number of each of its lines,
  // the column of each one's first "@" (0 for none), and the lines whose
  // expansion failed, which give no lines (bit k for line k of the chunk).
  std::array<std::int32_t, kChunkLines> ChunkLineNumbers{};
  std::array<std::uint8_t, kChunkLines> ChunkCallColumns{};
  std::uint32_t FailedChunkLines = 0;
  // What the chunk's expansion drew on besides its lines and the macros: the
  // pass of its latest call with "(" (whose arguments stay in force after
  // it; 0 for none), and whether a call without "(" filled its body with
  // arguments in force before it. A chunk without such a call gives each of
  // its lines the same lines wherever the line stands (expansion_memo.h).
  std::uint8_t LastArgumentsPass = 0;
  bool TookEarlierArguments = false;
  // A body line after substitution, its storage used again.
  std::string Substituted;

  // The menu being built: slot 1 the header, slots 2 onward the items.
  std::array<MenuRecord, kRecordSlots> RecordTable{};
  // The slot (from 1) that the menu's lines fill; at the end of a menu, the
  // number of records to write.
  std::uint16_t CurrentRecord = 1;
  // The MENUS.ZNT line that started each slot, and the one whose line set
  // its Data (0: the default Data).
  std::array<std::int32_t, kRecordSlots> RecordLines{};
  std::array<std::int32_t, kRecordSlots> DataLines{};
  // Between a MENU: line of MENUS.DAT and the line that ends the menu; and
  // whether that menu was reported and is passed over to its end.
  bool Building = false;
  bool PassingOver = false;
  std::string MenuFileName;
  std::int32_t MenuLine = 0;
  // The host form of MenuPath, found at the first menu (where a MenuPath
  // that names no directory fails) and kept for the others.
  std::optional<std::string> MenuPrefix;
};

}  // namespace zent

#endif  // ZENT_COMPILER_COMPILE_RUN_H_
