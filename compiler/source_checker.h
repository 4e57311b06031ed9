// The check that every line of MENUS.ZNT passes as it is read: keywords,
// MENU:/ENDMENU nesting and calls of defined macros. A line that fails is
// reported naming MENUS.ZNT (the number shown is run.LineNumber, which the
// reader has raised for the line). Lines that macros produce are never
// checked here.
#ifndef ZENT_COMPILER_SOURCE_CHECKER_H_
#define ZENT_COMPILER_SOURCE_CHECKER_H_

#include <cstddef>
#include <string_view>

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
std::string_view CalledName(std::string_view line);

// The problem of a call line whose macro is not defined.
Problem UndefinedMacroProblem(std::string_view line);

}  // namespace zent

#endif  // ZENT_COMPILER_SOURCE_CHECKER_H_
