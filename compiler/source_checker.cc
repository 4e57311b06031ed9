/*
 * Decides for one line of the menu source whether it is kept, dropped or starts a new menu after
 * an unended one. CheckSourceLine tests in a fixed order and the first match decides: comments and
 * blank lines, keywords at the start of the line, macro calls, then keywords anywhere. Menu
 * nesting is carried from line to line in run.in_menu and run.menu_begun, so lines must come in
 * file order. Failures are handed to the run's sink, and the verdict that follows matters only
 * when the sink returns.
 */
#include "compiler/source_checker.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/short_string.h"
#include "common/text_utils.h"
#include "compiler/compile_run.h"
#include "compiler/defaults.h"
#include "compiler/line_keywords.h"
#include "compiler/macro_library.h"
#include "compiler/report_error.h"

namespace zent {

bool IsMacroCall(std::string_view line) {
  // One scan: an "@@" can only start at or after the first "@".
  const std::size_t at = line.find('@');
  return at != std::string_view::npos && line.find("@@", at) == std::string_view::npos;
}

std::size_t FindCalledMacro(const CompileRun& run, std::string_view line, std::size_t cut) {
  // Upper-casing changes no length, so cutting before it keeps the same
  // characters.
  std::string name(CalledName(line).substr(0, cut));
  for (char& c : name) c = UpperAscii(c);
  return FindMacro(run.macros, name);
}

namespace {

// The column of a line's first non-blank character.
std::int32_t FirstWordColumn(std::string_view line) {
  // Only blanks are skipped, so a leading tab counts as the first word; a line of blanks alone
  // gives 1.
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? 1 : static_cast<std::int32_t>(first + 1);
}

}  // namespace

LineVerdict CheckSourceLine(CompileRun& run, std::string_view line) {
  if (FirstNonBlankIs(line, ';')) return LineVerdict::kKeep;
  if (IsBlankText(line)) return LineVerdict::kKeep;

  // Keywords that count only at the very start of the line.
  if (StartsWithKeyword(line, "TEXT=") || StartsWithKeyword(line, "DATA=")) {
    return LineVerdict::kKeep;
  }
  if (StartsWithKeyword(line, "MENU:")) {
    if (run.in_menu) {
      ReportError(run, SourceFile::kMenus, {messages::kNestedMenu}, std::nullopt,
                  {ProblemKind::kMenuInMenu, FirstWordColumn(line),
                   "MENU: line inside the menu begun at line " + std::to_string(run.menu_begun) +
                       ": the ENDMENU before it is missing",
                   0});
      // in_menu stays true because the new menu is open from here, and the next ENDMENU closes it.
      run.menu_begun = run.line_number;
      return LineVerdict::kEndMenuFirst;
    }
    run.in_menu = true;
    run.menu_begun = run.line_number;
    return LineVerdict::kKeep;
  }
  if (StartsWithKeyword(line, "ENDMENU")) {
    if (!run.in_menu) {
      ReportError(run, SourceFile::kMenus, {messages::kStrayEnd}, std::nullopt,
                  {ProblemKind::kEndWithoutMenu, FirstWordColumn(line),
                   "ENDMENU without a MENU: line before it", 0});
      return LineVerdict::kDrop;
    }
    run.in_menu = false;
    return LineVerdict::kKeep;
  }

  if (IsMacroCall(line)) {
    // 0 means no such macro. A call without ":" has an empty name, so "@HDR" fails even when HDR
    // is defined, unless a macro with an empty name exists.
    if (FindCalledMacro(run, line, kMaxText) == 0) {
      ReportError(run, SourceFile::kMenus, {messages::kUndefinedMacro}, line,
                  UndefinedMacroProblem(line));
      return LineVerdict::kDrop;
    }
    return LineVerdict::kKeep;
  }

  // Keywords anywhere in the line; the first found decides.
  const unsigned keywords = KeywordsIn(line);
  // These settle the line before A= is looked at, so "TYPE=1 A=bad" is kept with its flag sets
  // unchecked.
  if (keywords &
      (kKeywordType | kKeywordSec | kKeywordHif | kKeywordHib | kKeywordFg | kKeywordBg)) {
    return LineVerdict::kKeep;
  }
  // "A=" also matches inside a word: an indented "  DATA=x" is parsed as flag sets and reported
  // for set A.
  if (keywords & kKeywordA) {
    return ParseFlagSets(run, line, SourceFile::kMenus) ? LineVerdict::kKeep : LineVerdict::kDrop;
  }
  if (keywords & kKeywordKey) return LineVerdict::kKeep;
  Problem problem = NoKeywordProblem(SourceFile::kMenus);
  if (const std::size_t doubled = line.find("@@"); doubled != std::string_view::npos) {
    problem.column = static_cast<std::int32_t>(doubled + 1);
    problem.plain += ": '@@' keeps it from being a macro call and stands for one '@'";
  }
  ReportError(run, SourceFile::kMenus, {messages::kNoKeyword1, messages::kNoKeyword2}, line,
              std::move(problem));
  return LineVerdict::kDrop;
}

// The line must hold an "@", as IsMacroCall ensures for the caller above; "x:@HDR" gives column 3
// and an empty name.
Problem UndefinedMacroProblem(std::string_view line) {
  return {ProblemKind::kUndefinedMacro, static_cast<std::int32_t>(line.find('@') + 1),
          "undefined macro '" + CleanText(CalledName(line), kToUpper) + "'", 0};
}

}  // namespace zent
