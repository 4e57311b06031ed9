#include "compiler/macro_library.h"

#include <optional>
#include <string>
#include <unordered_map>

#include "common/files.h"
#include "common/host.h"
#include "common/text_utils.h"
#include "compiler/report_error.h"

namespace zent {

std::vector<MacroEntry> MacroTable;
std::vector<ShortString<90>> MacroLines;

namespace {

constexpr std::size_t kLineLength = 90;

// Name -> number of its latest entry, for the first `indexed_count` entries
// of MacroTable; brought up to date before each lookup, as entries are only
// appended.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const {
    return std::hash<std::string_view>{}(name);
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

// Reads body lines up to the closing ENDMAC (which is not stored) and appends
// them to MacroLines; returns their number.
std::uint32_t ReadBody(TextReader& reader) {
  std::uint32_t count = 0;
  for (;;) {
    if (reader.AtEnd()) {
      ReportError(SourceFile::kMacros, {messages::kMacroNotEnded}, std::nullopt);
    }
    std::string line = reader.ReadLine(kLineLength);
    ++LineNumber;
    if (StartsWithKeyword(line, "MACRO:")) {
      ReportError(SourceFile::kMacros, {messages::kNestedMacro}, std::nullopt);
    }
    if (IsWordIgnoringBlanksAndCase(line, "ENDMAC")) return count;
    MacroLines.emplace_back(line);
    ++count;
  }
}

}  // namespace

void ClearMacroLibrary() {
  MacroTable.clear();
  MacroLines.clear();
  name_index.clear();
  indexed_count = 0;
}

void ReadMacroLibrary() {
  TheConsole().WriteLine("Reading  MACROS.ZNT");
  TextReader reader("MACROS.ZNT");
  LineNumber = 0;
  while (!reader.AtEnd()) {
    const std::string line = reader.ReadLine(kLineLength);
    ++LineNumber;
    // Between macros only a ";" in the first column makes a comment: an
    // indented one is a header like any other non-blank line.
    if (line.starts_with(';')) continue;
    if (IsBlankText(line)) continue;
    MacroEntry entry;
    entry.Name = HeaderName(line);
    entry.FirstLine = static_cast<std::uint32_t>(MacroLines.size() + 1);
    entry.LineCount = ReadBody(reader);
    MacroTable.push_back(entry);
  }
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
