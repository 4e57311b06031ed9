#include "compiler/macro_expander.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "common/host.h"
#include "common/text_utils.h"
#include "compiler/compile_run.h"
#include "compiler/expansion_memo.h"
#include "compiler/macro_library.h"
#include "compiler/report_error.h"
#include "compiler/source_checker.h"
#include "compiler/source_reader.h"

namespace zent {

namespace {

constexpr std::size_t kNameLength = 10;

void RecordOrigin(OriginLog& origins, std::uint32_t lines_given) {
  if (!origins.empty() && origins.back().lines_each == lines_given) {
    ++origins.back().source_lines;
    return;
  }
  origins.push_back({1, lines_given});
}

// Records how many lines of the expanded chunk each of its `source_lines`
// lines gave. The result holds the lines of each source line together and in
// order, so counting them is enough.
void RecordChunkOrigins(CompileRun& run, const LineBuffer& result, std::size_t source_lines) {
  std::array<std::uint32_t, kChunkLines> given{};
  for (std::size_t k = 1; k <= run.ChunkCount; ++k) ++given[TagAt(result, k) & kTagChunkLineMask];
  for (std::size_t i = 0; i < source_lines; ++i) RecordOrigin(run.MenusDatOrigins, given[i]);
}

// Appends `line` with its first "@@", which starts at `at` (npos: there is
// none), turned into "@".
void AppendUndoubled(LineBuffer& buffer, std::string_view line, std::size_t at, std::uint8_t tag) {
  if (at == std::string_view::npos) {
    AppendLine(buffer, line, tag);
    return;
  }
  const std::size_t before = buffer.text.size();
  buffer.text.append(line.substr(0, at + 1));
  buffer.text.append(line.substr(at + 2));
  buffer.text.resize(std::min(buffer.text.size(), before + kExpandLineLength));
  buffer.ends.push_back(static_cast<std::uint32_t>(buffer.text.size()));
  buffer.tags.push_back(tag);
}

// MidText without building a text: the same characters, as a view.
std::string_view MidView(std::string_view text, std::uint16_t position, std::int16_t count) {
  const std::size_t start = position == 0 ? 1 : position;
  if (start > text.size() || count <= 0) return {};
  return text.substr(start - 1, std::min(static_cast<std::size_t>(count), kMaxText));
}

// Copies the lines from line `k` on that hold no "@" and no more than
// kExpandLineLength characters, up to line `count`, each tagged with its
// chunk line; returns the number of the first line not copied. The pass
// copies such a line unchanged (it is no call and has no "@@", and
// AppendLine cuts nothing from it), so a run of them is copied in one piece
// after one search for the "@" that ends it.
std::size_t CopyLinesWithoutAt(const LineBuffer& from, LineBuffer& to, std::size_t k,
                               std::size_t count) {
  const std::size_t run_begin = k == 1 ? 0 : from.ends[k - 2];
  const std::size_t next_at = std::string_view(from.text).find('@', run_begin);
  std::size_t run_end = run_begin;
  std::size_t next = k;
  while (next <= count && from.ends[next - 1] <= next_at &&
         from.ends[next - 1] - run_end <= kExpandLineLength) {
    run_end = from.ends[next - 1];
    ++next;
  }
  if (next == k) return k;
  const std::size_t base = to.text.size();
  to.text.append(from.text, run_begin, run_end - run_begin);
  for (std::size_t i = k; i < next; ++i) {
    to.ends.push_back(static_cast<std::uint32_t>(base + (from.ends[i - 1] - run_begin)));
    to.tags.push_back(from.tags[i - 1] & kTagChunkLineMask);
  }
  return next;
}

// The problem of an expansion at line `k` of `from`: named at the call of
// the MENUS.ZNT line that the line came from.
Problem ExpansionProblem(const CompileRun& run, std::uint8_t tag, ProblemKind kind,
                         std::string plain) {
  return {kind, std::max<std::int32_t>(1, ChunkCallColumn(run, tag)), std::move(plain),
          ChunkLineNumber(run, tag)};
}

// Reports a failure in the expansion of chunk line `tag` of the chunk; when
// the run goes on, that line gives nothing.
void ReportExpansion(CompileRun& run, std::string_view message, std::string_view line,
                     std::uint8_t tag, ProblemKind kind, std::string plain) {
  ReportError(run, SourceFile::kMenus, {message}, line,
              ExpansionProblem(run, tag, kind, std::move(plain)));
  run.FailedChunkLines |= 1u << (tag & kTagChunkLineMask);
}

bool Failed(const CompileRun& run, std::uint8_t tag) {
  return (run.FailedChunkLines >> (tag & kTagChunkLineMask) & 1u) != 0;
}

// One pass over the first ChunkCount lines of `from` into `to`, the
// `pass`-th of the chunk. Returns true when a macro body produced a call.
bool ExpandPass(CompileRun& run, const LineBuffer& from, LineBuffer& to, std::size_t pass) {
  ClearLines(to);
  bool produced_call = false;
  const std::size_t count = std::min(run.ChunkCount, LineCountOf(from));
  for (std::size_t k = 1; k <= count; ++k) {
    if (run.FailedChunkLines == 0) {
      k = CopyLinesWithoutAt(from, to, k, count);
      if (k > count) break;
    } else if (Failed(run, TagAt(from, k))) {
      continue;
    }
    const std::string_view line = LineAt(from, k);
    const std::uint8_t tag = TagAt(from, k);
    const std::uint8_t chunk_line = tag & kTagChunkLineMask;
    // IsMacroCall and the search for the "@@" to undouble in one scan: the
    // first "@@" of a line starts at or after its first "@", and a line
    // without "@" has none.
    const std::size_t first_at = line.find('@');
    if (first_at == std::string_view::npos) {
      AppendLine(to, line, chunk_line);
      continue;
    }
    const std::size_t doubled = line.find("@@", first_at);
    if (doubled != std::string_view::npos) {
      AppendUndoubled(to, line, doubled, chunk_line);
      continue;
    }
    // The arguments of a call are taken before its name is looked up, so a
    // call of a name that is not found still sets them (or is a bad call).
    const bool own_arguments = line.find('(') != std::string_view::npos;
    if (own_arguments) {
      if (!ParseMacroArgs(run, line, tag)) continue;
      run.LastArgumentsPass = static_cast<std::uint8_t>(std::min<std::size_t>(pass, 255));
    }
    const std::size_t macro = FindCalledMacro(run, line, kNameLength);
    if (macro == 0) {
      // Only lines from MENUS.ZNT reach the checker; a call that a body made
      // up is the one place where a misspelt name could vanish unnoticed.
      if ((tag & kTagFromBody) != 0) {
        ReportExpansion(run, messages::kUndefinedMacro, line, tag, ProblemKind::kUndefinedMacro,
                        UndefinedMacroProblem(line).plain);
        continue;
      }
      AppendLine(to, line, chunk_line);
      continue;
    }
    const MacroBody body = BodyOf(run.Macros, macro);
    if (pass > kMaxExpansionPasses) {
      ReportExpansion(run, messages::kExpansionTooDeep, line, tag, ProblemKind::kMacroRecursion,
                      "calls of macro '" + std::string(CalledName(line)) + "' nest more than " +
                          std::to_string(kMaxExpansionPasses) + " deep");
      continue;
    }
    if (LineCountOf(to) + body.count > kMaxChunkLines) {
      ReportExpansion(run, messages::kExpansionTooLarge, line, tag, ProblemKind::kExpansionTooLarge,
                      "expansion of macro '" + std::string(CalledName(line)) + "' grows past " +
                          std::to_string(kMaxChunkLines) + " lines");
      continue;
    }
    for (std::size_t i = 0; i < body.count; ++i) {
      if (!own_arguments && body.first[i].view().find('$') != std::string_view::npos) {
        run.TookEarlierArguments = true;
      }
      SubstituteArgsInto(run, run.Substituted, body.first[i].view());
      AppendLine(to, run.Substituted, chunk_line | kTagFromBody);
      // Once one call is produced the answer is known; the rest need no look.
      if (!produced_call && IsMacroCall(LineAt(to, LineCountOf(to)))) produced_call = true;
    }
  }
  return produced_call;
}

// Removes from `buffer` the lines of the chunk lines whose expansion failed
// (some may have been given before the failure).
void DropFailedLines(CompileRun& run, LineBuffer& buffer) {
  LineBuffer kept;
  for (std::size_t k = 1; k <= LineCountOf(buffer); ++k) {
    if (!Failed(run, TagAt(buffer, k))) AppendLine(kept, LineAt(buffer, k), TagAt(buffer, k));
  }
  buffer = std::move(kept);
  run.ChunkCount = LineCountOf(buffer);
}

}  // namespace

void ClearLines(LineBuffer& buffer) {
  buffer.text.clear();
  buffer.ends.clear();
  buffer.tags.clear();
}

std::int32_t NextLineOrigin(const OriginLog& origins, OriginCursor& cursor) {
  while (cursor.run < origins.size()) {
    if (!cursor.loaded) {
      cursor.current = origins[cursor.run];
      cursor.loaded = true;
    }
    const OriginRun& run = cursor.current;
    if (cursor.line_in_run < run.source_lines && cursor.given < run.lines_each) {
      const std::int32_t origin = cursor.first_line + static_cast<std::int32_t>(cursor.line_in_run);
      if (++cursor.given == run.lines_each) {
        cursor.given = 0;
        ++cursor.line_in_run;
      }
      return origin;
    }
    cursor.first_line += static_cast<std::int32_t>(run.source_lines);
    ++cursor.run;
    cursor.loaded = false;
    cursor.line_in_run = 0;
    cursor.given = 0;
  }
  return 0;
}

void ExpandSource(CompileRun& run, SourceReader& menus, ExpansionOutput& output) {
  run.InMenu = false;
  if (run.memo != nullptr) run.memo->StartRun(run);
  while (true) {
    ReadChunk(run, menus);
    if (run.ChunkCount == 0) break;
    const std::size_t source_lines = run.ChunkCount;
    if (run.memo == nullptr || !run.memo->Recall(run)) ExpandChunk(run);
    output.ChunkExpanded(run, source_lines);
  }
}

namespace {

// MENUS.DAT, with the origin of every line.
class MenusDatWriter final : public ExpansionOutput {
 public:
  explicit MenusDatWriter(OutputFile& dat) : dat_(dat) {}
  void ChunkExpanded(CompileRun& run, std::size_t source_lines) override {
    const LineBuffer& result = ExpansionResult(run);
    for (std::size_t k = 1; k <= run.ChunkCount; ++k) dat_.WriteLine(LineAt(result, k));
    RecordChunkOrigins(run, result, source_lines);
  }

 private:
  OutputFile& dat_;
};

}  // namespace

void WriteMenusDat(CompileRun& run) {
  TheConsole().WriteLine("Creating MENUS.DAT");
  // MENUS.ZNT is opened first: a missing one fails before MENUS.DAT is made.
  SourceReader menus(run, SourceFile::kMenus);
  OutputFile dat(run.files, "MENUS.DAT", OutputFile::Mode::kTruncate);
  MenusDatWriter writer(dat);
  run.MenusDatOrigins.clear();
  ExpandSource(run, menus, writer);
  menus.Close();
  dat.Close();
}

void ReadChunk(CompileRun& run, SourceReader& menus) {
  ClearLines(run.ExpandBufferA);
  run.FailedChunkLines = 0;
  std::size_t k = 0;
  std::string line;
  while (k < kChunkLines && menus.Next(line, kExpandLineLength)) {
    const auto tag = static_cast<std::uint8_t>(k);
    run.ChunkLineNumbers[k] = run.LineNumber;
    const std::size_t at = line.find('@');
    run.ChunkCallColumns[k] = at == std::string::npos ? 0 : static_cast<std::uint8_t>(at + 1);
    switch (CheckSourceLine(run, line)) {
      case LineVerdict::kKeep:
        AppendLine(run.ExpandBufferA, line, tag);
        break;
      case LineVerdict::kDrop:
        break;
      case LineVerdict::kEndMenuFirst:
        AppendLine(run.ExpandBufferA, "ENDMENU", tag);
        AppendLine(run.ExpandBufferA, line, tag);
        break;
    }
    ++k;
  }
  run.ChunkCount = LineCountOf(run.ExpandBufferA);
}

std::size_t ExpandChunk(CompileRun& run) {
  run.PassDirection = 2;
  run.LastArgumentsPass = 0;
  run.TookEarlierArguments = false;
  for (std::size_t pass = 1;; ++pass) {
    const bool forward = run.PassDirection == 2;
    LineBuffer& to = forward ? run.ExpandBufferB : run.ExpandBufferA;
    const bool more = ExpandPass(run, forward ? run.ExpandBufferA : run.ExpandBufferB, to, pass);
    run.ChunkCount = LineCountOf(to);
    if (!more) {
      if (run.FailedChunkLines != 0) DropFailedLines(run, to);
      return pass;
    }
    run.PassDirection = forward ? 1 : 2;
  }
}

const LineBuffer& ExpansionResult(const CompileRun& run) {
  return run.PassDirection == 1 ? run.ExpandBufferA : run.ExpandBufferB;
}

std::int32_t ChunkLineNumber(const CompileRun& run, std::uint8_t tag) {
  return run.ChunkLineNumbers[tag & kTagChunkLineMask];
}

std::int32_t ChunkCallColumn(const CompileRun& run, std::uint8_t tag) {
  return run.ChunkCallColumns[tag & kTagChunkLineMask];
}

bool ParseMacroArgs(CompileRun& run, std::string_view call_line, std::uint8_t tag) {
  const std::string_view line = call_line.substr(0, kMaxText);
  const std::size_t open = PositionOf("(", line);
  const std::size_t close = PositionOf(")", line);
  if (close == 0) {
    ReportExpansion(
        run, messages::kBadCall, line, tag, ProblemKind::kBadMacroCall,
        "call of macro '" + std::string(CalledName(line)) + "' has a '(' without a ')'");
    return false;
  }
  auto& arguments = run.ArgList;

  // Argument k lies between boundary k and boundary k + 1: the "(", then
  // every comma of the line, then the ")". Arguments past $9 are dropped.
  std::size_t k = 0;
  std::size_t boundary = open;
  auto take_up_to = [&](std::size_t next) {
    if (k < kArgumentCount) {
      const long count = static_cast<long>(next) - static_cast<long>(boundary) - 1;
      arguments[k] =
          MidView(line, static_cast<std::uint16_t>(boundary + 1), static_cast<std::int16_t>(count));
    }
    ++k;
    boundary = next;
  };
  for (std::size_t comma = line.find(','); comma != std::string_view::npos;
       comma = line.find(',', comma + 1)) {
    take_up_to(comma + 1);
  }
  take_up_to(close);
  // Every argument is set: the ones past the last boundary are empty.
  for (; k < kArgumentCount; ++k) arguments[k].clear();
  return true;
}

namespace {

// The substitution below in one walk over `line` (at most 255 characters,
// its first "$" at `first_dollar`) into `text`, when that gives the same
// text; false (and `text` untouched) when it may not. It may when
//  - no "$" of the line stands before another "$", and no argument the line
//    calls for holds a "$": then every "$" of the text, at every step, is
//    one of the line, followed by what followed it in the line, so the
//    parameters are those of the line, in its order, less the ones
//    replaced; the first "$k" of each step is the first "$k" of the line;
//  - the line and those arguments together are at most 255 characters:
//    then no step makes the text longer than that, and nothing is cut.
// Each first "$k" of the line is then replaced by argument k, the rest kept.
bool SubstituteInOneWalk(const CompileRun& run, std::string& text, std::string_view line,
                         std::size_t first_dollar) {
  // Room for the longest text the walk can build before it knows whether
  // the result is taken: the line and every argument once.
  char out[kMaxText + kArgumentCount * kArgumentLength];
  std::size_t length = 0;
  auto put = [&](std::string_view piece) {
    std::memcpy(out + length, piece.data(), piece.size());
    length += piece.size();
  };
  unsigned done = 0;
  std::size_t replaced = 0;
  std::size_t kept = 0;  // line[kept..] is not yet in `out`
  for (std::size_t at = first_dollar; at != std::string_view::npos && at + 1 < line.size();
       at = line.find('$', at + 1)) {
    const char next = line[at + 1];
    if (next == '$') return false;
    if (next < '0' || next > '9') continue;
    const unsigned bit = 1u << (next - '0');
    if ((done & bit) != 0) continue;
    done |= bit;
    const std::string_view argument = run.ArgList[static_cast<std::size_t>(next - '0')].view();
    if (argument.find('$') != std::string_view::npos) return false;
    put(line.substr(kept, at - kept));
    put(argument);
    ++replaced;
    kept = at + 2;
    ++at;  // the digit is no "$"
  }
  put(line.substr(kept));
  // The line and the arguments replaced, together: the result gave up two
  // characters for each of them.
  if (length + 2 * replaced > kMaxText) return false;
  text.assign(out, length);
  return true;
}

}  // namespace

void SubstituteArgsInto(const CompileRun& run, std::string& text, std::string_view body_line) {
  const std::string_view line = body_line.substr(0, kMaxText);
  // Most body lines hold no parameter at all.
  const std::size_t first_dollar = line.find('$');
  if (first_dollar == std::string_view::npos) {
    text.assign(line);
    return;
  }
  if (SubstituteInOneWalk(run, text, line, first_dollar)) return;
  // The rule itself: each "$k" is looked for in the text as the
  // replacements before it left it, so a replacement may make a later
  // parameter.
  text.assign(line);
  for (std::size_t k = 0; k < kArgumentCount; ++k) {
    const char parameter[2] = {'$', static_cast<char>('0' + k)};
    const std::size_t at = text.find(parameter, 0, 2);
    if (at == std::string::npos) continue;
    text.replace(at, 2, run.ArgList[k].view());
    if (text.size() > kMaxText) text.resize(kMaxText);
  }
}

}  // namespace zent
