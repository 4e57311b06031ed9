/*
 * Cuts, pads, cleans and compares short texts without keeping any state between calls.
 * Out-of-range counts and positions are settled before they are turned into unsigned sizes or
 * indexes, so they give a defined result instead of an exception. Functions that build a text
 * limit it to kMaxText, while the line tests look at no more than that many characters.
 */
#include "common/text_utils.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "common/short_string.h"

namespace zent {
namespace {}  // namespace

std::string LeftText(std::string_view text, std::int16_t count) {
  if (count <= 0) return "";
  // The count is positive here; a negative one would turn into a huge size in the cast.
  return CutText(text, std::min(static_cast<std::size_t>(count), kMaxText));
}

std::string TextFrom(std::string_view text, std::int16_t position) {
  const std::size_t start = position <= 0 ? 1 : static_cast<std::size_t>(position);
  if (start > text.size()) return "";
  return CutText(text.substr(start - 1), kMaxText);
}

std::string_view MidText(std::string_view text, std::uint16_t position, std::int16_t count) {
  const std::size_t start = position == 0 ? 1 : position;
  if (start > text.size() || count <= 0) return {};
  return text.substr(start - 1, std::min(static_cast<std::size_t>(count), kMaxText));
}

std::string PadText(std::string_view text, char fill, std::uint16_t width, std::int16_t mode) {
  const std::size_t w = std::min(static_cast<std::size_t>(width), kMaxText);
  const std::size_t length = text.size();
  if (length > w) {
    // Too long: keep the end (right), the middle (centre) or the start (left).
    const std::size_t surplus = length - w;
    // Centring "abcdef" in 3 leaves a surplus of 3 and drops 3 / 2 = 1 in front, giving "bcd".
    const std::size_t drop = mode == 1 ? surplus : mode == 2 ? surplus / 2 : 0;
    return std::string(text.substr(drop, w));
  }
  const std::size_t surplus = w - length;
  // An odd fill character goes behind: "abc" centred in 6 has 1 before and 2 after.
  const std::size_t before = mode == 1 ? surplus : mode == 2 ? surplus / 2 : 0;
  std::string out(w, fill);
  out.replace(before, length, text);
  return out;
}

std::string CleanText(std::string_view text, std::uint16_t flags) {
  // The cut comes before the blanks go, so characters past the limit never move up into the
  // result.
  std::string out(text.substr(0, kMaxText));
  if (flags & kRemoveBlanks) std::erase_if(out, IsBlank);
  if (flags & kToUpper) {
    for (char& c : out) c = UpperAscii(c);
  }
  return out;
}

bool FirstNonBlankIs(std::string_view text, char c) {
  text = text.substr(0, kMaxText);
  for (const char ch : text) {
    if (!IsBlank(ch)) return ch == c;
  }
  return false;
}

bool IsBlankText(std::string_view text) {
  text = text.substr(0, kMaxText);
  return std::all_of(text.begin(), text.end(), IsBlank);
}

bool IsWordIgnoringBlanksAndCase(std::string_view text, std::string_view word) {
  text = text.substr(0, kMaxText);
  std::size_t matched = 0;
  for (const char c : text) {
    if (IsBlank(c)) continue;
    // The length test must come first, as it keeps word[matched] within the word.
    if (matched == word.size() || UpperAscii(c) != word[matched]) return false;
    ++matched;
  }
  return matched == word.size();
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

}  // namespace zent
