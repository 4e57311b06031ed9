#include "compiler/macro_library.h"

#include <optional>
#include <string>
#include <unordered_map>

#include "common/files.h"
#include "common/host.h"
#include "common/text_utils.h"
#include "compiler/report_error.h"
#include "compiler/source_encoding.h"

namespace zent {

std::vector<MacroEntry> MacroTable;
std::vector<ShortString<90>> MacroLines;

namespace {

// Name -> number of its latest entry, for the first `indexed_count` entries
// of MacroTable; brought up to date before each lookup, as entries are only
// appended.
struct NameHash {
  using is_transparent = void;
  // FNV-1a: names are at most 10 bytes, for which the general string hash
  // costs several times as much.
  std::size_t operator()(std::string_view name) const {
    std::uint64_t hash = 14695981039346656037u;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    return static_cast<std::size_t>(hash);
  }
};
std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> name_index;
std::size_t indexed_count = 0;

void IndexNewEntries() {
  if (indexed_count > MacroTable.size()) {
    name_index.clear();
    indexed_count = 0;
  }
  for (; indexed_count < MacroTable.size(); ++indexed_count) {
    name_index[MacroTable[indexed_count].Name.str()] = indexed_count + 1;
  }
}

// The name of the macro a header line defines: the text after its first ":"
// (the whole line when it has none), cut to 10 characters, upper-cased. The
// word before the ":" is not checked.
std::string HeaderName(std::string_view header) {
  const std::size_t colon = PositionOf(":", header);
  return CleanText(CutText(TextFrom(header, static_cast<std::int16_t>(colon + 1)), 10), kToUpper);
}

// The macro whose body is being read, if any.
std::optional<MacroEntry> open_macro;

void StartMacro(std::string_view header) {
  MacroEntry entry;
  entry.Name = HeaderName(header);
  entry.FirstLine = static_cast<std::uint32_t>(MacroLines.size() + 1);
  open_macro = entry;
}

void CloseMacro() {
  MacroTable.push_back(*open_macro);
  open_macro.reset();
}

}  // namespace

void ClearMacroLibrary() {
  MacroTable.clear();
  MacroLines.clear();
  name_index.clear();
  indexed_count = 0;
  open_macro.reset();
}

void ReadMacroLine(std::string_view line) {
  if (!open_macro) {
    // Between macros only a ";" in the first column makes a comment: an
    // indented one is a header like any other non-blank line.
    if (line.starts_with(';')) return;
    if (IsBlankText(line)) return;
    StartMacro(line);
    return;
  }
  if (StartsWithKeyword(line, "MACRO:")) {
    // The macro so far is kept and the header starts the next one, so that
    // a reader that goes on after the report has both.
    CloseMacro();
    StartMacro(line);
    ReportError(SourceFile::kMacros, {messages::kNestedMacro}, std::nullopt);
  }
  if (IsWordIgnoringBlanksAndCase(line, "ENDMAC")) {
    CloseMacro();
    return;
  }
  MacroLines.emplace_back(line);
  ++open_macro->LineCount;
}

void EndMacroLibrary() {
  if (!open_macro) return;
  CloseMacro();
  ReportError(SourceFile::kMacros, {messages::kMacroNotEnded}, std::nullopt);
}

void ReadMacroLibrary(FileSession& files) {
  TheConsole().WriteLine("Reading  MACROS.ZNT");
  TextReader reader(files, "MACROS.ZNT");
  ReadInSourceEncoding(reader, SourceFile::kMacros);
  LineNumber = 0;
  open_macro.reset();
  while (!reader.AtEnd()) {
    const std::string line = reader.ReadLine(kMacroLineLength);
    ++LineNumber;
    ReadMacroLine(line);
  }
  EndMacroLibrary();
  reader.Close();
}

std::size_t FindMacro(std::string_view name) {
  IndexNewEntries();
  const auto found = name_index.find(name);
  return found == name_index.end() ? 0 : found->second;
}

MacroBody BodyOf(std::size_t k) {
  const MacroEntry& entry = MacroTable[k - 1];
  return {MacroLines.data() + (entry.FirstLine - 1), entry.LineCount};
}

}  // namespace zent
