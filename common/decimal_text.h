// The decimal text of an integer as std::to_string writes it ("-" before the
// digits of a negative value, no leading zeros, "0" for zero), made in a
// buffer of its own instead of a string, for writers that format many
// numbers into one larger text.
#ifndef ZENT_COMMON_DECIMAL_TEXT_H_
#define ZENT_COMMON_DECIMAL_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace zent {

class DecimalText {
 public:
  explicit DecimalText(int value) {
    // The magnitude as unsigned, so that the most negative int has one too.
    unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
      digits_[--begin_] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits_[--begin_] = '-';
  }
  std::string_view view() const {
    return std::string_view(digits_ + begin_, sizeof digits_ - begin_);
  }

 private:
  // A sign and every digit of the largest magnitude, written from the end.
  char digits_[std::numeric_limits<unsigned>::digits10 + 2];
  std::size_t begin_ = sizeof digits_;
};

}  // namespace zent

#endif  // ZENT_COMMON_DECIMAL_TEXT_H_
