#include "common/ascii_case.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zent {
namespace {

TEST(AsciiCaseTest, OnlyAsciiLettersChange) {
  EXPECT_EQ(UpperAscii(std::string_view("top.mnu Az@[`{")), "TOP.MNU AZ@[`{");
  // Bytes of code page 437 above 127 (an accented letter, a box corner).
  EXPECT_EQ(UpperAscii(std::string_view("\x82\xDA\x81")), "\x82\xDA\x81");
  EXPECT_EQ(UpperAscii('z'), 'Z');
  EXPECT_EQ(UpperAscii('\xE1'), '\xE1');
}

TEST(AsciiCaseTest, AWordChangesAsItsBytesOneByOne) {
  // Every byte value at every place, beside neighbours that are letters,
  // bytes above 127 and the bytes next to 'a' and 'z'.
  const unsigned char neighbours[] = {'a', 'z', '`', '{', 0x80, 0xE1, 0xFF, 0x00};
  for (unsigned value = 0; value < 256; ++value) {
    for (unsigned place = 0; place < 8; ++place) {
      std::uint64_t word = 0;
      std::uint64_t want = 0;
      for (unsigned i = 0; i < 8; ++i) {
        const unsigned char c = i == place ? static_cast<unsigned char>(value) : neighbours[i];
        word |= std::uint64_t{c} << (8 * i);
        want |= std::uint64_t{static_cast<unsigned char>(UpperAscii(static_cast<char>(c)))}
                << (8 * i);
      }
      ASSERT_EQ(UpperAsciiWord(word), want) << "byte " << value << " at " << place;
    }
  }
}

}  // namespace
}  // namespace zent
