#include "compiler/source_checker.h"

#include <optional>

#include "common/text_utils.h"
#include "compiler/defaults.h"
#include "compiler/line_keywords.h"
#include "compiler/macro_library.h"
#include "compiler/report_error.h"

namespace zent {

bool InMenu = false;

bool IsMacroCall(std::string_view line) { return Contains(line, "@") && !Contains(line, "@@"); }

std::string MacroCallName(std::string_view line) {
  const auto at = static_cast<std::int32_t>(PositionOf("@", line));
  const auto colon = static_cast<std::int32_t>(PositionOf(":", line));
  return CleanText(
      MidText(line, static_cast<std::uint16_t>(at + 1), static_cast<std::int16_t>(colon - at - 1)),
      kToUpper);
}

void CheckSourceLine(std::string_view line) {
  if (FirstNonBlankIs(line, ';')) return;
  if (IsBlankText(line)) return;

  // Keywords that count only at the very start of the line.
  if (StartsWithKeyword(line, "TEXT=") || StartsWithKeyword(line, "DATA=")) return;
  if (StartsWithKeyword(line, "MENU:")) {
    if (InMenu) ReportError(SourceFile::kMenus, {messages::kNestedMenu}, std::nullopt);
    InMenu = true;
    return;
  }
  if (StartsWithKeyword(line, "ENDMENU")) {
    if (!InMenu) ReportError(SourceFile::kMenus, {messages::kStrayEnd}, std::nullopt);
    InMenu = false;
    return;
  }

  if (IsMacroCall(line)) {
    if (FindMacro(MacroCallName(line)) == 0) {
      ReportError(SourceFile::kMenus, {messages::kUndefinedMacro}, line);
    }
    return;
  }

  // Keywords anywhere in the line; the first found decides.
  const unsigned keywords = KeywordsIn(line);
  if (keywords &
      (kKeywordType | kKeywordSec | kKeywordHif | kKeywordHib | kKeywordFg | kKeywordBg)) {
    return;
  }
  if (keywords & kKeywordA) {
    ParseFlagSets(line, SourceFile::kMenus);
    return;
  }
  if (keywords & kKeywordKey) return;
  ReportError(SourceFile::kMenus, {messages::kNoKeyword1, messages::kNoKeyword2}, line);
}

}  // namespace zent
