// Phase 3 of the compiler: MENUS.ZNT into MENUS.DAT with every macro call
// replaced by its macro's body, ten source lines at a time, each line checked
// (source_checker.h) as soon as it is read, and for every MENUS.DAT line the
// MENUS.ZNT line it came from kept for the menu builder's reports.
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
#include "compiler/report_error.h"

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
// came from, and whether a macro body produced it (in the pass that wrote
// it, or, for a line without "@", in any pass before).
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

// Where a reader of MENUS.DAT stands in menus_dat_origins.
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

// Which buffer a chunk's passes ended in: kForward after a pass from the
// chunk's buffer into the other, kBackward after one the other way.
enum class PassDirection { kForward, kBackward };

using ArgumentList = std::array<ShortString<kArgumentLength>, kArgumentCount>;

// The expansion of MENUS.ZNT, a chunk at a time, with the buffers its passes
// work in. The arguments of the latest call with "(" stay in force across
// calls, passes and chunks.
//
// MENUS.ZNT is read in chunks of at most ten lines; each line is checked as
// soon as it is read and counted in line_number. A chunk is then expanded in
// passes between the two buffers: a line that holds "@" and no "@@" is a call
// and is replaced by the body of the macro named between its first "@" and
// first ":", with "$0" to "$9" filled in from the call's argument list; every
// other line is copied, losing its first "@@" to "@". A pass that produced a
// call from a body is followed by another one. The result is appended to
// MENUS.DAT. Beyond the plain rules:
//  - A call of a macro that does not exist is copied unchanged, unless a
//    macro body produced it in the pass before: then it is a fault in the
//    macro and reported as an undefined macro.
//  - The buffers grow as the chunk needs. A chunk whose expansion passes
//    kMaxExpansionPasses passes or kMaxChunkLines lines is reported at the
//    call that would go past the bound.
//  - For every MENUS.DAT line the number of the MENUS.ZNT line it came from
//    (for a line a macro produced: the line of the call) is kept in
//    menus_dat_origins, a few bytes per run of lines alike, not per line.
//  - When the run goes on after a report (the check), a line of the chunk
//    whose expansion failed gives no lines at all; the other lines of the
//    chunk go on.
// Reports made here name the line numbers the original program named:
// line_number is the last line read, which is the last line of the chunk
// during expansion; the line where the problem is written (the call's) goes
// with them for tools.
class MacroExpander {
 public:
  explicit MacroExpander(CompileRun& run) : run_(run) {}

  // Reads the next chunk of MENUS.ZNT, checking and counting each line;
  // returns the number of lines read (0 at the end of the file), which is
  // more than ChunkCount when the run goes on after lines were dropped.
  std::size_t ReadChunk(SourceReader& menus);
  // Makes `lines` the chunk, line k from chunk line k (for a caller that
  // expands lines of its own).
  void SetChunk(const std::vector<std::string_view>& lines);
  // The chunk to be expanded, to be filled directly (ChunkCount of it).
  LineBuffer& chunk() { return buffer_a_; }
  const LineBuffer& chunk() const { return buffer_a_; }
  std::size_t chunk_count() const { return chunk_count_; }
  void set_chunk_count(std::size_t count) { chunk_count_ = count; }

  // Expands the chunk; the result is Result(), ResultCount() lines, each
  // tagged with its chunk line. Returns the number of passes.
  std::size_t ExpandChunk();
  const LineBuffer& Result() const {
    return direction_ == PassDirection::kBackward ? buffer_a_ : buffer_b_;
  }
  std::size_t ResultCount() const { return chunk_count_; }
  PassDirection direction() const { return direction_; }
  // Both buffers, for a caller that looks at what they keep.
  const LineBuffer& buffer_a() const { return buffer_a_; }
  const LineBuffer& buffer_b() const { return buffer_b_; }

  // The MENUS.ZNT line of chunk line `tag` (its low bits) of the chunk, and
  // the column of that line's first "@" (0 for none).
  std::int32_t ChunkLineNumber(std::uint8_t tag) const {
    return chunk_line_numbers_[tag & kTagChunkLineMask];
  }
  std::int32_t ChunkCallColumn(std::uint8_t tag) const {
    return chunk_call_columns_[tag & kTagChunkLineMask];
  }

  // Sets all of the arguments from a call line: the texts between its first
  // "(", its commas (over the whole line) and its first ")". A line without
  // ")" is reported as a bad call, showing the line, at chunk line `tag`
  // (the one the call came from), and leaves the arguments as they were:
  // false then.
  bool ParseArguments(std::string_view call_line, std::uint8_t tag = 0);
  ArgumentList& arguments() { return arguments_; }
  const ArgumentList& arguments() const { return arguments_; }
  // How many arguments the call that set them last gave (one more than its
  // commas, at most ten; 0 before any call set them).
  std::size_t arguments_given() const { return arguments_given_; }

  // `body_line` with the first "$0" replaced by argument 0, then the first
  // "$1" of the result by argument 1, and so on to "$9"; cut to 255
  // characters; into `text`, whose storage is used again (`body_line` must
  // not be a view of `text`).
  void SubstituteInto(std::string& text, std::string_view body_line) const;

 private:
  bool ExpandPass(const LineBuffer& from, LineBuffer& to, std::size_t pass);
  bool ExpandCall(std::string_view line, std::uint8_t tag, LineBuffer& to, std::size_t pass);
  void ReportExpansion(std::string_view message, std::string_view line, std::uint8_t tag,
                       ProblemKind kind, std::string plain);
  bool Failed(std::uint8_t tag) const {
    return (failed_chunk_lines_ >> (tag & kTagChunkLineMask) & 1u) != 0;
  }
  void DropFailedLines(LineBuffer& buffer);

  CompileRun& run_;
  LineBuffer buffer_a_;
  LineBuffer buffer_b_;
  // Lines of the chunk: the number read, then the number each pass produced.
  std::size_t chunk_count_ = 0;
  PassDirection direction_ = PassDirection::kForward;
  ArgumentList arguments_{};
  std::size_t arguments_given_ = 0;
  // The chunk being expanded: the MENUS.ZNT number of each of its lines,
  // the column of each one's first "@" (0 for none), and the lines whose
  // expansion failed, which give no lines (bit k for line k of the chunk).
  std::array<std::int32_t, kChunkLines> chunk_line_numbers_{};
  std::array<std::uint8_t, kChunkLines> chunk_call_columns_{};
  std::uint32_t failed_chunk_lines_ = 0;
  // A body line after substitution, its storage used again.
  std::string substituted_;
};

// Where the expansion of MENUS.ZNT goes: a chunk at a time.
class ExpansionOutput {
 public:
  virtual ~ExpansionOutput() = default;
  // A chunk as read and checked, before its expansion: expander.chunk(),
  // ChunkCount lines.
  virtual void ChunkRead(CompileRun& /*run*/, const MacroExpander& /*expander*/) {}
  // The result of a chunk of `source_lines` MENUS.ZNT lines.
  virtual void ChunkExpanded(CompileRun& run, const MacroExpander& expander,
                             std::size_t source_lines) = 0;
};

// MENUS.ZNT, opened as `menus`, chunk by chunk into `output`.
void ExpandSource(CompileRun& run, SourceReader& menus, ExpansionOutput& output);

// The compile's phase: "Creating MENUS.DAT", then ExpandSource into a new
// MENUS.DAT, which is left closed and complete, and run.menus_dat_origins.
void WriteMenusDat(CompileRun& run);

}  // namespace zent

#endif  // ZENT_COMPILER_MACRO_EXPANDER_H_
