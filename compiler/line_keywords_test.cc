/*
 * Checks KeywordsIn twice over: against bits written out by hand, then against a plain search of
 * the line as CleanText upper-cases it, which needs no expected values.
 */
#include "compiler/line_keywords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text_utils.h"

namespace zent {
namespace {

TEST(KeywordsInTest, FindsEachKeywordAnywhereInAnyCase) {
  struct Case {
    std::string line;
    unsigned expected;
  };
  // In "xTYPE=sec=" the "=" at 5 follows TYPE and the one at 9 follows sec, so both bits are set.
  // The letters must touch the "=": "HIFG=3" gives FG but not HIF, and "A =1" gives nothing.
  const std::vector<Case> cases = {
      {"TYPE=1", kKeywordType},
      {"  type=7 ; door", kKeywordType},
      {" Sec=10", kKeywordSec},
      {" HiF=15", kKeywordHif},
      {" hib=1", kKeywordHib},
      {"  Fg=7", kKeywordFg},
      {"  bG=0", kKeywordBg},
      {"   A=-------- B=-------- C=-------- D=--------", kKeywordA},
      {" Key=G", kKeywordKey},
      {" Key==", kKeywordKey},
      // Keywords inside others and inside values count too.
      {"DATA=x", kKeywordA},
      {"HIFG=3", kKeywordFg},
      {"SEC=1 KEY=a", kKeywordSec | kKeywordKey},
      {"xTYPE=sec=", kKeywordType | kKeywordSec},
      {"=", 0u},
      {"TYPE", 0u},
      {"A =1", 0u},
      {"", 0u},
      {std::string(255, ' ') + "A=", 0u},  // past what a line holds
  };
  for (const Case& c : cases) EXPECT_EQ(KeywordsIn(c.line), c.expected) << c.line;
}

TEST(KeywordsInTest, AgreesWithSearchingTheUpperCasedLine) {
  const std::vector<std::string> lines = {
      "TYPE=0", "Text=type=a", "hiF=hib=", "fgbg=", "key=KEY", "a=A=", "\xE1=", "EY=", "s ec=",
  };
  // The words carry their "=" here, because find looks for them whole in the upper-cased text.
  const std::vector<std::pair<std::string, unsigned>> keywords = {
      {"TYPE=", kKeywordType}, {"SEC=", kKeywordSec}, {"HIF=", kKeywordHif}, {"HIB=", kKeywordHib},
      {"FG=", kKeywordFg},     {"BG=", kKeywordBg},   {"A=", kKeywordA},     {"KEY=", kKeywordKey},
  };
  for (const std::string& line : lines) {
    const std::string upper = CleanText(line, kToUpper);
    for (const auto& [word, bit] : keywords) {
      // Compared as truth values, so a keyword missed and one wrongly found both fail.
      EXPECT_EQ((KeywordsIn(line) & bit) != 0, upper.find(word) != std::string::npos)
          << line << " " << word;
    }
  }
}

}  // namespace
}  // namespace zent
