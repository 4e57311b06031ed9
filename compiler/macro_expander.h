// Phase 3 of the compiler: MENUS.ZNT into MENUS.DAT with every macro call
// replaced by its macro's body.
//
// MENUS.ZNT is read in chunks of at most ten lines; each line is checked
// (source_checker.h) as soon as it is read and counted in LineNumber. A chunk
// is then expanded in passes between ExpandBufferA and ExpandBufferB: a line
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
//
// Reports made here name the line numbers the original program named:
// LineNumber is the last line read, which is the last line of the chunk during expansion.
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

extern LineBuffer ExpandBufferA;
extern LineBuffer ExpandBufferB;
// Lines of the chunk: the number read, then the number each pass produced.
extern std::size_t ChunkCount;
// 2 after a pass from A into B, 1 after one from B into A: the buffer that
// holds the result when the passes are over.
extern std::uint8_t PassDirection;
// The values of "$0" to "$9", as the latest call with a "(" set them; kept
// across calls, passes and chunks.
extern std::array<ShortString<kArgumentLength>, kArgumentCount> ArgList;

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
extern ScratchLog<OriginRun, OriginRunCodec> MenusDatOrigins;

// Where a reader of MENUS.DAT stands in MenusDatOrigins.
struct OriginCursor {
  std::size_t run = 0;
  std::uint32_t line_in_run = 0;
  std::uint32_t given = 0;      // MENUS.DAT lines already given for that line
  std::int32_t first_line = 1;  // MENUS.ZNT number of the run's first line
};

// The MENUS.ZNT line number of the next MENUS.DAT line; 0 once past the
// lines recorded.
std::int32_t NextLineOrigin(OriginCursor& cursor);

// The state before the phase runs: empty buffers, arguments and origins.
void ResetExpander();

// The whole phase: "Creating MENUS.DAT", then MENUS.ZNT chunk by chunk into a
// new MENUS.DAT, which is left closed and complete.
void ExpandSource(FileSession& files);

// Reads the next chunk of MENUS.ZNT into ExpandBufferA, checking and counting
// each line, and sets ChunkCount.
void ReadChunk(TextReader& menus);

// Expands the chunk in ExpandBufferA; leaves the result in the buffer that
// PassDirection names (ExpansionResult) and its length in ChunkCount.
void ExpandChunk();
const LineBuffer& ExpansionResult();

// Sets all of ArgList from a call line: the texts between its first "(", its
// commas (over the whole line) and its first ")". A line without ")" is
// reported as a bad call, showing the line.
void ParseMacroArgs(std::string_view call_line);

// `body_line` with the first "$0" replaced by ArgList[0], then the first "$1"
// of the result by ArgList[1], and so on to "$9"; cut to 255 characters.
std::string SubstituteArgs(std::string_view body_line);
// The same into `text`, whose storage is used again (`body_line` must not
// be a view of `text`).
void SubstituteArgsInto(std::string& text, std::string_view body_line);

}  // namespace zent

#endif  // ZENT_COMPILER_MACRO_EXPANDER_H_
