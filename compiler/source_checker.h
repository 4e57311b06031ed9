// The check that every line of MENUS.ZNT passes as it is read: keywords,
// MENU:/ENDMENU nesting and calls of defined macros. A line that fails is
// reported naming MENUS.ZNT (the number shown is run.line_number, which the
// reader has raised for the line). Lines that macros produce are never
// checked here.
#ifndef ZENT_COMPILER_SOURCE_CHECKER_H_
#define ZENT_COMPILER_SOURCE_CHECKER_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/short_string.h"
#include "common/text_utils.h"
#include "compiler/report_error.h"

namespace zent {

struct CompileRun;

// What becomes of a line once it is checked, when the run goes on after a
// report.
enum class LineVerdict {
  kKeep,
  // Reported: the line counts as not written.
  kDrop,
  // A MENU: line inside a menu (reported): the menu before it is taken as
  // ended, and the line starts its own.
  kEndMenuFirst,
};

LineVerdict CheckSourceLine(CompileRun& run, std::string_view line);

// True when `line` is a macro call: it holds "@" and no "@@".
bool IsMacroCall(std::string_view line);

// The macro number (as FindMacro gives it) of the name of a call line: the
// text between the line's first "@" and its first ":" (none when the ":" is
// missing or stands before the "@"), cut to `cut` characters (at most 255),
// upper-cased.
std::size_t FindCalledMacro(const CompileRun& run, std::string_view line, std::size_t cut);

// The called name as FindCalledMacro takes it, cut to 255 characters.
// Defined here: every call line of the expansion asks for it.
inline std::string_view CalledName(std::string_view line) {
  // MidText from after the first "@" for (first ":" - first "@" - 1)
  // characters, the count taken as a 16-bit number, empty when the count is
  // not positive.
  const auto at = static_cast<std::int32_t>(PositionOf("@", line));
  const auto colon = static_cast<std::int32_t>(PositionOf(":", line));
  const auto count = static_cast<std::int16_t>(colon - at - 1);
  std::string_view name;
  std::size_t start = static_cast<std::uint16_t>(at + 1);
  if (start == 0) start = 1;
  if (count > 0 && start <= line.size()) {
    name = line.substr(start - 1, static_cast<std::size_t>(count));
  }
  return name.substr(0, std::min(kMaxText, name.size()));
}

// The problem of a call line whose macro is not defined.
Problem UndefinedMacroProblem(std::string_view line);

}  // namespace zent

#endif  // ZENT_COMPILER_SOURCE_CHECKER_H_
