// The keywords that count anywhere in a line of menu source (TYPE=, SEC=,
// HIF=, HIB=, FG=, BG=, A=, KEY=), all found in one pass over the line.
//
// KeywordsIn(line) has the bit of a keyword set exactly when the line,
// upper-cased as CleanText(line, kToUpper) does it, holds the keyword: every
// keyword ends with "=", so each "=" of the line is looked at once, with the
// letters before it.
#ifndef ZENT_COMPILER_LINE_KEYWORDS_H_
#define ZENT_COMPILER_LINE_KEYWORDS_H_

#include <string_view>

namespace zent {

enum LineKeyword : unsigned {
  kKeywordType = 1u << 0,  // TYPE=
  kKeywordSec = 1u << 1,   // SEC=
  kKeywordHif = 1u << 2,   // HIF=
  kKeywordHib = 1u << 3,   // HIB=
  kKeywordFg = 1u << 4,    // FG=
  kKeywordBg = 1u << 5,    // BG=
  kKeywordA = 1u << 6,     // A=
  kKeywordKey = 1u << 7,   // KEY=
};

unsigned KeywordsIn(std::string_view line);

}  // namespace zent

#endif  // ZENT_COMPILER_LINE_KEYWORDS_H_
