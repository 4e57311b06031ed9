#include "lsp/positions.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace zent::lsp {
namespace {

TEST(PositionsTest, ProtocolPositionsCountUtf16UnitsAndClamp) {
  // "aé" then a character outside the basic plane (two UTF-16 units), "b";
  // then a CR LF, a lone CR and a lone LF each ending a line.
  const std::string text =
      "a\xC3\xA9\xF0\x9F\x98\x80"
      "b\r\nx\ry\nz";
  const auto starts = ProtocolLineStarts(text);
  ASSERT_EQ(starts, (std::vector<std::size_t>{0, 10, 12, 14}));
  const struct {
    Position position;
    std::size_t offset;
  } cases[] = {
      {{0, 0}, 0},  {{0, 1}, 1},  {{0, 2}, 3},
      {{0, 4}, 7},  {{0, 5}, 8},  {{0, 99}, 8},  // past the end of the line: before its line end
      {{1, 0}, 10}, {{1, 1}, 11}, {{2, 1}, 13},
      {{3, 1}, 15}, {{9, 0}, 15},  // past the last line: the end
      {{-1, 5}, 0}, {{0, -3}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OffsetOf(text, starts, c.position), c.offset)
        << c.position.line << ":" << c.position.character;
  }
  EXPECT_EQ(PositionOf(text, starts, 7), (Position{0, 4}));
  EXPECT_EQ(PositionOf(text, starts, 13), (Position{2, 1}));
  EXPECT_EQ(PositionOf(text, starts, 99), (Position{3, 1}));
  // A position inside the surrogate pair is the place after it.
  EXPECT_EQ(OffsetOf(text, starts, {0, 3}), 7u);
  // A byte that starts no character counts as one unit.
  const std::string bad = "\xFF\xC3x";
  EXPECT_EQ(OffsetOf(bad, ProtocolLineStarts(bad), {0, 2}), 2u);
}

// The protocol's rule, one byte at a time.
std::vector<std::size_t> StartsByRule(const std::string& text) {
  std::vector<std::size_t> starts = {0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      starts.push_back(i + 1);
    }
  }
  return starts;
}

// Random texts of long lines and short ones, line ends of every kind (a CR
// LF cut by an edit's edge among them), tabs and bytes past ASCII.
std::string RandomText(std::mt19937& random, std::size_t length) {
  static const std::string pieces[] = {"\r\n",
                                       "\r",
                                       "\n",
                                       "\t",
                                       "\xC3\xA9",
                                       "MENU: TOP",
                                       "@LINK:(1,M2,Area 2,A)",
                                       "Text=a rather longer line"};
  std::string text;
  while (text.size() < length) {
    text += pieces[random() % std::size(pieces)];
  }
  return text;
}

TEST(PositionsTest, LineStartsFollowTheRuleAndTheirEdits) {
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    std::string text = RandomText(random, random() % 120);
    ASSERT_EQ(ProtocolLineStarts(text), StartsByRule(text)) << testing::PrintToString(text);
    std::vector<std::size_t> starts = ProtocolLineStarts(text);
    for (int edit = 0; edit < 4; ++edit) {
      const std::size_t begin = text.empty() ? 0 : random() % (text.size() + 1);
      const std::size_t end = begin + random() % (text.size() - begin + 1);
      const std::string inserted = RandomText(random, random() % 12);
      const std::string before = text;
      text.replace(begin, end - begin, inserted);
      ReplaceLineStarts(text, begin, end, begin + inserted.size(), starts);
      ASSERT_EQ(starts, StartsByRule(text))
          << testing::PrintToString(before) << " [" << begin << ", " << end << ") <- "
          << testing::PrintToString(inserted);
    }
  }
}

TEST(PositionsTest, SourceLinesFollowTheCompilersLineEnds) {
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF", "a\r\nbb\r\n", {"a", "bb"}},
      {"a last line without a line end", "a\r\nb", {"a", "b"}},
      {"a lone LF where lines end at CR", "a\nb\r\nc", {"a\nb", "c"}},
      {"no CR at all: LF ends lines", "a\nb\n", {"a", "b"}},
      {"a lone CR", "a\rb", {"a", "b"}},
      {"Ctrl-Z ends the file",
       "a\r\n\x1A"
       "b\r\n",
       {"a"}},
      {"empty lines", "\r\n\r\nx", {"", "", "x"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    for (const SourceLine& line : SourceLines(c.text)) {
      lines.push_back(c.text.substr(line.begin, line.end - line.begin));
    }
    EXPECT_EQ(lines, c.lines) << c.what;
  }
}

TEST(PositionsTest, ColumnsCountCharacters) {
  const std::string text = "x\r\nTEXT=\xC3\xA9t\xC3\xA9 ok\r\n";
  const auto lines = SourceLines(text);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(ColumnOffset(text, lines[1], 1), 3u);
  EXPECT_EQ(ColumnOffset(text, lines[1], 7), 10u);  // after "TEXT=é"
  EXPECT_EQ(ColumnOffset(text, lines[1], 99), lines[1].end);
}

}  // namespace
}  // namespace zent::lsp
