#include "common/ascii_case.h"

#include <gtest/gtest.h>

namespace zent {
namespace {

TEST(AsciiCaseTest, OnlyAsciiLettersChange) {
  EXPECT_EQ(UpperAscii(std::string_view("top.mnu Az@[`{")), "TOP.MNU AZ@[`{");
  // Bytes of code page 437 above 127 (an accented letter, a box corner).
  EXPECT_EQ(UpperAscii(std::string_view("\x82\xDA\x81")), "\x82\xDA\x81");
  EXPECT_EQ(UpperAscii('z'), 'Z');
  EXPECT_EQ(UpperAscii('\xE1'), '\xE1');
}

}  // namespace
}  // namespace zent
