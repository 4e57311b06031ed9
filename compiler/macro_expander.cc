#include "compiler/macro_expander.h"

#include <algorithm>
#include <optional>

#include "common/text_utils.h"
#include "compiler/compile_run.h"
#include "compiler/macro_library.h"
#include "compiler/report_error.h"
#include "compiler/source_checker.h"
#include "compiler/source_reader.h"

namespace zent {

namespace {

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
void RecordChunkOrigins(CompileRun& run, const MacroExpander& expander, std::size_t source_lines) {
  std::array<std::uint32_t, kChunkLines> given{};
  for (std::size_t k = 1; k <= expander.ResultCount(); ++k) {
    ++given[TagAt(expander.Result(), k) & kTagChunkLineMask];
  }
  for (std::size_t i = 0; i < source_lines; ++i) RecordOrigin(run.menus_dat_origins, given[i]);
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

}  // namespace

std::size_t MacroExpander::ReadChunk(SourceReader& menus) {
  ClearLines(buffer_a_);
  failed_chunk_lines_ = 0;
  std::size_t k = 0;
  std::string line;
  while (k < kChunkLines && menus.Next(line, kExpandLineLength)) {
    const auto tag = static_cast<std::uint8_t>(k);
    chunk_line_numbers_[k] = run_.line_number;
    const std::size_t at = line.find('@');
    chunk_call_columns_[k] = at == std::string::npos ? 0 : static_cast<std::uint8_t>(at + 1);
    switch (CheckSourceLine(run_, line)) {
      case LineVerdict::kKeep:
        AppendLine(buffer_a_, line, tag);
        break;
      case LineVerdict::kDrop:
        break;
      case LineVerdict::kEndMenuFirst:
        AppendLine(buffer_a_, "ENDMENU", tag);
        AppendLine(buffer_a_, line, tag);
        break;
    }
    ++k;
  }
  chunk_count_ = LineCountOf(buffer_a_);
  // The lines read, not the lines kept: a chunk whose lines were all
  // reported and dropped is not the end of the file.
  return k;
}

void MacroExpander::SetChunk(const std::vector<std::string_view>& lines) {
  ClearLines(buffer_a_);
  failed_chunk_lines_ = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    AppendLine(buffer_a_, lines[k], static_cast<std::uint8_t>(k));
  }
  chunk_count_ = lines.size();
}

std::size_t MacroExpander::ExpandChunk() {
  direction_ = PassDirection::kForward;
  for (std::size_t pass = 1;; ++pass) {
    const bool forward = direction_ == PassDirection::kForward;
    LineBuffer& to = forward ? buffer_b_ : buffer_a_;
    const bool more = ExpandPass(forward ? buffer_a_ : buffer_b_, to, pass);
    chunk_count_ = LineCountOf(to);
    if (!more) {
      if (failed_chunk_lines_ != 0) DropFailedLines(to);
      return pass;
    }
    direction_ = forward ? PassDirection::kBackward : PassDirection::kForward;
  }
}

// Reports a failure in the expansion of chunk line `tag` of the chunk, named
// at the call of the MENUS.ZNT line that the line came from; when the run
// goes on, that line gives nothing.
void MacroExpander::ReportExpansion(std::string_view message, std::string_view line,
                                    std::uint8_t tag, ProblemKind kind, std::string plain) {
  ReportError(run_, SourceFile::kMenus, {message}, line,
              {kind, std::max<std::int32_t>(1, ChunkCallColumn(tag)), std::move(plain),
               ChunkLineNumber(tag)});
  failed_chunk_lines_ |= 1u << (tag & kTagChunkLineMask);
}

// One pass over the first chunk_count_ lines of `from` into `to`, the
// `pass`-th of the chunk. Returns true when a macro body produced a call.
bool MacroExpander::ExpandPass(const LineBuffer& from, LineBuffer& to, std::size_t pass) {
  ClearLines(to);
  bool produced_call = false;
  const std::size_t count = std::min(chunk_count_, LineCountOf(from));
  for (std::size_t k = 1; k <= count; ++k) {
    const std::uint8_t tag = TagAt(from, k);
    if (Failed(tag)) continue;
    const std::string_view line = LineAt(from, k);
    const std::uint8_t chunk_line = tag & kTagChunkLineMask;
    const std::size_t first_at = line.find('@');
    if (first_at == std::string_view::npos) {
      // A line a body made stays one in the passes after: without an "@" it
      // can call nothing, and its errors belong to the call.
      AppendLine(to, line, tag);
      continue;
    }
    const std::size_t doubled = line.find("@@", first_at);
    if (doubled != std::string_view::npos) {
      AppendUndoubled(to, line, doubled, chunk_line);
      continue;
    }
    if (ExpandCall(line, tag, to, pass)) produced_call = true;
  }
  return produced_call;
}

// The call `line` of chunk line `tag` into `to`. Returns true when the body
// it gave holds a call.
bool MacroExpander::ExpandCall(std::string_view line, std::uint8_t tag, LineBuffer& to,
                               std::size_t pass) {
  const std::uint8_t chunk_line = tag & kTagChunkLineMask;
  // The arguments of a call are taken before its name is looked up, so a
  // call of a name that is not found still sets them (or is a bad call).
  if (line.find('(') != std::string_view::npos && !ParseArguments(line, tag)) return false;
  const std::size_t macro = FindCalledMacro(run_, line, kMacroNameLength);
  if (macro == 0) {
    // Only lines from MENUS.ZNT reach the checker; a call that a body made
    // up is the one place where a misspelt name could vanish unnoticed.
    if ((tag & kTagFromBody) != 0) {
      ReportExpansion(messages::kUndefinedMacro, line, tag, ProblemKind::kUndefinedMacro,
                      UndefinedMacroProblem(line).plain);
      return false;
    }
    AppendLine(to, line, chunk_line);
    return false;
  }
  const MacroBody body = BodyOf(run_.macros, macro);
  if (pass > kMaxExpansionPasses) {
    ReportExpansion(messages::kExpansionTooDeep, line, tag, ProblemKind::kMacroRecursion,
                    "calls of macro '" + std::string(CalledName(line)) + "' nest more than " +
                        std::to_string(kMaxExpansionPasses) + " deep");
    return false;
  }
  if (LineCountOf(to) + body.count > kMaxChunkLines) {
    ReportExpansion(messages::kExpansionTooLarge, line, tag, ProblemKind::kExpansionTooLarge,
                    "expansion of macro '" + std::string(CalledName(line)) + "' grows past " +
                        std::to_string(kMaxChunkLines) + " lines");
    return false;
  }
  bool produced_call = false;
  for (std::size_t i = 0; i < body.count; ++i) {
    SubstituteInto(substituted_, body.first[i].view());
    AppendLine(to, substituted_, chunk_line | kTagFromBody);
    if (!produced_call && IsMacroCall(LineAt(to, LineCountOf(to)))) produced_call = true;
  }
  return produced_call;
}

// Removes from `buffer` the lines of the chunk lines whose expansion failed
// (some may have been given before the failure).
void MacroExpander::DropFailedLines(LineBuffer& buffer) {
  LineBuffer kept;
  for (std::size_t k = 1; k <= LineCountOf(buffer); ++k) {
    if (!Failed(TagAt(buffer, k))) AppendLine(kept, LineAt(buffer, k), TagAt(buffer, k));
  }
  buffer = std::move(kept);
  chunk_count_ = LineCountOf(buffer);
}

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
  run.in_menu = false;
  MacroExpander expander(run);
  while (const std::size_t source_lines = expander.ReadChunk(menus)) {
    output.ChunkRead(run, expander);
    expander.ExpandChunk();
    output.ChunkExpanded(run, expander, source_lines);
  }
}

namespace {

// MENUS.DAT, with the origin of every line.
class MenusDatWriter final : public ExpansionOutput {
 public:
  explicit MenusDatWriter(OutputFile& dat) : dat_(dat) {}
  void ChunkExpanded(CompileRun& run, const MacroExpander& expander,
                     std::size_t source_lines) override {
    for (std::size_t k = 1; k <= expander.ResultCount(); ++k) {
      dat_.WriteLine(LineAt(expander.Result(), k));
    }
    RecordChunkOrigins(run, expander, source_lines);
  }

 private:
  OutputFile& dat_;
};

}  // namespace

void WriteMenusDat(CompileRun& run) {
  run.files.console.WriteLine("Creating MENUS.DAT");
  // MENUS.ZNT is opened first: a missing one fails before MENUS.DAT is made.
  SourceReader menus(run, SourceFile::kMenus);
  OutputFile dat(run.files, "MENUS.DAT", OutputFile::Mode::kTruncate);
  MenusDatWriter writer(dat);
  run.menus_dat_origins.clear();
  ExpandSource(run, menus, writer);
  menus.Close();
  dat.Close();
}

bool MacroExpander::ParseArguments(std::string_view call_line, std::uint8_t tag) {
  const std::string_view line = call_line.substr(0, kMaxText);
  const std::size_t open = PositionOf("(", line);
  const std::size_t close = PositionOf(")", line);
  if (close == 0) {
    ReportExpansion(
        messages::kBadCall, line, tag, ProblemKind::kBadMacroCall,
        "call of macro '" + std::string(CalledName(line)) + "' has a '(' without a ')'");
    return false;
  }
  auto& arguments = arguments_;

  // Argument k lies between boundary k and boundary k + 1: the "(", then
  // every comma of the line, then the ")". Arguments past $9 are dropped.
  std::size_t k = 0;
  std::size_t boundary = open;
  auto take_up_to = [&](std::size_t next) {
    if (k < kArgumentCount) {
      const long count = static_cast<long>(next) - static_cast<long>(boundary) - 1;
      arguments[k] =
          MidText(line, static_cast<std::uint16_t>(boundary + 1), static_cast<std::int16_t>(count));
    }
    ++k;
    boundary = next;
  };
  for (std::size_t comma = line.find(','); comma != std::string_view::npos;
       comma = line.find(',', comma + 1)) {
    take_up_to(comma + 1);
  }
  take_up_to(close);
  arguments_given_ = std::min(k, kArgumentCount);
  // Every argument is set: the ones past the last boundary are empty.
  for (; k < kArgumentCount; ++k) arguments[k].clear();
  return true;
}

void MacroExpander::SubstituteInto(std::string& text, std::string_view body_line) const {
  const std::string_view line = body_line.substr(0, kMaxText);
  // Each "$k" is looked for in the text as the replacements before it left
  // it, so a replacement may make a later parameter.
  text.assign(line);
  for (std::size_t k = 0; k < kArgumentCount; ++k) {
    const char parameter[2] = {'$', static_cast<char>('0' + k)};
    const std::size_t at = text.find(parameter, 0, 2);
    if (at == std::string::npos) continue;
    text.replace(at, 2, arguments_[k].view());
    if (text.size() > kMaxText) text.resize(kMaxText);
  }
}

}  // namespace zent
