/*
 * Checks the conversion between a flag byte and its eight-character text. Hand-written cases fix
 * the accepted characters and the bit order, then two loops over all 256 byte values check that
 * the conversions undo each other and that the compile-time table gives the same texts as
 * ByteToFlagSet.
 */
#include "common/flag_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/text_forms.h"

namespace zent {
namespace {

TEST(FlagSetTest, ValidOnlyWithDashOrUpperXInTheFirstEightPositions) {
  struct Case {
    std::string text;
    bool valid;
  };
  // Position 8 is the last one examined: "-------x" fails there, while "--------X" passes because
  // its 'X' is the ninth character. Seven dashes fail by length alone.
  const std::vector<Case> cases = {
      {"--------", true},  {"XXXXXXXX", true},   {"X-X-----", true},  {"x-------", false},
      {"-------x", false}, {"------- ", false},  {"-------0", false}, {"X---+---", false},
      {"--------X", true}, {"XXXXXXXX??", true}, {"-------", false},  {"XXXX", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FlagSetValid(c.text), c.valid) << "<" << c.text << ">";
  }
}

TEST(FlagSetTest, ConvertsBothWaysWithBitZeroFirst) {
  struct Case {
    int byte;
    std::string text;
  };
  // 160 is 128 + 32, bits 7 and 5, so 'X' stands at positions 8 and 6. Lopsided values such as 1
  // and 128 would expose a reversed bit order, which 0 and 255 cannot.
  const std::vector<Case> cases = {
      {0, "--------"},   {1, "X-------"}, {5, "X-X-----"},   {128, "-------X"},
      {255, "XXXXXXXX"}, {6, "-XX-----"}, {160, "-----X-X"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ByteToFlagSet(static_cast<std::uint8_t>(c.byte)), c.text) << "byte " << c.byte;
    EXPECT_EQ(FlagSetText(static_cast<std::uint8_t>(c.byte)), c.text) << "byte " << c.byte;
    EXPECT_EQ(FlagSetToByte(c.text), c.byte) << "<" << c.text << ">";
  }
}

TEST(FlagSetTest, ToByteUsesOnlyTheFirstEightCharacters) {
  EXPECT_EQ(FlagSetToByte("X-------X"), 1);
  EXPECT_EQ(FlagSetToByte("--------XXXX"), 0);
  // The eighth character sets bit 7, which is 128; the 'X' after it has no bit and must change
  // nothing.
  EXPECT_EQ(FlagSetToByte("-------XX-"), 128);
}

TEST(FlagSetTest, RoundTripsEveryByte) {
  // Counted in an int, since a std::uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<std::uint8_t>(value);
    const std::string text = ByteToFlagSet(byte);
    ASSERT_EQ(text.size(), kFlagSetLength) << "byte " << value;
    ASSERT_TRUE(FlagSetValid(text)) << "byte " << value << " <" << text << ">";
    ASSERT_EQ(FlagSetToByte(text), byte) << "byte " << value << " <" << text << ">";
  }
}

TEST(FlagSetTest, TableAgreesWithByteToFlagSetForEveryByte) {
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<std::uint8_t>(value);
    ASSERT_EQ(FlagSetText(byte), ByteToFlagSet(byte)) << "byte " << value;
  }
}

}  // namespace
}  // namespace zent
