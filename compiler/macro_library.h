// Phase 2 of the compiler: the macros of MACROS.ZNT, stored once and found by
// name. A macro is a header line naming it (conventionally "MACRO:NAME"),
// its body lines, and a closing ENDMAC line. The tables grow as the file
// needs; nothing wraps around at a count. Entries are only ever appended: a
// second definition of a name adds an entry that shadows the
// earlier one, and FindMacro answers with the latest.
#ifndef ZENT_COMPILER_MACRO_LIBRARY_H_
#define ZENT_COMPILER_MACRO_LIBRARY_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/short_string.h"
#include "common/text_hash.h"

namespace zent {

struct CompileRun;

// The longest name a macro has, and a call finds: longer ones are cut.
inline constexpr std::size_t kMacroNameLength = 10;

struct MacroEntry {
  ShortString<kMacroNameLength> name;  // upper-cased; blanks are part of it
  std::uint32_t first_line = 0;        // 1-based index into macro_lines
  std::uint32_t line_count = 0;
  std::int32_t header_line = 0;  // the MACROS.ZNT line of its header
};

struct MacroLibrary {
  // Entry k (1-based) is macro_table[k - 1]. Entries are added only by
  // AddMacro, which keeps name_index.
  std::vector<MacroEntry> macro_table;
  // Line k (1-based) is macro_lines[k - 1]; stored exactly as read.
  std::vector<ShortString<90>> macro_lines;
  // Name -> number of its latest entry.
  std::unordered_map<std::string, std::size_t, TextHasher, std::equal_to<>> name_index;
  // The macro whose body is being read, if any.
  std::optional<MacroEntry> open_macro;
};

// Appends `entry` (its body already in macro_lines) as the latest of its name.
void AddMacro(MacroLibrary& library, const MacroEntry& entry);

// Reads MACROS.ZNT from the current directory (lines of kMacroLineLength
// characters at most, read as every source is: source_reader.h) into
// run.macros through ReadMacroLine and EndMacroLibrary.
void ReadMacroLibrary(CompileRun& run);

inline constexpr std::size_t kMacroLineLength = 90;

// One line of MACROS.ZNT: a comment or blank line between macros, a header,
// a body line or the closing ENDMAC. A header line inside a body is reported
// (naming MACROS.ZNT); the macro read so far is stored and that header
// starts the next one.
void ReadMacroLine(CompileRun& run, std::string_view line);

// The end of MACROS.ZNT: a file that ends inside a body is reported, the
// macro read so far being stored.
void EndMacroLibrary(CompileRun& run);

// The number (1-based) of the latest macro named exactly `name` (whole text,
// letter case and blanks significant); 0 when none. Callers upper-case the
// name; a name of more than 10 characters never matches.
std::size_t FindMacro(const MacroLibrary& library, std::string_view name);

// The body lines of entry `k` (1-based, not 0).
struct MacroBody {
  const ShortString<90>* first;
  std::size_t count;
};
MacroBody BodyOf(const MacroLibrary& library, std::size_t k);

}  // namespace zent

#endif  // ZENT_COMPILER_MACRO_LIBRARY_H_
