#include "compiler/source_checker.h"

#include <algorithm>
#include <optional>

#include "common/ascii_case.h"
#include "common/short_string.h"
#include "common/text_utils.h"
#include "compiler/defaults.h"
#include "compiler/line_keywords.h"
#include "compiler/macro_library.h"
#include "compiler/report_error.h"

namespace zent {

bool InMenu = false;

bool IsMacroCall(std::string_view line) {
  // One scan: an "@@" can only start at or after the first "@".
  const std::size_t at = line.find('@');
  return at != std::string_view::npos && line.find("@@", at) == std::string_view::npos;
}

std::string MacroCallName(std::string_view line) {
  const auto at = static_cast<std::int32_t>(PositionOf("@", line));
  const auto colon = static_cast<std::int32_t>(PositionOf(":", line));
  return CleanText(
      MidText(line, static_cast<std::uint16_t>(at + 1), static_cast<std::int16_t>(colon - at - 1)),
      kToUpper);
}

std::size_t FindCalledMacro(std::string_view line, std::size_t cut) {
  // The characters MacroCallName takes, found as it finds them: MidText from
  // after the first "@" for (first ":" - first "@" - 1) characters, the count
  // taken as a 16-bit number, empty when the count is not positive.
  const auto at = static_cast<std::int32_t>(PositionOf("@", line));
  const auto colon = static_cast<std::int32_t>(PositionOf(":", line));
  const auto count = static_cast<std::int16_t>(colon - at - 1);
  std::string_view name;
  std::size_t start = static_cast<std::uint16_t>(at + 1);
  if (start == 0) start = 1;
  if (count > 0 && start <= line.size()) {
    name = line.substr(start - 1, static_cast<std::size_t>(count));
  }
  // Upper-casing changes no length, so cutting before it keeps the same
  // characters; the name never needs more than 255 (MidText's own cut).
  name = name.substr(0, std::min({cut, kMaxText, name.size()}));
  char upper[kMaxText];
  for (std::size_t i = 0; i < name.size(); ++i) upper[i] = UpperAscii(name[i]);
  return FindMacro(std::string_view(upper, name.size()));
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
    if (FindCalledMacro(line, kMaxText) == 0) {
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
