// Phase 1 of the compiler: DEFAULTS.ZNT into `Defaults`, the field values
// from which every record of every menu starts. Also the readers of numbers
// and flag-set lines that the later phases share.
#ifndef ZENT_COMPILER_DEFAULTS_H_
#define ZENT_COMPILER_DEFAULTS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/short_string.h"
#include "compiler/report_error.h"

namespace zent {

struct DefaultValues {
  std::int16_t sec = 10;
  std::array<std::uint8_t, 4> flags = {0, 0, 0, 0};
  ShortString<75> text{};
  char key = '?';
  ShortString<80> data{};
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;

  friend bool operator==(const DefaultValues&, const DefaultValues&) = default;
};

using FlagSets = std::array<std::uint8_t, 4>;

// Reads DEFAULTS.ZNT from the current directory into run.defaults: lines of
// kDefaultsLineLength characters at most, read as every source is
// (source_reader.h), each through ApplyDefaultsLine.
void ReadDefaults(CompileRun& run);

inline constexpr std::size_t kDefaultsLineLength = 90;

// One line of DEFAULTS.ZNT into run.defaults. A line carries one setting:
// TEXT= and DATA= count at the start of the line, then SEC=, FG=, BG=, A= and
// KEY= anywhere in it, in that order of precedence, letter case ignored. A=
// reads all four flag sets (ParseFlagSets); every other value is the text
// after the line's first "=", wherever the keyword stands. KEY= with nothing
// after it sets a blank. A line that is neither blank, a comment, nor one of
// these is reported naming DEFAULTS.ZNT; when the run goes on, it counts as
// not written.
void ApplyDefaultsLine(CompileRun& run, std::string_view line);

// The four flag sets after the first "A=", "B=", "C=", "D=" of `line`
// (letter case significant). A set that is missing, invalid or cut short by
// the end of the line is reported naming `file` and showing `line`; then
// there is no result (the first bad set is the one reported).
std::optional<FlagSets> ParseFlagSets(CompileRun& run, std::string_view line, SourceFile file);

// A number written in decimal (magnitude at most 2147483647) or as "$" and
// hexadecimal digits (at most 32 bits), after optional leading spaces (not
// tabs) and a sign, and running to the end of the text; anything else is 0.
std::int32_t TextToNumber(std::string_view text);

}  // namespace zent

#endif  // ZENT_COMPILER_DEFAULTS_H_
