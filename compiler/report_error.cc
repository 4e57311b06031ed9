/*
 * Turns a problem found in one of the three board source files into a report. ReportError joins
 * the run's current line number with the message, the offending line and the problem, and hands
 * the result to the run's sink. With ShowAndEndSink that means ShowSourceError writes it on the
 * console and the program ends; another sink may return, and the caller then carries on. The name
 * functions give the fixed spellings of files and problem kinds.
 */
#include "compiler/report_error.h"

#include <string>

#include "common/failure.h"
#include "common/text_utils.h"
#include "compiler/compile_run.h"

namespace zent {

std::string_view SourceFileName(SourceFile file) {
  switch (file) {
    case SourceFile::kDefaults:
      return "DEFAULTS.ZNT";
    case SourceFile::kMacros:
      return "MACROS.ZNT";
    case SourceFile::kMenus:
      // Leaves the switch for the final return, so a SourceFile value without a case of its own
      // would also be named MENUS.ZNT.
      break;
  }
  return "MENUS.ZNT";
}

// The whole name is compared without regard to case: "menus.znt" gives kMenus, while a name with a
// directory in front matches none and gives nullopt.
std::optional<SourceFile> SourceFileOf(std::string_view file_name) {
  const std::string upper = CleanText(file_name, kToUpper);
  for (const SourceFile file : {SourceFile::kDefaults, SourceFile::kMacros, SourceFile::kMenus}) {
    if (upper == SourceFileName(file)) return file;
  }
  return std::nullopt;
}

std::string_view KindName(ProblemKind kind) {
  switch (kind) {
    case ProblemKind::kNoKeyword:
      return "no-keyword";
    case ProblemKind::kBadFlagSet:
      return "bad-flag-set";
    case ProblemKind::kMacroInMacro:
      return "macro-in-macro";
    case ProblemKind::kMacroNotEnded:
      return "macro-not-ended";
    case ProblemKind::kMenuInMenu:
      return "menu-in-menu";
    case ProblemKind::kEndWithoutMenu:
      return "end-without-menu";
    case ProblemKind::kUndefinedMacro:
      return "undefined-macro";
    case ProblemKind::kBadMacroCall:
      return "bad-macro-call";
    case ProblemKind::kMacroRecursion:
      return "macro-recursion";
    case ProblemKind::kExpansionTooLarge:
      return "expansion-too-large";
    case ProblemKind::kBadMenuName:
      return "bad-menu-name";
    case ProblemKind::kTooManyItems:
      return "too-many-items";
    case ProblemKind::kNotCp437:
      return "not-cp437";
    case ProblemKind::kNotUtf8:
      return "not-utf8";
    case ProblemKind::kFile:
      return "file";
    case ProblemKind::kNoTop:
      return "no-top";
    case ProblemKind::kMissingMenu:
      return "missing-menu";
    case ProblemKind::kUnreachableMenu:
      return "unreachable-menu";
    case ProblemKind::kDuplicateMenu:
      return "duplicate-menu";
    case ProblemKind::kEmptyMenu:
      return "empty-menu";
    case ProblemKind::kMenuPathSeparator:
      return "menu-path-separator";
    case ProblemKind::kLoneLineFeed:
      return "lone-line-feed";
    case ProblemKind::kNumberNotRead:
      return "number-not-read";
    case ProblemKind::kNumberOutOfRange:
      return "number-out-of-range";
    case ProblemKind::kMissingArgument:
      return "missing-argument";
    case ProblemKind::kIgnoredLine:
      return "ignored-line";
    case ProblemKind::kTextCut:
      return "text-cut";
    case ProblemKind::kMenuNameCut:
      return "menu-name-cut";
    case ProblemKind::kMenuNotEnded:
      return "menu-not-ended";
    case ProblemKind::kValueHoldsKeyword:
      // As in SourceFileName, the last kind shares the return after the switch, so a new kind
      // needs its own case or it would be spelled "value-holds-keyword".
      break;
  }
  return "value-holds-keyword";
}

void ShowSourceError(Console& console, const SourceError& error) {
  console.SetColor(kLightRed);
  // The heading starts at the cursor, so it can follow a progress text on the same row. The hyphen
  // after \xAE also ends the hex escape, which would otherwise take in the E of ERROR.
  console.WriteLine("\xAE-ERROR in line " + std::to_string(error.line) + " of " +
                    std::string(SourceFileName(error.file)) + "-\xAF");
  for (const std::string& line : error.message) console.WriteLine(line);
  // An offending line that is present but empty still gets its row; only nullopt leaves the row
  // out.
  if (error.shown) {
    console.SetColor(kRed);
    console.WriteLine(*error.shown);
  }
  // Green stays set after the report, so whatever is written next without choosing a color appears
  // in it.
  console.SetColor(kGreen);
  console.WriteLine();
}

void ShowAndEndSink::Take(const SourceError& error) {
  ShowSourceError(console_, error);
  // Must come after the report is shown, since the run ends here with the exit code for source
  // errors.
  EndProgram(kExitSourceError);
}

Problem NoKeywordProblem(SourceFile file) {
  return {ProblemKind::kNoKeyword, 1,
          "line holds no keyword of " + std::string(SourceFileName(file)), 0};
}

// The line reported is run.line_number at the time of the call, so the caller must have set it to
// the line at fault. The caller must also leave its own state usable, because Take may return.
void ReportError(CompileRun& run, SourceFile file, std::initializer_list<std::string_view> message,
                 std::optional<std::string_view> offending_line, Problem problem) {
  SourceError error{
      file, run.line_number, {message.begin(), message.end()}, std::nullopt, std::move(problem)};
  // The views are copied into strings, so the error stays valid in a sink that keeps it after the
  // caller's line is gone.
  if (offending_line) error.shown = std::string(*offending_line);
  run.sink.Take(error);
}

}  // namespace zent
