// Text forms that the programs do not use, kept for the tests and the fuzz
// models as plain statements of what the programs' fast paths compute: the
// whole CleanText with every pass and quoted sections, numbers in any base,
// the translation of alphabets and flag bytes as strings.
#ifndef ZENT_TESTS_SUPPORT_TEXT_FORMS_H_
#define ZENT_TESTS_SUPPORT_TEXT_FORMS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/text_utils.h"

namespace zent {

// The passes of CleanTextFully besides kRemoveBlanks and kToUpper, one bit
// each; the passes run in the order of their values (KeepQuoted has no pass
// of its own).
enum MoreCleanFlags : std::uint16_t {
  kTrimLeading = 2,
  kTrimTrailing = 4,
  kCompressBlanks = 8,
  kKeepQuoted = 16,  // protects quoted sections in the passes 1, 8, 32, 64, 128
  kToLower = 64,
  kRemoveControls = 128,
};

// Runs the passes that `flags` selects (CleanFlags, MoreCleanFlags) over
// `text`; the result is cut to 255 characters. For kRemoveBlanks and kToUpper
// alone it is CleanText.
std::string CleanTextFully(std::string_view text, std::uint16_t flags);

// Maps each character found in `from` to the character at the same position of
// `to` (a space when `to` is shorter); other characters pass unchanged.
std::string TranslateText(std::string_view text, std::string_view from, std::string_view to);

// Writes the low 8 (kind 1), 16 (kind 2) or 32 (kind 4) bits of `value` as an
// unsigned number in `base` (2 to 36), right-justified with '0' in `width`
// when the digits fit and width is at most 255. An invalid kind or base gives
// the empty text.
std::string NumberToText(std::int32_t value, std::uint16_t kind, std::uint16_t base,
                         std::uint16_t width);

namespace testing {
// `text` between angle brackets, control and high bytes as \xHH: readable in
// a failure message.
std::string Show(std::string_view text);
}  // namespace testing

// The eight-character flag-set text of a flag byte, built a bit at a time.
std::string ByteToFlagSet(std::uint8_t flags);

}  // namespace zent

#endif  // ZENT_TESTS_SUPPORT_TEXT_FORMS_H_
