// Phase 3 of the compiler: MENUS.ZNT into MENUS.DAT with every macro call
// replaced by its macro's body.
//
// MENUS.ZNT is read in chunks of at most ten lines; each line is checked
// (source_checker.h) as soon as it is read and counted in LineNumber. A chunk
// is then expanded in passes between ExpandBufferA and ExpandBufferB (the
// tables of the run, compile_run.h): a line
// that holds "@" and no "@@" is a call and is replaced by the body of the
// macro named between its first "@" and first ":", with "$0" to "$9" filled in
// from the call's argument list; every other line is copied, losing its first
// "@@" to "@". A pass that produced a call from a body is followed by another
// one. The result is appended to MENUS.DAT.
//
// Beyond the plain rules:
//  - A call of a macro that does not exist is copied unchanged, unless a
//    macro body produced it in the pass before: then it is a fault in the
//    macro and reported as an undefined macro.
//  - The buffers grow as the chunk needs. A chunk whose expansion passes
//    kMaxExpansionPasses passes or kMaxChunkLines lines (no sensible source
//    comes near either; a macro that calls itself reaches them quickly) is
//    reported at the call that would go past the bound.
//  - For every MENUS.DAT line the number of the MENUS.ZNT line it came from
//    (for a line a macro produced: the line of the call) is kept in
//    MenusDatOrigins, so that the menu builder can name the source line in
//    its reports. It takes a few bytes per run of lines alike, not per line.
//  - When the run goes on after a report (the check), a line of the chunk
//    whose expansion failed gives no lines at all; the other lines of the
//    chunk go on.
//
// Reports made here name the line numbers the original program named:
// LineNumber is the last line read, which is the last line of the chunk
// during expansion; the line where the problem is written (the call's) goes
// with them for tools.
#ifndef ZENT_COMPILER_MACRO_EXPANDER_H_
#define ZENT_COMPILER_MACRO_EXPANDER_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "common/scratch_log.h"
#include "common/short_string.h"

namespace zent {

inline constexpr std::size_t kChunkLines = 10;
inline constexpr std::size_t kExpandLineLength = 90;
inline constexpr std::size_t kArgumentCount = 10;
inline constexpr std::size_t kArgumentLength = 80;
inline constexpr std::size_t kMaxExpansionPasses = 100;
// Twenty thousand lines from ten source lines is far past any real menu
// source, and keeps a runaway expansion within a few MB.
inline constexpr std::size_t kMaxChunkLines = 20000;

// The lines of a chunk, at most kExpandLineLength characters each, stored
// back to back. Each line carries a tag: which line of the chunk (0 to 9) it
// came from, and whether a macro body produced it in the pass that wrote it.
struct LineBuffer {
  std::string text;
  std::vector<std::uint32_t> ends;  // end offset of each line in `text`
  std::vector<std::uint8_t> tags;
};

inline constexpr std::uint8_t kTagChunkLineMask = 0x0F;
inline constexpr std::uint8_t kTagFromBody = 0x80;

void ClearLines(LineBuffer& buffer);
// Appends `line`, cut to kExpandLineLength characters.
// These four are defined here: the passes call them for every line.
inline void AppendLine(LineBuffer& buffer, std::string_view line, std::uint8_t tag) {
  buffer.text.append(line.data(), std::min(line.size(), kExpandLineLength));
  buffer.ends.push_back(static_cast<std::uint32_t>(buffer.text.size()));
  buffer.tags.push_back(tag);
}
inline std::size_t LineCountOf(const LineBuffer& buffer) { return buffer.ends.size(); }
// Line `k`, counted from 1. Valid until the buffer is next changed.
inline std::string_view LineAt(const LineBuffer& buffer, std::size_t k) {
  const std::size_t begin = k == 1 ? 0 : buffer.ends[k - 2];
  return std::string_view(buffer.text.data() + begin, buffer.ends[k - 1] - begin);
}
inline std::uint8_t TagAt(const LineBuffer& buffer, std::size_t k) { return buffer.tags[k - 1]; }

// MENUS.DAT lines in order: `source_lines` consecutive MENUS.ZNT lines that
// each gave `lines_each` MENUS.DAT lines (0 for a call of an empty macro).
struct OriginRun {
  std::uint32_t source_lines = 0;
  std::uint32_t lines_each = 0;
};
// An OriginRun as the 8 bytes it is set aside as (scratch_log.h).
struct OriginRunCodec {
  static constexpr std::size_t kSize = 8;
  static void Put(const OriginRun& run, char* bytes) {
    for (int i = 0; i < 4; ++i) {
      bytes[i] = static_cast<char>(run.source_lines >> (8 * i));
      bytes[4 + i] = static_cast<char>(run.lines_each >> (8 * i));
    }
  }
  static OriginRun Get(const char* bytes) {
    OriginRun run;
    for (int i = 0; i < 4; ++i) {
      const auto shift = 8 * i;
      run.source_lines |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << shift;
      run.lines_each |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[4 + i]))
                        << shift;
    }
    return run;
  }
};
// Their number grows with the source (a run for every change in how many
// lines a source line gives), so they are mostly set aside in a scratch file
// between the phase that writes MENUS.DAT and the one that reads it.
using OriginLog = ScratchLog<OriginRun, OriginRunCodec>;

// Where a reader of MENUS.DAT stands in MenusDatOrigins.
// The origins are complete before a cursor reads them.
struct OriginCursor {
  std::size_t run = 0;
  std::uint32_t line_in_run = 0;
  std::uint32_t given = 0;      // MENUS.DAT lines already given for that line
  std::int32_t first_line = 1;  // MENUS.ZNT number of the run's first line
  // The run `run` as read from the log, once per run.
  OriginRun current;
  bool loaded = false;
};

struct CompileRun;
class SourceReader;

// The MENUS.ZNT line number of the next MENUS.DAT line; 0 once past the
// lines recorded in `origins`.
std::int32_t NextLineOrigin(const OriginLog& origins, OriginCursor& cursor);

// Where the expansion of MENUS.ZNT goes: a chunk at a time.
class ExpansionOutput {
 public:
  virtual ~ExpansionOutput() = default;
  // The result of a chunk of `source_lines` MENUS.ZNT lines:
  // ExpansionResult(run), ChunkCount lines, each tagged with its chunk line.
  virtual void ChunkExpanded(CompileRun& run, std::size_t source_lines) = 0;
};

// MENUS.ZNT, opened as `menus`, chunk by chunk into `output`.
void ExpandSource(CompileRun& run, SourceReader& menus, ExpansionOutput& output);

// The compile's phase: "Creating MENUS.DAT", then ExpandSource into a new
// MENUS.DAT, which is left closed and complete, and run.MenusDatOrigins.
void WriteMenusDat(CompileRun& run);

// Reads the next chunk of MENUS.ZNT into ExpandBufferA, checking and counting
// each line, and sets ChunkCount and the chunk's lines and call columns.
void ReadChunk(CompileRun& run, SourceReader& menus);

// Expands the chunk in ExpandBufferA (ChunkCount lines); leaves the result in
// the buffer that PassDirection names (ExpansionResult) and its length in
// ChunkCount, and what the expansion drew on in LastArgumentsPass and
// TookEarlierArguments. Returns the number of passes.
std::size_t ExpandChunk(CompileRun& run);
const LineBuffer& ExpansionResult(const CompileRun& run);

// The MENUS.ZNT line of chunk line `tag` (its low bits) of the chunk being
// expanded.
std::int32_t ChunkLineNumber(const CompileRun& run, std::uint8_t tag);
// The column of that line's first "@" (0 for none).
std::int32_t ChunkCallColumn(const CompileRun& run, std::uint8_t tag);

// Sets all of ArgList from a call line: the texts between its first "(", its
// commas (over the whole line) and its first ")". A line without ")" is
// reported as a bad call, showing the line, at chunk line `tag` (the one the
// call came from), and leaves ArgList as it was: false then.
bool ParseMacroArgs(CompileRun& run, std::string_view call_line, std::uint8_t tag = 0);

// `body_line` with the first "$0" replaced by ArgList[0], then the first "$1"
// of the result by ArgList[1], and so on to "$9"; cut to 255 characters; into
// `text`, whose storage is used again (`body_line` must not be a view of
// `text`).
void SubstituteArgsInto(const CompileRun& run, std::string& text, std::string_view body_line);

}  // namespace zent

#endif  // ZENT_COMPILER_MACRO_EXPANDER_H_
