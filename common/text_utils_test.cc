/*
 * Checks the text operations with tables of small cases, mostly at the edges: zero, negative and
 * past-the-end arguments, and texts longer than 255 characters. The cleaning passes and the line
 * tests are also compared with slower, more general forms, so a faster test that drifts from the
 * meaning of its general form shows up here. Failure messages add the text through Show, or the
 * numbers of the case, to tell which row of a table failed.
 */
#include "common/text_utils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/text_forms.h"

namespace zent {
namespace {

using testing::Show;

// The argument is a count for LeftText and a position for TextFrom; each test narrows it to 16
// bits at the call.
struct CutCase {
  std::string text;
  int argument;
  std::string expected;
};

TEST(LeftTextTest, TakesTheFirstCountCharacters) {
  const std::vector<CutCase> cases = {
      {"ABC", -1, ""},   {"ABC", 0, ""},    {"ABC", 2, "AB"},
      {"ABC", 3, "ABC"}, {"ABC", 9, "ABC"}, {"", 5, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LeftText(c.text, static_cast<std::int16_t>(c.argument)), c.expected)
        << Show(c.text) << " count " << c.argument;
  }
}

// Position 4 in "ABC" is the first one past the end and gives the empty text, as does position 1
// in an empty text.
TEST(TextFromTest, TakesTheCharactersFromPosition) {
  const std::vector<CutCase> cases = {
      {"ABC", 0, "ABC"}, {"ABC", -5, "ABC"}, {"ABC", 1, "ABC"},
      {"ABC", 3, "C"},   {"ABC", 4, ""},     {"", 1, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextFrom(c.text, static_cast<std::int16_t>(c.argument)), c.expected)
        << Show(c.text) << " position " << c.argument;
  }
}

// The positions 32768 and 65535 would be negative as signed 16-bit values and then count as 1;
// unsigned, they lie past the end. The count 32767 shows that a count beyond the text simply stops
// at its end.
TEST(MidTextTest, TakesUpToCountCharactersFromAnUnsignedPosition) {
  struct Case {
    int position;
    int count;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {0, 2, "AB"}, {1, 2, "AB"}, {2, 3, "BCD"},  {5, 3, "E"},    {6, 1, ""},
      {2, -1, ""},  {2, 0, ""},   {65535, 2, ""}, {32768, 2, ""}, {3, 32767, "CDE"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MidText("ABCDE", static_cast<std::uint16_t>(c.position),
                      static_cast<std::int16_t>(c.count)),
              c.expected)
        << "position " << c.position << " count " << c.count;
  }
}

// The centre rows fix where an odd character goes: "abc" in 6 gets its extra fill behind, and
// "abcdef" in 3 loses one character in front and two behind. Modes -3 and 5 must act as left.
TEST(PadTextTest, JustifiesInAFieldOfExactlyWidth) {
  struct Case {
    std::string text;
    int width;
    int mode;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"abc", 6, 2, "*abc**"},  {"abc", 7, 2, "**abc**"}, {"abcdef", 3, 2, "bcd"},
      {"abcdef", 4, 2, "bcde"}, {"abcdef", 3, 1, "def"},  {"abcdef", 3, 0, "abc"},
      {"ab", 4, 1, "**ab"},     {"ab", 4, 0, "ab**"},     {"ab", 4, -3, "ab**"},
      {"ab", 4, 5, "ab**"},     {"ab", 0, 1, ""},         {"", 3, 2, "***"},
      {"abc", 3, 2, "abc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PadText(c.text, '*', static_cast<std::uint16_t>(c.width),
                      static_cast<std::int16_t>(c.mode)),
              c.expected)
        << Show(c.text) << " width " << c.width << " mode " << c.mode;
  }
}

// A width of 300 becomes 255, which leaves 253 fill characters beside the two of the text.
TEST(PadTextTest, WidthAbove255ActsAs255) {
  EXPECT_EQ(PadText("ab", '*', 300, 1), std::string(253, '*') + "ab");
  EXPECT_EQ(PadText("ab", '*', 65535, 0), "ab" + std::string(253, '*'));
}

// The signs @ [ ` { stand directly beside the letter ranges in ASCII, so a bound wrong by one
// would change one of them.
TEST(UpperAsciiTest, OnlyAsciiLettersChange) {
  EXPECT_EQ(UpperAscii(std::string_view("top.mnu Az@[`{")), "TOP.MNU AZ@[`{");
  // Bytes of code page 437 above 127 (an accented letter, a box corner).
  EXPECT_EQ(UpperAscii(std::string_view("\x82\xDA\x81")), "\x82\xDA\x81");
  EXPECT_EQ(UpperAscii('z'), 'Z');
  EXPECT_EQ(UpperAscii('\xE1'), '\xE1');
}

// The passes the programs use, as their full forms give them.
TEST(CleanTextTest, RemovesBlanksAndUpperCases) {
  // The last text is given its length, 4, because it holds a zero byte at which a plain literal
  // would end.
  const std::vector<std::string> texts = {"",
                                          "  a  b  ",
                                          " \tx\t y",
                                          "x 'a b' y",
                                          "abz AZ09[`{@",
                                          "\xE1\xC1\xFA\xDA",
                                          std::string("a\0 b", 4)};
  for (const std::string& text : texts) {
    // The four values are no pass, each pass alone, and both together (1 + 32 = 33).
    for (const std::uint16_t flags :
         {std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{32}, std::uint16_t{33}}) {
      EXPECT_EQ(CleanText(text, flags), CleanTextFully(text, flags)) << Show(text) << " " << flags;
    }
  }
  EXPECT_EQ(CleanText(" \ta B\t", kRemoveBlanks | kToUpper), "AB");
}

TEST(CleanTextTest, ResultIsCutTo255) {
  EXPECT_EQ(CleanText(std::string(300, 'a'), 32), std::string(255, 'A'));
}

// "TEXT=a=b" holds two equals signs and the first must win; in "a@b@@" the single sign at 2 must
// not pass for the pair at 4.
TEST(PositionOfTest, GivesTheFirstOneBasedPosition) {
  struct Case {
    std::string needle, text;
    std::size_t expected;
  };
  const std::vector<Case> cases = {
      {"=", "TEXT=a=b", 5}, {"T", "TEXT", 1}, {"XT", "TEXT", 3},    {"@@", "a@b@@", 4},
      {"Q", "TEXT", 0},     {"", "TEXT", 0},  {"TEXTS", "TEXT", 0}, {"A", "", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PositionOf(c.needle, c.text), c.expected)
        << "needle " << Show(c.needle) << " in " << Show(c.text);
  }
}

// The line tests answer exactly what the CleanText forms they stand for
// answer, on texts that tell them apart: blanks and tabs around and inside,
// lower case, bytes from 128 up, texts shorter than the keyword.
TEST(LineTestsTest, AgreeWithTheCleanTextFormsTheyStandFor) {
  // With 256 blanks before it, the semicolon stands at position 257, beyond the part that is
  // looked at: the text must count as blank and not as starting with a semicolon.
  const std::vector<std::string> texts = {
      "",
      " ",
      "\t \t",
      "; note",
      " \t;x",
      "x;",
      "text=Hi",
      "TeXt=",
      " TEXT=x",
      "TEXT",
      "endmenu",
      " End Menu ",
      "ENDMENUS",
      "EN\tDM ENU",
      "endmenu;x",
      "\xE9ndmenu",
      "menu:",
      "MENU",
      "MACRO:x",
      "macro: x",
      std::string(256, ' ') + ";",
      std::string(260, 'a'),
  };
  const std::vector<std::string> keywords = {"TEXT=", "MENU:", "ENDMENU", "MACRO:"};
  for (const std::string& text : texts) {
    EXPECT_EQ(FirstNonBlankIs(text, ';'), CleanTextFully(text, kTrimLeading).starts_with(';'))
        << Show(text);
    EXPECT_EQ(IsBlankText(text), CleanText(text, kRemoveBlanks).empty()) << Show(text);
    for (const std::string& keyword : keywords) {
      // LeftText takes a signed 16-bit count; the keywords here are at most 7 long, so the cast
      // loses nothing.
      const auto n = static_cast<std::int16_t>(keyword.size());
      EXPECT_EQ(StartsWithKeyword(text, keyword), CleanText(LeftText(text, n), kToUpper) == keyword)
          << Show(text) << " " << keyword;
      EXPECT_EQ(IsWordIgnoringBlanksAndCase(text, keyword),
                CleanText(text, kRemoveBlanks | kToUpper) == keyword)
          << Show(text) << " " << keyword;
    }
  }
  // The cases the readers depend on, checked by hand.
  EXPECT_TRUE(FirstNonBlankIs(" \t; note", ';'));
  EXPECT_FALSE(IsBlankText(" x "));
  EXPECT_TRUE(StartsWithKeyword("Text=Hi", "TEXT="));
  // A leading blank defeats StartsWithKeyword, whereas the word test skips blanks wherever they
  // stand.
  EXPECT_FALSE(StartsWithKeyword(" TEXT=Hi", "TEXT="));
  EXPECT_TRUE(IsWordIgnoringBlanksAndCase(" End\tMenu ", "ENDMENU"));
  // All seven letters match before the semicolon, which is then one character too many.
  EXPECT_FALSE(IsWordIgnoringBlanksAndCase("ENDMENU;", "ENDMENU"));
}

// From position 2 there are still 299 characters, so it is the limit and not the end of the text
// that gives 255.
TEST(ResultLengthTest, LongInputsGiveAtMost255Characters) {
  const std::string long_text(300, 'a');
  EXPECT_EQ(TextFrom(long_text, 1).size(), 255u);
  EXPECT_EQ(LeftText(long_text, 300).size(), 255u);
  EXPECT_EQ(MidText(long_text, 2, 300).size(), 255u);
}

}  // namespace
}  // namespace zent
