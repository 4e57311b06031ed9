// Phase 2 of the compiler: the macros of MACROS.ZNT, stored once and found by
// name. The tables grow as the file needs; nothing wraps around at a count.
#ifndef ZENT_COMPILER_MACRO_LIBRARY_H_
#define ZENT_COMPILER_MACRO_LIBRARY_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/short_string.h"

namespace zent {

struct MacroEntry {
  ShortString<10> Name;       // upper-cased; blanks are part of it
  std::uint32_t FirstLine = 0;  // 1-based index into MacroLines
  std::uint32_t LineCount = 0;
};

// Entry k (1-based) is MacroTable[k - 1]; MacroCount is MacroTable.size().
extern std::vector<MacroEntry> MacroTable;
// Line k (1-based) is MacroLines[k - 1]; stored exactly as read.
extern std::vector<ShortString<90>> MacroLines;

// Empties both tables (the state before MACROS.ZNT is read).
void ClearMacroLibrary();

// Reads MACROS.ZNT from the current directory.
void ReadMacroLibrary();

// The number (1-based) of the latest macro named exactly `name`; 0 when none.
std::size_t FindMacro(std::string_view name);

// The body lines of entry `k` (1-based, not 0).
struct MacroBody {
  const ShortString<90>* first;
  std::size_t count;
};
MacroBody BodyOf(std::size_t k);

}  // namespace zent

#endif  // ZENT_COMPILER_MACRO_LIBRARY_H_
