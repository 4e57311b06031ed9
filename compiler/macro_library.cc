#include "compiler/macro_library.h"

#include <optional>
#include <string>

#include "common/text_utils.h"
#include "compiler/compile_run.h"
#include "compiler/report_error.h"
#include "compiler/source_reader.h"

namespace zent {

namespace {

// The name of the macro a header line defines: the text after its first ":"
// (the whole line when it has none), cut to 10 characters, upper-cased. The
// word before the ":" is not checked.
std::string HeaderName(std::string_view header) {
  const std::size_t colon = PositionOf(":", header);
  return CleanText(CutText(TextFrom(header, static_cast<std::int16_t>(colon + 1)), 10), kToUpper);
}

void StartMacro(CompileRun& run, std::string_view header) {
  MacroEntry entry;
  entry.name = HeaderName(header);
  entry.first_line = static_cast<std::uint32_t>(run.macros.macro_lines.size() + 1);
  entry.header_line = run.line_number;
  run.macros.open_macro = entry;
}

void CloseMacro(MacroLibrary& library) {
  AddMacro(library, *library.open_macro);
  library.open_macro.reset();
}

}  // namespace

void AddMacro(MacroLibrary& library, const MacroEntry& entry) {
  library.macro_table.push_back(entry);
  library.name_index.insert_or_assign(entry.name.str(), library.macro_table.size());
}

void ReadMacroLine(CompileRun& run, std::string_view line) {
  MacroLibrary& library = run.macros;
  if (!library.open_macro) {
    // Between macros only a ";" in the first column makes a comment: an
    // indented one is a header like any other non-blank line.
    if (line.starts_with(';')) return;
    if (IsBlankText(line)) return;
    StartMacro(run, line);
    return;
  }
  if (StartsWithKeyword(line, "MACRO:")) {
    // The macro so far is kept and the header starts the next one, so that
    // a run that goes on after the report has both.
    const std::string unended = library.open_macro->name.str();
    const std::int32_t begun = library.open_macro->header_line;
    CloseMacro(library);
    StartMacro(run, line);
    ReportError(run, SourceFile::kMacros, {messages::kNestedMacro}, std::nullopt,
                {ProblemKind::kMacroInMacro, 1,
                 "MACRO: line inside macro '" + unended + "' (begun at line " +
                     std::to_string(begun) + "), which has no ENDMAC before it",
                 0});
    return;
  }
  if (IsWordIgnoringBlanksAndCase(line, "ENDMAC")) {
    CloseMacro(library);
    return;
  }
  library.macro_lines.emplace_back(line);
  ++library.open_macro->line_count;
}

void EndMacroLibrary(CompileRun& run) {
  MacroLibrary& library = run.macros;
  if (!library.open_macro) return;
  const std::string unended = library.open_macro->name.str();
  const std::int32_t begun = library.open_macro->header_line;
  CloseMacro(library);
  ReportError(run, SourceFile::kMacros, {messages::kMacroNotEnded}, std::nullopt,
              {ProblemKind::kMacroNotEnded, 1,
               "macro '" + unended + "' begun at line " + std::to_string(begun) +
                   " is not ended with ENDMAC",
               0});
}

void ReadMacroLibrary(CompileRun& run) {
  SourceReader reader(run, SourceFile::kMacros);
  run.macros.open_macro.reset();
  std::string line;
  while (reader.Next(line, kMacroLineLength)) ReadMacroLine(run, line);
  EndMacroLibrary(run);
  reader.Close();
}

std::size_t FindMacro(const MacroLibrary& library, std::string_view name) {
  const auto found = library.name_index.find(name);
  return found == library.name_index.end() ? 0 : found->second;
}

MacroBody BodyOf(const MacroLibrary& library, std::size_t k) {
  const MacroEntry& entry = library.macro_table[k - 1];
  return {library.macro_lines.data() + (entry.first_line - 1), entry.line_count};
}

}  // namespace zent
