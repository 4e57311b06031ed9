// The string operations that both programs use for all text handling. Each is
// a pure function of texts of at most 255 characters, as every text of the
// programs is, giving at most 255; nothing is ever reported. Positions are
// 1-based. A blank is a space (32) or a tab (9); letters are the ASCII letters
// only, so bytes from 128 up never change case.
#ifndef ZENT_COMMON_TEXT_UTILS_H_
#define ZENT_COMMON_TEXT_UTILS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace zent {

// Flags of CleanText, one bit per pass; blanks are removed before letters
// are upper-cased.
enum CleanFlags : std::uint16_t {
  kRemoveBlanks = 1,
  kToUpper = 32,
};

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The ASCII letters upper-cased, every other byte as it is: DOS names,
// keywords and menu names fold 'a'..'z' alone, whatever the locale.
constexpr char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}
inline std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperAscii(c);
  return upper;
}

// The first `count` characters; empty for a count of 0 or less.
std::string LeftText(std::string_view text, std::int16_t count);

// The characters from `position` to the end; a position of 0 or less counts as
// 1, a position past the end gives the empty text.
std::string TextFrom(std::string_view text, std::int16_t position);

// Up to `count` characters from `position`; a count of 0 or less gives the
// empty text. The position is unsigned: 0 counts as 1, a position past the end
// (and so every value from 32768 up, which a signed caller sees as negative)
// gives the empty text. A view into `text`.
std::string_view MidText(std::string_view text, std::uint16_t position, std::int16_t count);

// Justifies `text` in a field of exactly `width` characters (above 255 counts
// as 255) filled with `fill`: mode 1 right, mode 2 centre, any other left.
std::string PadText(std::string_view text, char fill, std::uint16_t width, std::int16_t mode);

// `text` (its first 255 characters) with the passes that `flags` selects
// (CleanFlags): kRemoveBlanks drops every blank, kToUpper upper-cases the
// ASCII letters.
std::string CleanText(std::string_view text, std::uint16_t flags);

// The tests the readers make on every line, each on the first 255
// characters of `text` and without building a text:
//  - the first character that is not a blank is `c` (false when there is
//    none);
bool FirstNonBlankIs(std::string_view text, char c);
//  - every character is a blank (true for the empty text);
bool IsBlankText(std::string_view text);
//  - the text starts with `keyword` (upper-case letters and signs, at most
//    255 long) in any case of its ASCII letters; defined here, as the
//    readers ask it several times for every line;
inline bool StartsWithKeyword(std::string_view text, std::string_view keyword) {
  if (text.size() < keyword.size()) return false;
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    if (UpperAscii(text[i]) != keyword[i]) return false;
  }
  return true;
}
//  - the characters that are not blanks, in any case of their ASCII
//    letters, are exactly `word` (an upper-case word without blanks).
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

}  // namespace zent

#endif  // ZENT_COMMON_TEXT_UTILS_H_
