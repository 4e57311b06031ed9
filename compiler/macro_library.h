// Phase 2 of the compiler: the macros of MACROS.ZNT, stored once and found by
// name. A macro is a header line naming it (conventionally "MACRO:NAME"),
// its body lines, and a closing ENDMAC line. The tables grow as the file
// needs; nothing wraps around at a count. Entries are only ever appended (or
// all cleared): a second definition of a name adds an entry that shadows the
// earlier one, and FindMacro answers with the latest.
#ifndef ZENT_COMPILER_MACRO_LIBRARY_H_
#define ZENT_COMPILER_MACRO_LIBRARY_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/file_session.h"
#include "common/short_string.h"

namespace zent {

struct MacroEntry {
  ShortString<10> Name;         // upper-cased; blanks are part of it
  std::uint32_t FirstLine = 0;  // 1-based index into MacroLines
  std::uint32_t LineCount = 0;
};

// Entry k (1-based) is MacroTable[k - 1]; MacroCount is MacroTable.size().
// Change it only by appending or through ClearMacroLibrary.
extern std::vector<MacroEntry> MacroTable;
// Line k (1-based) is MacroLines[k - 1]; stored exactly as read.
extern std::vector<ShortString<90>> MacroLines;

// Empties both tables (the state before MACROS.ZNT is read).
void ClearMacroLibrary();

// Reads MACROS.ZNT from the current directory (lines of kMacroLineLength
// characters at most, counted in LineNumber) through ReadMacroLine and
// EndMacroLibrary.
void ReadMacroLibrary(FileSession& files);

inline constexpr std::size_t kMacroLineLength = 90;

// One line of MACROS.ZNT: a comment or blank line between macros, a header,
// a body line or the closing ENDMAC. A header line inside a body is reported
// (naming MACROS.ZNT); the macro read so far is stored and that header
// starts the next one.
void ReadMacroLine(std::string_view line);

// The end of MACROS.ZNT: a file that ends inside a body is reported, the
// macro read so far being stored.
void EndMacroLibrary();

// The number (1-based) of the latest macro named exactly `name` (whole text,
// letter case and blanks significant); 0 when none. Callers upper-case the
// name; a name of more than 10 characters never matches.
std::size_t FindMacro(std::string_view name);

// The body lines of entry `k` (1-based, not 0).
struct MacroBody {
  const ShortString<90>* first;
  std::size_t count;
};
MacroBody BodyOf(std::size_t k);

}  // namespace zent

#endif  // ZENT_COMPILER_MACRO_LIBRARY_H_
