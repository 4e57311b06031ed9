// The one layout in which the compiler reports an error in its source files,
// after which the run ends with exit code 1:
//   light red  "«-ERROR in line N of FILE-»" and the message lines,
//   red        the offending line as it was read (for most messages),
//   green      one empty line; the colour is left green.
// An error is also a value (SourceError), handed to the run's sink.
#ifndef ZENT_COMPILER_REPORT_ERROR_H_
#define ZENT_COMPILER_REPORT_ERROR_H_

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace zent {

struct CompileRun;

enum class SourceFile { kDefaults, kMacros, kMenus };

// "DEFAULTS.ZNT", "MACROS.ZNT" or "MENUS.ZNT".
std::string_view SourceFileName(SourceFile file);
// Which source a file name is, in any letter case ("menus.znt" is kMenus);
// nothing for any other name.
std::optional<SourceFile> SourceFileOf(std::string_view file_name);

// What a finding is about, for tools: the names KindName gives are stable.
enum class ProblemKind {
  kNoKeyword,
  kBadFlagSet,
  kMacroInMacro,
  kMacroNotEnded,
  kMenuInMenu,
  kEndWithoutMenu,
  kUndefinedMacro,
  kBadMacroCall,
  kMacroRecursion,
  kExpansionTooLarge,
  kBadMenuName,
  kTooManyItems,
  kNotCp437,
  kNotUtf8,
  kFile,
  // Warnings, which a compile never gives.
  kNoTop,
  kMissingMenu,
  kUnreachableMenu,
  kDuplicateMenu,
  kEmptyMenu,
  kMenuPathSeparator,
  kLoneLineFeed,
  // Warnings of what a compile accepts and gets silently wrong (traps.h).
  kNumberNotRead,
  kNumberOutOfRange,
  kMissingArgument,
  kIgnoredLine,
  kTextCut,
  kMenuNameCut,
  kMenuNotEnded,
  kValueHoldsKeyword,
};

// "no-keyword", "bad-flag-set", ...
std::string_view KindName(ProblemKind kind);

// What a report says for tools besides its plain layout.
struct Problem {
  ProblemKind kind = ProblemKind::kNoKeyword;
  // The first character of the thing at fault, from 1; 1 for the whole line.
  std::int32_t column = 1;
  // The problem in plain words, naming the thing.
  std::string plain;
  // The line where the problem is written when it is not the one the report
  // names (an expansion: the line of the call); 0 for the same.
  std::int32_t written_line = 0;
};

// One error in a source file, as its report names it.
struct SourceError {
  SourceFile file = SourceFile::kMenus;
  std::int32_t line = 0;
  std::vector<std::string> message;
  std::optional<std::string> shown;  // the offending line, when the report shows it
  Problem problem;
  // The line where the problem is written: problem.written_line, or `line`.
  std::int32_t written_line() const {
    return problem.written_line > 0 ? problem.written_line : line;
  }
};

// Where a run's source errors go (CompileRun::sink). The compile's sink shows
// the report and ends the run; another sink (the check's) keeps the error and
// returns, and the phase that met it goes on by its own rule for what follows
// a bad line.
class SourceErrorSink {
 public:
  virtual ~SourceErrorSink() = default;
  // Either never returns (the run ends) or returns to let the phase go on.
  virtual void Take(const SourceError& error) = 0;
  // Something a compile goes on with but a reader of the sources should
  // know; the compile shows none, and looks for none when this is false.
  virtual void Warn(const SourceError& /*warning*/) {}
  virtual bool wants_warnings() const { return false; }
};

// The compile's sink: ShowSourceError, then the run ends with exit code 1.
class ShowAndEndSink final : public SourceErrorSink {
 public:
  // The report is shown on `console`.
  explicit ShowAndEndSink(Console& console) : console_(console) {}
  [[noreturn]] void Take(const SourceError& error) override;

 private:
  Console& console_;
};

// The problem of a line without a keyword of `file`.
Problem NoKeywordProblem(SourceFile file);

// Writes the report of `error` in the layout above.
void ShowSourceError(Console& console, const SourceError& error);

// Hands the SourceError of the line run.line_number names to the run's sink.
// Returns only when the sink does.
void ReportError(CompileRun& run, SourceFile file, std::initializer_list<std::string_view> message,
                 std::optional<std::string_view> offending_line, Problem problem);

// The message lines of the reports, exactly as shown.
namespace messages {
inline constexpr std::string_view kNoKeyword1 = "**The following line does not contain a Menu";
inline constexpr std::string_view kNoKeyword2 = " *Ostrin keyword:";
inline constexpr std::string_view kFlagSetA = "**Flag Set A is invalid in the following line:";
inline constexpr std::string_view kFlagSetB = "**Flag Set B is invalid in the following line:";
inline constexpr std::string_view kFlagSetC = "  Flag Set C is invalid in the following line:";
inline constexpr std::string_view kFlagSetD = "**Flag Set D is invalid in the following line:";
inline constexpr std::string_view kNestedMacro = "**Attempt to define a macro within a macro.";
inline constexpr std::string_view kNestedMenu = "**Attempt to define a menu within a menu.";
inline constexpr std::string_view kStrayEnd = "**Attempt to end a menu without starting one.";
inline constexpr std::string_view kUndefinedMacro = "**Undefined macron in the following line:";
inline constexpr std::string_view kBadCall = "**Error in call to macro in following line:";
// Reports of cases that the original left undecided.
inline constexpr std::string_view kExpansionTooDeep =
    "**Macros call each other too deeply in the following line:";
inline constexpr std::string_view kExpansionTooLarge =
    "**Macro expansion grows too large in the following line:";
inline constexpr std::string_view kMacroNotEnded = "**Macro definition not ended with ENDMAC.";
inline constexpr std::string_view kUnsafeMenuName =
    "**Menu name would leave the menu directory in the following line:";
// CON, NUL and the other device names (platform/device_names.h), refused on
// every system.
inline constexpr std::string_view kDeviceMenuName =
    "**Menu name names a device in the following line:";
inline constexpr std::string_view kTooManyItems =
    "**More than 99 items in one menu at the following line:";
// Sources read as UTF-8 (--utf8); a second line names what was found and
// where (" *U+20AC at column 12", " *bytes E2 82 at column 12").
inline constexpr std::string_view kNotInCodePage =
    "**Character not in code page 437 in the following line:";
inline constexpr std::string_view kNotUtf8 = "**Text that is not UTF-8 in the following line:";
}  // namespace messages

}  // namespace zent

#endif  // ZENT_COMPILER_REPORT_ERROR_H_
