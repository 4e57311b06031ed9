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
  entry.Name = HeaderName(header);
  entry.FirstLine = static_cast<std::uint32_t>(run.Macros.MacroLines.size() + 1);
  entry.HeaderLine = run.LineNumber;
  run.Macros.OpenMacro = entry;
}

void CloseMacro(MacroLibrary& library) {
  AddMacro(library, *library.OpenMacro);
  library.OpenMacro.reset();
}

}  // namespace

void AddMacro(MacroLibrary& library, const MacroEntry& entry) {
  library.MacroTable.push_back(entry);
  library.NameIndex.insert_or_assign(entry.Name.str(), library.MacroTable.size());
}

void ReadMacroLine(CompileRun& run, std::string_view line) {
  MacroLibrary& library = run.Macros;
  if (!library.OpenMacro) {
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
    const std::string unended = library.OpenMacro->Name.str();
    CloseMacro(library);
    StartMacro(run, line);
    ReportError(run, SourceFile::kMacros, {messages::kNestedMacro}, std::nullopt,
                {ProblemKind::kMacroInMacro, 1,
                 "MACRO: line inside macro '" + unended + "', which has no ENDMAC before it", 0});
    return;
  }
  if (IsWordIgnoringBlanksAndCase(line, "ENDMAC")) {
    CloseMacro(library);
    return;
  }
  library.MacroLines.emplace_back(line);
  ++library.OpenMacro->LineCount;
}

void EndMacroLibrary(CompileRun& run) {
  MacroLibrary& library = run.Macros;
  if (!library.OpenMacro) return;
  const std::string unended = library.OpenMacro->Name.str();
  CloseMacro(library);
  ReportError(
      run, SourceFile::kMacros, {messages::kMacroNotEnded}, std::nullopt,
      {ProblemKind::kMacroNotEnded, 1, "macro '" + unended + "' is not ended with ENDMAC", 0});
}

void ReadMacroLibrary(CompileRun& run) {
  SourceReader reader(run, SourceFile::kMacros);
  run.Macros.OpenMacro.reset();
  std::string line;
  while (reader.Next(line, kMacroLineLength)) ReadMacroLine(run, line);
  EndMacroLibrary(run);
  reader.Close();
}

std::size_t FindMacro(const MacroLibrary& library, std::string_view name) {
  const auto found = library.NameIndex.find(name);
  return found == library.NameIndex.end() ? 0 : found->second;
}

MacroBody BodyOf(const MacroLibrary& library, std::size_t k) {
  const MacroEntry& entry = library.MacroTable[k - 1];
  return {library.MacroLines.data() + (entry.FirstLine - 1), entry.LineCount};
}

}  // namespace zent
