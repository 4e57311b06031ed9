/*
 * Steps from one "=" of the line to the next, compares the characters just before it with a fixed
 * table of words, and gathers the matches as bits.
 */
#include "compiler/line_keywords.h"

#include "common/short_string.h"
#include "common/text_utils.h"

namespace zent {
namespace {

// True when the characters right before `end` are `word` in any letter case.
bool EndsBefore(std::string_view line, std::size_t end, std::string_view word) {
  // Without this the unsigned subtraction below would wrap: in "EY=", end is 2 and "KEY" needs 3.
  if (end < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (UpperAscii(line[end - word.size() + i]) != word[i]) return false;
  }
  return true;
}

// Words must be upper case, since EndsBefore raises only the line's letters.
constexpr struct {
  std::string_view word;
  LineKeyword bit;
} kKeywords[] = {{"TYPE", kKeywordType}, {"SEC", kKeywordSec}, {"HIF", kKeywordHif},
                 {"HIB", kKeywordHib},   {"FG", kKeywordFg},   {"BG", kKeywordBg},
                 {"A", kKeywordA},       {"KEY", kKeywordKey}};

}  // namespace

unsigned KeywordsIn(std::string_view line) {
  line = line.substr(0, kMaxText);  // as CleanText takes it
  unsigned found = 0;
  for (std::size_t equals = line.find('='); equals != std::string_view::npos;
       equals = line.find('=', equals + 1)) {
    for (const auto& keyword : kKeywords) {
      if (EndsBefore(line, equals, keyword.word)) found |= keyword.bit;
    }
  }
  return found;
}

}  // namespace zent
