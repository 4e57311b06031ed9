#include "compiler/line_keywords.h"

#include "common/short_string.h"
#include "common/text_utils.h"

namespace zent {
namespace {

// True when the characters right before `end` are `word` in any letter case.
bool EndsBefore(std::string_view line, std::size_t end, std::string_view word) {
  if (end < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (UpperAscii(line[end - word.size() + i]) != word[i]) return false;
  }
  return true;
}

}  // namespace

unsigned KeywordsIn(std::string_view line) {
  line = line.substr(0, kMaxText);  // as CleanText takes it
  unsigned found = 0;
  for (std::size_t equals = line.find('='); equals != std::string_view::npos;
       equals = line.find('=', equals + 1)) {
    if (equals == 0) continue;
    // No two keywords end in the same letter but FG and BG, so the letter
    // before the "=" names the one keyword (or pair) that may end there.
    switch (UpperAscii(line[equals - 1])) {
      case 'E':
        if (EndsBefore(line, equals, "TYPE")) found |= kKeywordType;
        break;
      case 'C':
        if (EndsBefore(line, equals, "SEC")) found |= kKeywordSec;
        break;
      case 'F':
        if (EndsBefore(line, equals, "HIF")) found |= kKeywordHif;
        break;
      case 'B':
        if (EndsBefore(line, equals, "HIB")) found |= kKeywordHib;
        break;
      case 'G':
        if (EndsBefore(line, equals, "FG")) found |= kKeywordFg;
        if (EndsBefore(line, equals, "BG")) found |= kKeywordBg;
        break;
      case 'A':
        found |= kKeywordA;
        break;
      case 'Y':
        if (EndsBefore(line, equals, "KEY")) found |= kKeywordKey;
        break;
      default:
        break;
    }
  }
  return found;
}

}  // namespace zent
