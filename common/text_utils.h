// The string operations that both programs use for all text handling: cutting
// a line into keyword and value, removing or normalising blanks, changing
// letter case, mapping the characters of a flag-set text and writing numbers
// as digits.
//
// Every operation is a pure function: texts are taken by value (at most 255
// characters, as every text of the programs is), results are at most 255
// characters, nothing is ever reported. Positions are 1-based. A blank is a
// space (32) or a tab (9); letters are the ASCII letters only, so bytes from
// 128 up never change case.
#ifndef ZENT_COMMON_TEXT_UTILS_H_
#define ZENT_COMMON_TEXT_UTILS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace zent {

// Flags of CleanText, one bit per pass. The passes run in the order of their
// values (KeepQuoted has no pass of its own).
enum CleanFlags : std::uint16_t {
  kRemoveBlanks = 1,
  kTrimLeading = 2,
  kTrimTrailing = 4,
  kCompressBlanks = 8,
  kKeepQuoted = 16,  // protects quoted sections in the passes 1, 8, 32, 64, 128
  kToUpper = 32,
  kToLower = 64,
  kRemoveControls = 128,
};

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// `c` in upper case when it is an ASCII letter; every other byte as it is.
inline char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

// The first `count` characters; empty for a count of 0 or less.
std::string LeftText(std::string_view text, std::int16_t count);

// The characters from `position` to the end; a position of 0 or less counts as
// 1, a position past the end gives the empty text.
std::string TextFrom(std::string_view text, std::int16_t position);

// Up to `count` characters from `position`; a count of 0 or less gives the
// empty text. The position is unsigned: 0 counts as 1, a position past the end
// (and so every value from 32768 up, which a signed caller sees as negative)
// gives the empty text.
std::string MidText(std::string_view text, std::uint16_t position, std::int16_t count);

// Maps each character found in `from` to the character at the same position of
// `to` (a space when `to` is shorter); other characters pass unchanged.
std::string TranslateText(std::string_view text, std::string_view from, std::string_view to);

// Justifies `text` in a field of exactly `width` characters (above 255 counts
// as 255) filled with `fill`: mode 1 right, mode 2 centre, any other left.
std::string PadText(std::string_view text, char fill, std::uint16_t width, std::int16_t mode);

// Runs the passes that `flags` selects (CleanFlags) over `text`.
std::string CleanText(std::string_view text, std::uint16_t flags);

// Writes the low 8 (kind 1), 16 (kind 2) or 32 (kind 4) bits of `value` as an
// unsigned number in `base` (2 to 36), right-justified with '0' in `width`
// when the digits fit and width is at most 255. An invalid kind or base gives
// the empty text.
std::string NumberToText(std::int32_t value, std::uint16_t kind, std::uint16_t base,
                         std::uint16_t width);

// Shortcuts for the tests the readers make on every line, with the results
// of the CleanText forms named, but without building a text:
//  - CleanText(text, kTrimLeading) starts with `c`;
bool FirstNonBlankIs(std::string_view text, char c);
//  - CleanText(text, kRemoveBlanks) is empty;
bool IsBlankText(std::string_view text);
//  - CleanText(LeftText(text, n), kToUpper) == keyword, n the keyword's
//    length (a keyword of upper-case letters and signs, at most 255 long);
//    (defined here: the readers ask it several times for every line);
inline bool StartsWithKeyword(std::string_view text, std::string_view keyword) {
  if (text.size() < keyword.size()) return false;
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    const char c = text[i];
    if (((c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c) != keyword[i]) {
      return false;
    }
  }
  return true;
}
//  - CleanText(text, kRemoveBlanks | kToUpper) == word (an upper-case word
//    without blanks).
bool IsWordIgnoringBlanksAndCase(std::string_view text, std::string_view word);

// True when `a` and `b` differ at most in the case of ASCII letters.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// The 1-based position of the first occurrence of `needle` in `text`, 0 when
// there is none or `needle` is empty.
// Defined here, as the readers call it for nearly every line.
inline std::size_t PositionOf(std::string_view needle, std::string_view text) {
  if (needle.empty()) return 0;
  // Most needles are one character: a plain character search finds the same
  // first occurrence without the general substring search around it.
  const std::size_t found = needle.size() == 1 ? text.find(needle[0]) : text.find(needle);
  return found == std::string_view::npos ? 0 : found + 1;
}

// True when `text` holds `needle` anywhere.
inline bool Contains(std::string_view text, std::string_view needle) {
  return text.find(needle) != std::string_view::npos;
}

}  // namespace zent

#endif  // ZENT_COMMON_TEXT_UTILS_H_
