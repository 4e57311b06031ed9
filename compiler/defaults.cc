#include "compiler/defaults.h"

#include <string>

#include "common/files.h"
#include "common/flag_set.h"
#include "common/text_utils.h"
#include "compiler/compile_run.h"
#include "compiler/line_keywords.h"
#include "compiler/source_reader.h"

namespace zent {

namespace {

// The text after the first "=" of `line`. Only called for lines that hold one.
std::string ValueAfterEquals(std::string_view line) {
  return TextFrom(line, static_cast<std::int16_t>(PositionOf("=", line) + 1));
}

// The value of a hexadecimal or decimal digit, -1 for any other character.
int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// A line carries one setting, whose value is always taken after the line's
// first "=", wherever the keyword stands.
void ApplyDefaultsLine(CompileRun& run, std::string_view line) {
  DefaultValues& defaults = run.defaults;
  if (FirstNonBlankIs(line, ';')) return;
  if (StartsWithKeyword(line, "TEXT=")) {
    defaults.text = ValueAfterEquals(line);
    return;
  }
  if (StartsWithKeyword(line, "DATA=")) {
    defaults.data = ValueAfterEquals(line);
    return;
  }
  const unsigned keywords = KeywordsIn(line);
  if (keywords & kKeywordSec) {
    defaults.sec = static_cast<std::int16_t>(TextToNumber(ValueAfterEquals(line)));
  } else if (keywords & kKeywordFg) {
    defaults.fg = static_cast<std::uint8_t>(TextToNumber(ValueAfterEquals(line)));
  } else if (keywords & kKeywordBg) {
    defaults.bg = static_cast<std::uint8_t>(TextToNumber(ValueAfterEquals(line)));
  } else if (keywords & kKeywordA) {
    if (const auto flags = ParseFlagSets(run, line, SourceFile::kDefaults)) defaults.flags = *flags;
  } else if (keywords & kKeywordKey) {
    // Nothing after the "=" leaves no character to take: the key is a blank.
    const std::string value = ValueAfterEquals(line);
    defaults.key = value.empty() ? ' ' : value[0];
  } else if (!IsBlankText(line)) {
    Problem problem = NoKeywordProblem(SourceFile::kDefaults);
    // Item keywords have no default: say so rather than that there is none.
    if (keywords & (kKeywordHif | kKeywordHib | kKeywordType)) {
      problem.plain += ": HIF=, HIB= and TYPE= are keywords of MENUS.ZNT only";
    }
    ReportError(run, SourceFile::kDefaults, {messages::kNoKeyword1, messages::kNoKeyword2}, line,
                std::move(problem));
  }
}

void ReadDefaults(CompileRun& run) {
  run.defaults = DefaultValues{};
  SourceReader reader(run, SourceFile::kDefaults);
  std::string line;
  while (reader.Next(line, kDefaultsLineLength)) ApplyDefaultsLine(run, line);
  reader.Close();
}

std::optional<FlagSets> ParseFlagSets(CompileRun& run, std::string_view line, SourceFile file) {
  static constexpr std::array<std::string_view, 4> kKeywords = {"A=", "B=", "C=", "D="};
  static constexpr std::array<std::string_view, 4> kMessages = {
      messages::kFlagSetA, messages::kFlagSetB, messages::kFlagSetC, messages::kFlagSetD};
  FlagSets flags{};
  for (std::size_t set = 0; set < kKeywords.size(); ++set) {
    // A set that is not written is looked for at position 2, where it never
    // stands in a line that sets the others: so every set must be given.
    const std::size_t found = PositionOf(kKeywords[set], line);
    const std::size_t position = found + 2;
    // The characters from `position` on, at most 8 of them, and none when
    // `position` is past the end.
    const std::string_view text =
        position > line.size() ? std::string_view() : line.substr(position - 1, kFlagSetLength);
    if (!FlagSetValid(text)) {
      const char letter = static_cast<char>('A' + set);
      std::string plain = found == 0
                              ? std::string("flag set ") + letter + " is missing"
                              : std::string("flag set ") + letter + " '" + std::string(text) +
                                    "' is not eight characters of '-' and 'X'";
      const char lower[2] = {static_cast<char>('a' + set), '='};
      if (found == 0 && line.find(std::string_view(lower, 2)) != std::string_view::npos) {
        plain += ": flag sets are upper-case A= to D=";
      }
      ReportError(run, file, {kMessages[set]}, line,
                  {ProblemKind::kBadFlagSet, found == 0 ? 1 : static_cast<std::int32_t>(position),
                   std::move(plain), 0});
      return std::nullopt;
    }
    flags[set] = FlagSetToByte(text);
  }
  return flags;
}

std::int32_t TextToNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  // Hexadecimal digits give the 32-bit pattern, decimal ones a magnitude; no
  // digits at all give 0 as well.
  const std::uint64_t limit = hex ? 0xFFFFFFFFu : 2147483647u;
  const unsigned base = hex ? 16u : 10u;
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], hex);
    if (digit < 0) return 0;
    magnitude = magnitude * base + static_cast<unsigned>(digit);
    if (magnitude > limit) return 0;
  }
  std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

}  // namespace zent
