#include "compiler/line_keywords.h"

#include "common/short_string.h"

namespace zent {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c; }

// True when the characters right before `end` are `word` in any letter case.
bool EndsBefore(std::string_view line, std::size_t end, std::string_view word) {
  if (end < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (Upper(line[end - word.size() + i]) != word[i]) return false;
  }
  return true;
}

}  // namespace

unsigned KeywordsIn(std::string_view line) {
  struct Keyword {
    std::string_view word;
    unsigned bit;
  };
  static constexpr Keyword kKeywords[] = {
      {"TYPE", kKeywordType}, {"SEC", kKeywordSec}, {"HIF", kKeywordHif}, {"HIB", kKeywordHib},
      {"FG", kKeywordFg},     {"BG", kKeywordBg},   {"A", kKeywordA},     {"KEY", kKeywordKey},
  };
  line = line.substr(0, kMaxText);  // as CleanText takes it
  unsigned found = 0;
  for (std::size_t equals = line.find('='); equals != std::string_view::npos;
       equals = line.find('=', equals + 1)) {
    for (const Keyword& keyword : kKeywords) {
      if (EndsBefore(line, equals, keyword.word)) found |= keyword.bit;
    }
  }
  return found;
}

}  // namespace zent
