/*
 * Checks the code page 437 lookups by sampled entries and by sweeps over byte ranges. The samples
 * pin single results, among them characters that must have no byte, while the sweeps hold rules
 * for a whole range. The tests share no state, so their order does not matter.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace zent {
namespace {

TEST(Cp437ToAsciiTest, KnownForms) {
  const struct {
    unsigned char byte;
    std::string_view ascii;
  } cases[] = {
      {0xAE, "<<"}, {0xAF, ">>"}, {0xFE, "*"},  {0xC4, "-"},   {0xB3, "|"},  {0xDA, "+"},
      {0xC5, "+"},  {0xCD, "="},  {0xBA, "|"},  {0xB0, "#"},   {0xDB, "#"},  {0x9F, "f"},
      {0x82, "e"},  {0x8E, "A"},  {0xE1, "ss"}, {0xAB, "1/2"}, {0xF2, ">="}, {0xFF, " "},
      {0, " "},     {1, "o"},     {27, "<"},    {127, "^"},    {'A', "A"},   {'~', "~"},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437ToAscii(c.byte), c.ascii) << "byte " << int{c.byte};
}

TEST(Cp437ToAsciiTest, EveryFormIsOneToThreePrintableCharacters) {
  // The counter is an int because an unsigned char would wrap from 255 to 0 and never reach 256.
  for (int b = 0; b < 256; ++b) {
    const std::string_view ascii = Cp437ToAscii(static_cast<unsigned char>(b));
    SCOPED_TRACE("byte " + std::to_string(b));
    EXPECT_GE(ascii.size(), 1u);
    EXPECT_LE(ascii.size(), 3u);
    // A byte of a UTF-8 sequence fails whether char is signed or not: as a negative value it
    // misses the lower bound, otherwise the upper.
    for (char c : ascii) EXPECT_TRUE(c >= 32 && c < 127) << int{c};
  }
}

TEST(Cp437TablesTest, PrintableAsciiStandsForItselfInBothTables) {
  for (int b = 0x20; b < 0x7F; ++b) {
    const std::string itself(1, static_cast<char>(b));
    EXPECT_EQ(Cp437ToUtf8(static_cast<unsigned char>(b)), itself) << "byte " << b;
    EXPECT_EQ(Cp437ToAscii(static_cast<unsigned char>(b)), itself) << "byte " << b;
  }
  // The entries on either side of the printable run are the tables' own.
  EXPECT_EQ(Cp437ToUtf8(0x1F), "▼");
  EXPECT_EQ(Cp437ToUtf8(0x7F), "⌂");
  EXPECT_EQ(Cp437ToUtf8(0x80), "Ç");
  EXPECT_EQ(Cp437ToAscii(0x1F), "v");
  EXPECT_EQ(Cp437ToAscii(0x80), "C");
}

// þ (U+00FE) lands the binary search on ÿ (U+00FF), so the equality check gives -1; U+1F600 lies
// past the last entry, ■ (U+25A0), so the end check does.
TEST(Cp437FromCodePointTest, TheCharactersOfTheTableAndNoOthers) {
  const struct {
    char32_t code_point;
    int byte;
  } cases[] = {
      {U'A', 'A'},  {U'\t', 9},        {U'\x1B', 27},       {U'\x7F', 127}, {U'Ç', 0x80},
      {U'─', 0xC4}, {U'│', 0xB3},      {U'«', 0xAE},        {U'■', 0xFE},   {U'ƒ', 0x9F},
      {U'ß', 0xE1}, {U'\u00A0', 0xFF}, {U'≈', 0xF7},        {U'₧', 0x9E},   {U'€', -1},
      {U'β', -1},   {U'☺', -1},        {U'←', -1},          {U'♪', -1},     {U'⌂', -1},
      {U'ÿ', 0x98}, {U'þ', -1},        {U'\U0001F600', -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437FromCodePoint(c.code_point), c.byte)
        << "U+" << std::hex << static_cast<unsigned>(c.code_point);
  }
}

}  // namespace
}  // namespace zent
