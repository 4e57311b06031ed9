#include "common/decimal_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace zent {
namespace {

TEST(DecimalTextTest, WritesSignAndDigitsWithoutLeadingZeros) {
  // INT_MIN is the tightest case: its magnitude exists only as unsigned, and with a 32-bit int its
  // 11 characters fill digits_ (9 + 2) exactly.
  struct Case {
    int value;
    const char* text;
  } const cases[] = {
      {0, "0"},
      {7, "7"},
      {10, "10"},
      {255, "255"},
      {-1, "-1"},
      {-10, "-10"},
      {32767, "32767"},
      {-32768, "-32768"},
      {100000, "100000"},
      {INT_MAX, "2147483647"},
      {INT_MIN, "-2147483648"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecimalText(c.value).view(), c.text) << "value " << c.value;
  }
}

// Every value a menu record field holds (Sec is signed 16-bit, Type, Fg and
// Bg are bytes) is written as std::to_string writes it.
TEST(DecimalTextTest, AgreesWithToStringOverEveryRecordField) {
  for (int value = -32768; value <= 32767; ++value) {
    ASSERT_EQ(DecimalText(value).view(), std::to_string(value)) << "value " << value;
  }
}

TEST(DecimalTextTest, AgreesWithToStringAroundEveryPowerOfTen) {
  for (long long power = 1; power <= INT_MAX; power *= 10) {
    // The digit count changes here: 1000 gives 999, 1000, 1001 and their negatives. Power 1 brings
    // in 0 from both sides.
    for (long long value : {power - 1, power, power + 1, -power + 1, -power, -power - 1}) {
      if (value < INT_MIN || value > INT_MAX) continue;
      const int v = static_cast<int>(value);
      ASSERT_EQ(DecimalText(v).view(), std::to_string(v)) << "value " << v;
    }
  }
}

}  // namespace
}  // namespace zent
