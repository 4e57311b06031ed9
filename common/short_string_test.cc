/*
 * Checks that assigning to a ShortString cuts at the capacity and copes with a source that
 * overlaps the target.
 */
#include "common/short_string.h"

#include <gtest/gtest.h>

#include <string>

namespace zent {
namespace {

TEST(ShortStringTest, AssigningKeepsAtMostTheCapacity) {
  struct Case {
    const char* earlier;
    const char* assigned;
    const char* kept;
  };
  const Case cases[] = {
      {"", "ABCDEFGHIJ", "ABCDEF"},  // longer than the capacity
      {"ABCDEF", "XY", "XY"},        // shorter than what was there
      {"XY", "ABCD", "ABCD"},        // longer than what was there
      {"ABCD", "", ""},
  };
  for (const Case& c : cases) {
    ShortString<6> text(c.earlier);
    text = c.assigned;
    EXPECT_EQ(text.str(), c.kept) << c.earlier << " <- " << c.assigned;
  }
}

TEST(ShortStringTest, APartOfItselfCanBeAssigned) {
  ShortString<8> tail("ABCDEFGH");
  // The five characters at offset 3 overlap their destination at offset 0, so they have to be
  // moved with overlap allowed before the length drops from 8 to 5.
  tail = tail.view().substr(3);
  EXPECT_EQ(tail.str(), "DEFGH");
  ShortString<8> head("ABCDEFGH");
  head = head.view().substr(0, 2);
  EXPECT_EQ(head.str(), "AB");
  ShortString<8> whole("ABC");
  whole = whole.view();
  EXPECT_EQ(whole.str(), "ABC");
}

}  // namespace
}  // namespace zent
