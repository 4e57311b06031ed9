// The check that every line of MENUS.ZNT passes as it is read: keywords,
// MENU:/ENDMENU nesting and calls of defined macros. It accepts the line by
// returning; anything else ends the run with a report naming MENUS.ZNT (the
// number shown is LineNumber, which the reader has raised for the line).
// Lines that macros produce are never checked here.
#ifndef ZENT_COMPILER_SOURCE_CHECKER_H_
#define ZENT_COMPILER_SOURCE_CHECKER_H_

#include <string>
#include <string_view>

namespace zent {

// True between a MENU: line and its ENDMENU line. The reader of MENUS.ZNT
// sets it to false when it opens the file; only CheckSourceLine changes it
// after that.
extern bool InMenu;

void CheckSourceLine(std::string_view line);

// True when `line` is a macro call: it holds "@" and no "@@".
bool IsMacroCall(std::string_view line);

// The macro name of a call line: the text between the first "@" and the
// first ":", upper-cased (empty when the ":" is missing or stands before the
// "@"). Not cut.
std::string MacroCallName(std::string_view line);

// The macro number (as FindMacro gives it) of the name MacroCallName(line)
// gives, cut to `cut` characters first: FindMacro(CutText(MacroCallName(line),
// cut)), without building a text. `cut` is at most 255.
std::size_t FindCalledMacro(std::string_view line, std::size_t cut);

}  // namespace zent

#endif  // ZENT_COMPILER_SOURCE_CHECKER_H_
