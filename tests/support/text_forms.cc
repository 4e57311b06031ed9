#include "tests/support/text_forms.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "common/escaped_bytes.h"
#include "common/flag_set.h"
#include "common/short_string.h"
#include "common/text_utils.h"

namespace zent {
namespace {

// The index of a character is its digit value, so the 36 characters set the highest base.
constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Marks the characters inside quoted sections. Each call starts outside quotes;
// a section opened by one quote character closes only at the same character
// and runs to the end of the text when it never closes. The quote characters
// themselves stay unmarked: no pass touches them anyway, as none of them is a
// blank, a letter or a control byte.
// Without quote tracking the mask is empty and nothing is protected
// (Protected below), which keeps the common passes free of extra work.
std::vector<bool> ProtectedMask(std::string_view text, bool keep_quoted) {
  if (!keep_quoted) return {};
  std::vector<bool> mask(text.size(), false);
  char open = '\0';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (open == '\0') {
      if (c == '\'' || c == '"') open = c;
    } else if (c == open) {
      open = '\0';
    } else {
      // The other quote character lands here too and opens nothing. In `a 'b c'` positions 3 to 5
      // are marked: the b, the blank and the c.
      mask[i] = true;
    }
  }
  return mask;
}

bool Protected(const std::vector<bool>& mask, std::size_t i) { return !mask.empty() && mask[i]; }

// Removes NUL and the codes 10 to 13; a tab (9) stays.
bool IsControlToRemove(char c) { return c == '\0' || (c >= '\n' && c <= '\r'); }

std::string RemoveBlanks(std::string_view text, bool keep_quoted) {
  // The mask fits only this exact text. A pass that drops characters shifts the positions, so each
  // pass builds its own.
  const std::vector<bool> mask = ProtectedMask(text, keep_quoted);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (Protected(mask, i) || !IsBlank(text[i])) out += text[i];
  }
  return out;
}

// No mask is needed: no quote can have opened before the first character that is not blank.
std::string TrimLeading(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  return std::string(text.substr(first));
}

// Blanks at the end go even when an unclosed quote protects them from the other passes.
std::string TrimTrailing(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(0, end));
}

std::string CompressBlanks(std::string_view text, bool keep_quoted) {
  const std::vector<bool> mask = ProtectedMask(text, keep_quoted);
  std::string out;
  bool in_run = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (Protected(mask, i) || !IsBlank(text[i])) {
      out += text[i];
      in_run = false;
    } else if (!in_run) {
      out += ' ';
      in_run = true;
    }
  }
  return out;
}

// Shifts the unprotected letters between `low` and `high` by `shift`.
std::string ChangeCase(std::string_view text, bool keep_quoted, char low, char high, int shift) {
  const std::vector<bool> mask = ProtectedMask(text, keep_quoted);
  // The length does not change, so the mask built from `text` also fits `out`.
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (!Protected(mask, i) && out[i] >= low && out[i] <= high)
      out[i] = static_cast<char>(out[i] + shift);
  }
  return out;
}

std::string RemoveControls(std::string_view text, bool keep_quoted) {
  const std::vector<bool> mask = ProtectedMask(text, keep_quoted);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (Protected(mask, i) || !IsControlToRemove(text[i])) out += text[i];
  }
  return out;
}

}  // namespace

std::string TranslateText(std::string_view text, std::string_view from, std::string_view to) {
  std::string out = CutText(text, kMaxText);
  for (char& c : out) {
    // The first match in `from` counts, and each character is mapped once, so "ab" to "ba" swaps
    // the two. With `from` "abc" and `to` "xy", "abca" becomes "xy x".
    const std::size_t k = from.find(c);
    if (k == std::string_view::npos) continue;
    c = k < to.size() ? to[k] : ' ';
  }
  return out;
}

namespace {

// The passes without quoted sections, which protect nothing: each works in
// place on the one copy of the text.
std::string CleanUnquoted(std::string_view text, std::uint16_t flags) {
  std::string out(text.substr(0, kMaxText));
  if (flags & kRemoveBlanks) std::erase_if(out, IsBlank);
  if (flags & kTrimLeading) {
    std::size_t first = 0;
    while (first < out.size() && IsBlank(out[first])) ++first;
    out.erase(0, first);
  }
  if (flags & kTrimTrailing) {
    std::size_t end = out.size();
    while (end > 0 && IsBlank(out[end - 1])) --end;
    out.resize(end);
  }
  if (flags & kCompressBlanks) {
    // `kept` never passes the character being read, so writing into the same string overwrites
    // nothing still unread. "a   b" leaves `kept` at 3, and the resize drops the rest.
    std::size_t kept = 0;
    bool in_run = false;
    for (const char c : out) {
      if (!IsBlank(c)) {
        out[kept++] = c;
        in_run = false;
      } else if (!in_run) {
        out[kept++] = ' ';
        in_run = true;
      }
    }
    out.resize(kept);
  }
  if (flags & kToUpper) {
    for (char& c : out) c = UpperAscii(c);
  }
  // This runs after the upper-case pass, so with both flags set the letters end up in lower case.
  if (flags & kToLower) {
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
  }
  // A control byte that is not a blank splits a run of blanks in the compress pass. Removing it
  // only now leaves the blanks on both sides.
  if (flags & kRemoveControls) std::erase_if(out, IsControlToRemove);
  return out;
}

}  // namespace

std::string CleanTextFully(std::string_view text, std::uint16_t flags) {
  const bool keep_quoted = (flags & kKeepQuoted) != 0;
  if (!keep_quoted) return CleanUnquoted(text, flags);
  std::string out(text.substr(0, kMaxText));
  if (flags & kRemoveBlanks) out = RemoveBlanks(out, keep_quoted);
  if (flags & kTrimLeading) out = TrimLeading(out);
  if (flags & kTrimTrailing) out = TrimTrailing(out);
  if (flags & kCompressBlanks) out = CompressBlanks(out, keep_quoted);
  if (flags & kToUpper) out = ChangeCase(out, keep_quoted, 'a', 'z', 'A' - 'a');
  if (flags & kToLower) out = ChangeCase(out, keep_quoted, 'A', 'Z', 'a' - 'A');
  if (flags & kRemoveControls) out = RemoveControls(out, keep_quoted);
  return CutText(out, kMaxText);
}

std::string NumberToText(std::int32_t value, std::uint16_t kind, std::uint16_t base,
                         std::uint16_t width) {
  if (base < 2 || base > 36) return "";
  // The conversion wraps modulo 2^32, so -1 becomes 4294967295 and no sign is ever written; kind 1
  // then cuts it to 255.
  std::uint32_t number = static_cast<std::uint32_t>(value);
  switch (kind) {
    case 1:
      number &= 0xFFu;
      break;
    case 2:
      number &= 0xFFFFu;
      break;
    case 4:
      break;
    default:
      return "";
  }
  std::string digits;
  // The body runs at least once, so zero gives "0". Digits come out lowest first: 10 in base 2
  // gives 0, 1, 0, 1, which the reversal turns into "1010".
  do {
    digits += kDigits[number % base];
    number /= base;
  } while (number != 0);
  std::reverse(digits.begin(), digits.end());
  // A width too small for the digits never cuts them; they are returned unpadded, as they are for
  // a width above kMaxText.
  if (width >= digits.size() && width <= kMaxText) return PadText(digits, '0', width, 1);
  return digits;
}

std::string ByteToFlagSet(std::uint8_t flags) {
  std::string text(kFlagSetLength, '-');
  for (std::size_t k = 0; k < kFlagSetLength; ++k) {
    // Bit k goes to position k, the lowest bit first: 5 gives "X-X-----".
    if ((flags >> k) & 1u) text[k] = 'X';
  }
  return text;
}

namespace testing {

std::string Show(std::string_view text) {
  std::string out = "<";
  AppendEscapedBytes(out, text);
  return out + ">";
}

}  // namespace testing

}  // namespace zent
