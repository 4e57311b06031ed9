/*
 * Checks the conversion between UTF-8 and code page 437 in both directions, and the report of the
 * first character that cannot be converted. A table pairs each input with its decoded text and
 * every field of the fault, so fields that do not apply are checked to keep their defaults. The
 * round trip over all byte values ties the two directions together.
 */
#include "common/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zent {
namespace {

using namespace std::string_literals;
using Kind = Utf8Fault::Kind;

TEST(Utf8ToCp437Test, CharactersAndFaults) {
  // The column counts decoded characters, not UTF-8 bytes. C0 can never be a lead, so "\xC0\xAF"
  // gives two "?", one per byte, while "\xE0\x80\xAF" is read whole before it is refused and gives
  // one. After "\xE2\x94" the x is kept, as only the bytes that belong to the broken sequence are
  // skipped.
  const struct {
    std::string utf8;
    std::string cp437;
    Kind kind;
    std::size_t column;
    char32_t code_point;
    std::string bytes;
  } cases[] = {
      {"plain\tASCII \x01\x1B\x7F\0"s, "plain\tASCII \x01\x1B\x7F\0"s, Kind::kNone, 0, 0, ""},
      {"\xE2\x94\x80", "\xC4", Kind::kNone, 0, 0, ""},  // ─
      {"«Menü»",
       "\xAE"
       "Men\x81\xAF",
       Kind::kNone, 0, 0, ""},
      {"\xC2\xA0┌─┐ ■ ƒ", "\xFF\xDA\xC4\xBF \xFE \x9F", Kind::kNone, 0, 0, ""},
      {"€", "?", Kind::kNotInCodePage, 1, U'€', ""},
      {"a☺b", "a?b", Kind::kNotInCodePage, 2, U'☺', ""},   // the glyph of byte 1
      {"─→", "\xC4?", Kind::kNotInCodePage, 2, U'→', ""},  // the glyph of Ctrl-Z
      {"a\xF0\x9F\x98\x80", "a?", Kind::kNotInCodePage, 2, U'\U0001F600', ""},
      {"ab\xFF", "ab?", Kind::kMalformed, 3, 0, "\xFF"},
      {"\x80x", "?x", Kind::kMalformed, 1, 0, "\x80"},
      {"\xE2\x94x", "?x", Kind::kMalformed, 1, 0, "\xE2\x94"},        // cut short
      {"x\xE2", "x?", Kind::kMalformed, 2, 0, "\xE2"},                // cut by the line end
      {"\xC0\xAF", "??", Kind::kMalformed, 1, 0, "\xC0"},             // overlong "/"
      {"\xE0\x80\xAF", "?", Kind::kMalformed, 1, 0, "\xE0\x80\xAF"},  // overlong "/"
      {"\xED\xA0\x80", "?", Kind::kMalformed, 1, 0, "\xED\xA0\x80"},  // a surrogate
      {"\xF4\x90\x80\x80", "?", Kind::kMalformed, 1, 0, "\xF4\x90\x80\x80"},
      {"€ \xFF", "? ?", Kind::kNotInCodePage, 1, U'€', ""},  // the first fault counts
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    const Utf8Decoding got = Utf8ToCp437(c.utf8);
    EXPECT_EQ(got.text, c.cp437);
    EXPECT_EQ(got.fault.kind, c.kind);
    EXPECT_EQ(got.fault.column, c.column);
    EXPECT_EQ(got.fault.code_point, c.code_point);
    EXPECT_EQ(got.fault.bytes, c.bytes);
  }
}

TEST(Utf8ToCp437Test, LengthCountsCodePage437Bytes) {
  // The input is 18 bytes of UTF-8, three per character; the limit of 4 applies to the output.
  EXPECT_EQ(Utf8ToCp437("──────", 4).text, "\xC4\xC4\xC4\xC4");
  // What lies beyond the length is not looked at.
  const Utf8Decoding cut = Utf8ToCp437("ab€\xFF", 2);
  EXPECT_EQ(cut.text, "ab");
  // Decoding stops once "ab" fills the text, so neither the euro sign nor the FF behind it is
  // reported.
  EXPECT_EQ(cut.fault.kind, Kind::kNone);
}

TEST(Cp437TextToUtf8Test, HighBytesBecomeCharactersAsciiStays) {
  // The s suffix keeps the text whole past its NUL; the A after it is a letter, not part of the
  // escape.
  EXPECT_EQ(Cp437TextToUtf8("\t\x01\x1B\x7F\r\n\0A"s), "\t\x01\x1B\x7F\r\n\0A"s);
  EXPECT_EQ(Cp437TextToUtf8("\xC4\xFF\x80\xAE"), "─\xC2\xA0Ç«");
}

TEST(Cp437TextToUtf8Test, EveryByteComesBack) {
  std::string all;
  // The counter is an int because an unsigned char would wrap to 0 and never reach 256.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const Utf8Decoding back = Utf8ToCp437(Cp437TextToUtf8(all));
  EXPECT_EQ(back.fault.kind, Kind::kNone);
  EXPECT_EQ(back.text, all);
}

TEST(CodePointNameTest, FourHexDigitsAtLeast) {
  EXPECT_EQ(CodePointName(U'A'), "U+0041");
  EXPECT_EQ(CodePointName(U'€'), "U+20AC");
  // Four digits are the minimum width, so a longer code point is not cut.
  EXPECT_EQ(CodePointName(U'\U0001F600'), "U+1F600");
}

}  // namespace
}  // namespace zent
