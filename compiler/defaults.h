// Phase 1 of the compiler: DEFAULTS.ZNT into `Defaults`, the field values
// from which every record of every menu starts. Also the readers of numbers
// and flag-set lines that the later phases share.
#ifndef ZENT_COMPILER_DEFAULTS_H_
#define ZENT_COMPILER_DEFAULTS_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "common/short_string.h"
#include "compiler/report_error.h"

namespace zent {

struct DefaultValues {
  std::int16_t Sec = 10;
  std::array<std::uint8_t, 4> Flags = {0, 0, 0, 0};
  ShortString<75> Text;
  char Key = '?';
  ShortString<80> Data;
  std::uint8_t Fg = 7;
  std::uint8_t Bg = 0;
};

extern DefaultValues Defaults;

// Flag sets A, B, C, D as the last ParseFlagSets found them.
extern std::array<std::uint8_t, 4> ParsedFlags;

// Reads DEFAULTS.ZNT from the current directory into Defaults.
void ReadDefaults();

// Reads the four flag sets after "A=", "B=", "C=", "D=" of `line` into
// ParsedFlags; an invalid one is reported naming `file`, showing `line`.
void ParseFlagSets(std::string_view line, SourceFile file);

// A number written in decimal or as "$" and hexadecimal digits, after
// optional leading spaces and a sign; anything else is 0.
std::int32_t TextToNumber(std::string_view text);

}  // namespace zent

#endif  // ZENT_COMPILER_DEFAULTS_H_
