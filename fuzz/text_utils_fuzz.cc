// Fuzz target: the text utilities and the flag-set notation, each against a
// plain model of its contract. The first eight bytes of the input are the
// numbers (positions, counts, flags, fill, width, mode, kind, base, a flag
// byte); the rest is up to three texts joined by the part separator: the
// text, and the two alphabets of TranslateText.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/flag_set.h"
#include "common/text_utils.h"
#include "fuzz/fuzz_board.h"
#include "tests/support/text_forms.h"

namespace zent::fuzz {
namespace {

// Recomputes in plain string code what each text utility should return and aborts through Check at
// the first difference. One call of CheckTexts takes an input through every check in turn; nothing
// is kept between inputs. The eight number bytes serve several checks at once: the first four are
// two 16-bit positions and also one 32-bit value, so changing a byte moves more than one check.
// Expected texts are mostly built from the first 255 bytes, the limit below, while the utilities
// themselves get the text uncut.
constexpr std::size_t kLongest = 255;

std::string Cut(std::string_view text) { return std::string(text.substr(0, kLongest)); }

bool Blank(char c) { return c == ' ' || c == '\t'; }

// CleanText without quoted sections: the passes in the order of their flags.
std::string CleanModel(std::string_view text, std::uint16_t flags) {
  // The order of the passes shows in the result: with both case flags set, letters end up lower
  // case, because that pass runs second.
  std::string out = Cut(text);
  auto keep_if = [&out](auto keep) {
    std::string kept;
    for (char c : out) {
      if (keep(c)) kept += c;
    }
    out = kept;
  };
  if (flags & kRemoveBlanks) keep_if([](char c) { return !Blank(c); });
  // For a text of blanks alone the search gives npos, and erasing npos characters empties the
  // text.
  if (flags & kTrimLeading) out.erase(0, out.find_first_not_of(" \t"));
  if (flags & kTrimTrailing) {
    const std::size_t last = out.find_last_not_of(" \t");
    out.erase(last == std::string::npos ? 0 : last + 1);
  }
  if (flags & kCompressBlanks) {
    std::string compressed;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (!Blank(out[i])) {
        // Looks back in the uncompressed text, so a run of blanks leaves one space at its first
        // character; a lone tab becomes a space too.
        compressed += out[i];
      } else if (i == 0 || !Blank(out[i - 1])) {
        compressed += ' ';
      }
    }
    out = compressed;
  }
  for (char& c : out) {
    if ((flags & kToUpper) && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  for (char& c : out) {
    if ((flags & kToLower) && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  if (flags & kRemoveControls) {
    // Drops byte 0 and bytes 10 to 13 and keeps the tab. Bytes above 127 stay whether char is
    // signed or not: they compare either below 10 or above 13.
    keep_if([](char c) { return c != '\0' && (c < '\n' || c > '\r'); });
  }
  return out;
}

// The value of `digits` in `base`; -1 when a character is no digit of it.
long long ParseDigits(std::string_view digits, unsigned base) {
  long long value = 0;
  for (char c : digits) {
    // 99 lies above every base the caller lets through (2 to 36), so lower-case letters and blanks
    // are refused like any other non-digit.
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 99;
    if (static_cast<unsigned>(digit) >= base) return -1;
    value = value * base + digit;
  }
  return value;
}

void CheckNumberToText(std::int32_t value, std::uint16_t kind, std::uint16_t base,
                       std::uint16_t width) {
  const std::string text = NumberToText(value, kind, base, width);
  if (base < 2 || base > 36 || (kind != 1 && kind != 2 && kind != 4)) {
    Check(text.empty(), "NumberToText of an invalid kind or base is not empty");
    return;
  }
  // The kind is the number of bytes kept: -1 with kind 1 becomes 255, which in base 16 takes two
  // digits.
  const unsigned long long mask = kind == 1 ? 0xFF : kind == 2 ? 0xFFFF : 0xFFFFFFFF;
  const unsigned long long number = static_cast<std::uint32_t>(value) & mask;
  std::size_t digits = 1;
  for (unsigned long long rest = number / base; rest != 0; rest /= base) ++digits;
  // A width too small for the digits is ignored rather than cutting them. With 255 in base 16 and
  // width 5, five characters must still read back as 255, so the padding has to be zeros.
  const std::size_t size = width >= digits && width <= kLongest ? width : digits;
  Check(text.size() == size, "NumberToText has the wrong length");
  Check(ParseDigits(text, base) == static_cast<long long>(number),
        "NumberToText does not read back as its value");
}

void CheckFlagSets(std::string_view text, std::uint8_t byte) {
  const std::string set = ByteToFlagSet(byte);
  Check(set.size() == kFlagSetLength && FlagSetValid(set), "ByteToFlagSet is no valid flag set");
  for (std::size_t k = 0; k < kFlagSetLength; ++k) {
    Check(set[k] == (((byte >> k) & 1) != 0 ? 'X' : '-'), "ByteToFlagSet puts a bit elsewhere");
  }
  Check(FlagSetToByte(set) == byte, "a flag byte does not come back through its text");

  // Only the first kFlagSetLength characters decide, so a longer text can be valid. The length
  // test comes first and keeps the indexing below in range.
  bool valid = text.size() >= kFlagSetLength;
  unsigned bits = 0;
  for (std::size_t k = 0; valid && k < kFlagSetLength; ++k) {
    valid = text[k] == '-' || text[k] == 'X';
    if (text[k] == 'X') bits |= 1u << k;
  }
  Check(FlagSetValid(text) == valid, "FlagSetValid judges wrongly");
  if (valid) Check(FlagSetToByte(text) == bits, "FlagSetToByte reads a bit wrongly");
}

void CheckTexts(std::string_view input) {
  // Bytes that a short input lacks stay zero, so even an empty input runs every check.
  std::uint8_t p[8] = {};
  for (std::size_t i = 0; i < 8 && i < input.size(); ++i)
    p[i] = static_cast<std::uint8_t>(input[i]);
  input.remove_prefix(std::min<std::size_t>(8, input.size()));
  const std::vector<std::string_view> texts = SplitInput(input, 3);
  const std::string_view text = texts[0];
  const std::string_view from = texts.size() > 1 ? texts[1] : "";
  const std::string_view to = texts.size() > 2 ? texts[2] : "";
  const std::string cut = Cut(text);
  const auto a = static_cast<std::int16_t>(p[0] | (p[1] << 8));
  const auto b = static_cast<std::int16_t>(p[2] | (p[3] << 8));

  Check(LeftText(text, a) == (a <= 0 ? "" : cut.substr(0, static_cast<std::size_t>(a))),
        "LeftText");
  // Positions count from 1, and zero or less means the start: position 3 of "ABCDE" gives "CDE".
  const std::size_t start = a <= 0 ? 1 : static_cast<std::size_t>(a);
  Check(TextFrom(text, a) == (start > text.size() ? "" : Cut(text.substr(start - 1))), "TextFrom");
  // The same two bytes read without sign: -1, which TextFrom takes as the start, is 65535 here.
  const auto position = static_cast<std::uint16_t>(a);
  const std::size_t mid_start = position == 0 ? 1 : position;
  Check(MidText(text, position, b) ==
            (mid_start > text.size() || b <= 0
                 ? ""
                 : Cut(text.substr(mid_start - 1, static_cast<std::size_t>(b)))),
        "MidText");

  std::string translated = cut;
  for (char& c : translated) {
    const std::size_t k = from.find(c);
    // The first match in the alphabet decides, and a character without a partner becomes a blank:
    // from "AB" to "x" turns "ABC" into "x C".
    if (k != std::string_view::npos) c = k < to.size() ? to[k] : ' ';
  }
  Check(TranslateText(text, from, to) == translated, "TranslateText");

  const std::uint16_t width = p[4];
  const auto mode = static_cast<std::int16_t>(p[5] % 4);
  const char fill = static_cast<char>(p[6]);
  const std::string padded = PadText(text, fill, width, mode);
  Check(padded.size() == width, "PadText has not the width");
  if (text.size() <= width) {
    const std::size_t surplus = width - text.size();
    // When centring, the odd fill character goes behind the text: two characters in width 5 get
    // one before and two after. Modes 0 and 3 both put all the fill behind.
    const std::size_t before = mode == 1 ? surplus : mode == 2 ? surplus / 2 : 0;
    Check(padded ==
              std::string(before, fill) + std::string(text) + std::string(surplus - before, fill),
          "PadText places the text wrongly");
  } else if (mode == 1) {
    Check(padded == text.substr(text.size() - width), "PadText right keeps not the end");
  } else if (mode != 2) {
    // For a centred text that is too long, only the length is checked.
    Check(padded == text.substr(0, width), "PadText left keeps not the start");
  }

  const std::uint16_t flags = p[7];
  const std::string clean = CleanTextFully(text, flags);
  // CleanText is compared with CleanTextFully only when no flags but these two are set.
  if ((flags & ~(kRemoveBlanks | kToUpper)) == 0) {
    Check(CleanText(text, flags) == clean, "CleanText differs from its full form");
  }
  // CleanModel knows nothing of quoted sections, so with this flag only the length is bounded.
  if (flags & kKeepQuoted) {
    Check(clean.size() <= cut.size(), "CleanText made a text longer");
  } else {
    Check(clean == CleanModel(text, flags), "CleanText");
  }

  // The top byte is widened to unsigned before its shift, as it could reach the sign bit of an
  // int. The remainders also let through invalid kinds (0, 3, 5) and bases (0, 1, 37 to 39), for
  // which the result must be empty.
  CheckNumberToText(static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) |
                                              (static_cast<std::uint32_t>(p[3]) << 24)),
                    static_cast<std::uint16_t>(p[5] % 6), static_cast<std::uint16_t>(p[6] % 40),
                    p[4]);

  // An empty pattern must give 0, but find would report it at offset 0, which counts as position
  // 1; hence the separate case.
  const std::size_t found = from.empty() ? std::string_view::npos : text.find(from);
  Check(PositionOf(from, text) == (found == std::string_view::npos ? 0 : found + 1), "PositionOf");

  CheckFlagSets(text, p[7]);
}

}  // namespace
}  // namespace zent::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A failed check aborts inside this call, so returning at all means that every check held.
  zent::fuzz::CheckTexts(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
