// The one layout in which the compiler reports an error in its source files,
// after which the run ends with exit code 1:
//   light red  "«-ERROR in line N of FILE-»" and the message lines,
//   red        the offending line as it was read (for most messages),
//   green      one empty line; the colour is left green.
//
// An error is also a value (SourceError). While a SourceErrorCatcher lives,
// ReportError throws that value instead of showing it and ending the run, so
// that a reader can note the error and go on with the next line.
#ifndef ZENT_COMPILER_REPORT_ERROR_H_
#define ZENT_COMPILER_REPORT_ERROR_H_

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zent {

enum class SourceFile { kDefaults, kMacros, kMenus };

// "DEFAULTS.ZNT", "MACROS.ZNT" or "MENUS.ZNT".
std::string_view SourceFileName(SourceFile file);

// The number of lines read so far from the source file being read, shown in
// every report. Each reader sets it to 0 when it opens its file and raises it
// before it examines a line.
extern std::int32_t LineNumber;

// One error in a source file, as its report names it.
struct SourceError {
  SourceFile file = SourceFile::kMenus;
  std::int32_t line = 0;
  std::vector<std::string> message;
  std::optional<std::string> shown;  // the offending line, when the report shows it
};

// Writes the report of `error` in the layout above.
void ShowSourceError(const SourceError& error);

// Makes the SourceError of the line LineNumber names and raises it: writes
// the report and ends the run, or throws it while a SourceErrorCatcher lives.
// Never returns.
[[noreturn]] void ReportError(SourceFile file, std::initializer_list<std::string_view> message,
                              std::optional<std::string_view> offending_line);

// For as long as it lives, ReportError throws its SourceError.
class SourceErrorCatcher {
 public:
  SourceErrorCatcher();
  ~SourceErrorCatcher();
  SourceErrorCatcher(const SourceErrorCatcher&) = delete;
  SourceErrorCatcher& operator=(const SourceErrorCatcher&) = delete;
};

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
