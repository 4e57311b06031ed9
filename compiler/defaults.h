// Phase 1 of the compiler: DEFAULTS.ZNT into `Defaults`, the field values
// from which every record of every menu starts. Also the readers of numbers
// and flag-set lines that the later phases share.
//
// A line of DEFAULTS.ZNT carries one setting: TEXT= and DATA= count at the
// start of the line, then SEC=, FG=, BG=, A= and KEY= anywhere in it, in that
// order of precedence, letter case ignored. A= reads all four flag sets
// (ParseFlagSets); every other value is the text after the line's first "=",
// wherever the keyword stands. KEY= with nothing after it sets a blank. A
// line that is neither blank, a comment, nor one of these ends the run with a
// report naming DEFAULTS.ZNT.
#ifndef ZENT_COMPILER_DEFAULTS_H_
#define ZENT_COMPILER_DEFAULTS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/file_session.h"
#include "common/short_string.h"
#include "compiler/report_error.h"

namespace zent {

struct DefaultValues {
  std::int16_t Sec = 10;
  std::array<std::uint8_t, 4> Flags = {0, 0, 0, 0};
  ShortString<75> Text{};
  char Key = '?';
  ShortString<80> Data{};
  std::uint8_t Fg = 7;
  std::uint8_t Bg = 0;
};

extern DefaultValues Defaults;

// Flag sets A, B, C, D as the last ParseFlagSets found them.
extern std::array<std::uint8_t, 4> ParsedFlags;

// Reads DEFAULTS.ZNT from the current directory into Defaults: lines of
// kDefaultsLineLength characters at most, counted in LineNumber, each through
// ApplyDefaultsLine.
void ReadDefaults(FileSession& files);

inline constexpr std::size_t kDefaultsLineLength = 90;

// One line of DEFAULTS.ZNT into Defaults.
void ApplyDefaultsLine(std::string_view line);

// Reads the four flag sets after the first "A=", "B=", "C=", "D=" of `line`
// (letter case significant) into ParsedFlags. A set that is missing, invalid
// or cut short by the end of the line ends the run with a report naming
// `file` and showing `line`.
void ParseFlagSets(std::string_view line, SourceFile file);

// A number written in decimal (magnitude at most 2147483647) or as "$" and
// hexadecimal digits (at most 32 bits), after optional leading spaces (not
// tabs) and a sign, and running to the end of the text; anything else is 0.
std::int32_t TextToNumber(std::string_view text);

}  // namespace zent

#endif  // ZENT_COMPILER_DEFAULTS_H_
