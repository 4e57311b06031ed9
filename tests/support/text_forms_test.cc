#include "tests/support/text_forms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zent {
namespace {

using testing::Show;

TEST(TranslateTextTest, MapsCharactersByPositionInTheAlphabets) {
  struct Case {
    std::string text, from, to, expected;
  };
  const std::vector<Case> cases = {
      {"X-X-", "-X", "01", "1010"},
      {"ABC", "ABC", "x", "x  "},  // B and C have no partner
      {"a-Xb", "-X", "01", "a01b"},
      {"AAB", "AAB", "xyz", "xxz"},  // the first occurrence in the from-alphabet counts
      {"", "-X", "01", ""},
      {"abc", "", "", "abc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TranslateText(c.text, c.from, c.to), c.expected)
        << Show(c.text) << " from " << Show(c.from) << " to " << Show(c.to);
  }
}

struct CleanCase {
  std::string text;
  int flags;
  std::string expected;
};

void ExpectClean(const std::vector<CleanCase>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(CleanTextFully(c.text, static_cast<std::uint16_t>(c.flags)), c.expected)
        << Show(c.text) << " flags " << c.flags;
  }
}

TEST(CleanTextTest, BlankPasses) {
  ExpectClean({
      {"  a  b  ", 0, "  a  b  "},
      {"  a  b  ", 16, "  a  b  "},
      {"  a  b  ", 1, "ab"},
      {" \ta\t b", 1, "ab"},
      {"  a  b  ", 2, "a  b  "},
      {"  a  b  ", 4, "  a  b"},
      {"  a  b  ", 8, " a b "},
      {"\t\ta\t b", 8, " a b"},  // a run led by a tab is still one space
      {"  a  b  ", 2 + 4 + 8, "a b"},
      {" \t ", 2, ""},
      {" \t ", 4, ""},
      {"x 'a b' y", 1, "x'ab'y"},  // quotes protect nothing without KeepQuoted
  });
}

TEST(CleanTextTest, CasePasses) {
  ExpectClean({
      {"abz AZ09[`{@", 32, "ABZ AZ09[`{@"},
      {"abz AZ09[`{@", 64, "abz az09[`{@"},
      {"aB", 32 + 64, "ab"},  // ToLower runs after ToUpper
      // High bytes look like letters once their top bit is stripped; they never change.
      {"\xE1\xC1\xFA\xDA", 32, "\xE1\xC1\xFA\xDA"},
      {"\xE1\xC1\xFA\xDA", 64, "\xE1\xC1\xFA\xDA"},
  });
}

TEST(CleanTextTest, RemoveControlsDropsOnlyNulAndLineBytes) {
  const std::string all_low = [] {
    std::string text;
    for (int c = 0; c < 32; ++c) text += static_cast<char>(c);
    return text + "\x7F";
  }();
  std::string kept;
  for (char c : all_low) {
    if (c != 0 && (c < 10 || c > 13)) kept += c;
  }
  ExpectClean({
      {all_low, 128, kept},
      {std::string("a\r\nb\0c\v\fd", 10), 128, "abcd"},
      {"a\tb\x01\x08", 128, "a\tb\x01\x08"},
  });
}

TEST(CleanTextTest, KeepQuotedProtectsQuotedSections) {
  ExpectClean({
      {"x 'a b' y", 1 + 16, "x'a b'y"},
      {"ab 'cd' ef", 32 + 16, "AB 'cd' EF"},
      {"AB \"CD\" EF", 64 + 16, "ab \"CD\" ef"},
      {"a  'b  c'  d", 8 + 16, "a 'b  c' d"},
      {"a\r'b\rc'\r", 128 + 16, "a'b\rc'"},
      // A single quote inside a double-quoted section is ordinary.
      {"\"it' s\" x", 1 + 16, "\"it' s\"x"},
      {"'a\" b' c", 1 + 16, "'a\" b'c"},
      // An unclosed section protects the rest of the text.
      {"a 'b c", 1 + 16, "a'b c"},
      {"a \"b 'c' d", 1 + 16, "a\"b 'c' d"},
      // Two sections in a row; the blank between them is outside both.
      {"'a b' 'c d'", 1 + 16, "'a b''c d'"},
      // Trimming does not look at quotes.
      {"' a '  ", 2 + 4 + 16, "' a '"},
  });
}

TEST(CleanTextTest, EveryPassStartsOutsideQuotes) {
  // The blank pass ends inside the unclosed section; the later passes must
  // still see "a" and "x" as unprotected.
  ExpectClean({
      {"a 'b c", 1 + 32 + 16, "A'b c"},
      {"x 'b  c", 8 + 64 + 16, "x 'b  c"},
      {"X 'B  C", 8 + 64 + 16, "x 'B  C"},
      {"a\r 'b\r", 1 + 128 + 16, "a'b\r"},
  });
}

TEST(NumberToTextTest, WritesUnsignedDigitsZeroPadded) {
  struct Case {
    std::int32_t value;
    int kind, base, width;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {5, 1, 2, 8, "00000101"},   {0, 1, 2, 8, "00000000"},
      {0, 2, 10, 0, "0"},         {255, 1, 16, 1, "FF"},  // too narrow: never cut
      {-1, 4, 16, 0, "FFFFFFFF"}, {-2, 4, 10, 0, "4294967294"},
      {300, 1, 10, 0, "44"},      {-1, 1, 10, 0, "255"},
      {65537, 2, 10, 0, "1"},     {-1, 2, 16, 6, "00FFFF"},
      {35, 1, 36, 0, "Z"},        {36, 1, 36, 3, "010"},
      {123, 2, 10, 3, "123"},     {5, 1, 2, 256, "101"},  // width beyond 255: unpadded
      {5, 1, 2, 65535, "101"},    {5, 1, 1, 8, ""},
      {5, 1, 37, 8, ""},          {5, 1, 0, 8, ""},
      {5, 3, 10, 8, ""},          {5, 0, 10, 8, ""},
      {5, 8, 10, 8, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberToText(c.value, static_cast<std::uint16_t>(c.kind),
                           static_cast<std::uint16_t>(c.base), static_cast<std::uint16_t>(c.width)),
              c.expected)
        << "value " << c.value << " kind " << c.kind << " base " << c.base << " width " << c.width;
  }
}

TEST(NumberToTextTest, Width255PadsToTheFullField) {
  EXPECT_EQ(NumberToText(5, 1, 2, 255), std::string(252, '0') + "101");
}

}  // namespace
}  // namespace zent
