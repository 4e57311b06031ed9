// Code page 437, the character set of the programs' texts and of the menu
// files: the one table of its glyphs as Unicode characters (UTF-8), the
// nearest ASCII form of each glyph for a terminal that cannot show UTF-8, and
// the way back from a Unicode character to its byte. Constant data only, so
// that the console and the file layer share it without a library between them.
#ifndef ZENT_PLATFORM_CP437_H_
#define ZENT_PLATFORM_CP437_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace zent {

namespace cp437_detail {

// The bytes 0x20..0x7E, which both tables below give as themselves.
inline constexpr std::string_view kPrintableAscii =
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";

// A table of all 256 bytes from its entries for the control bytes 0..31 and
// for the bytes 127..255, with the printable ASCII bytes between.
constexpr std::array<std::string_view, 256> WithPrintableAscii(
    const std::array<std::string_view, 32>& control,
    const std::array<std::string_view, 129>& upper) {
  std::array<std::string_view, 256> table{};
  for (std::size_t i = 0; i < control.size(); ++i) table[i] = control[i];
  for (std::size_t i = 0; i < kPrintableAscii.size(); ++i) {
    table[0x20 + i] = kPrintableAscii.substr(i, 1);
  }
  for (std::size_t i = 0; i < upper.size(); ++i) table[0x7F + i] = upper[i];
  return table;
}

}  // namespace cp437_detail

// The bytes 0..31 and 127 are control bytes; their glyphs here are what the
// DOS screen showed for them (byte 1 as ☺, ESC as ←), byte 0 shows as a blank.
inline constexpr std::array<std::string_view, 256> kCp437Glyphs = cp437_detail::WithPrintableAscii(
    {
        // 0x00: byte 0 shows as a blank
        " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
        "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    },
    {
        "⌂",
        // 0x80
        "Ç",
        "ü",
        "é",
        "â",
        "ä",
        "à",
        "å",
        "ç",
        "ê",
        "ë",
        "è",
        "ï",
        "î",
        "ì",
        "Ä",
        "Å",
        "É",
        "æ",
        "Æ",
        "ô",
        "ö",
        "ò",
        "û",
        "ù",
        "ÿ",
        "Ö",
        "Ü",
        "¢",
        "£",
        "¥",
        "₧",
        "ƒ",
        "á",
        "í",
        "ó",
        "ú",
        "ñ",
        "Ñ",
        "ª",
        "º",
        "¿",
        "⌐",
        "¬",
        "½",
        "¼",
        "¡",
        "«",
        "»",
        "░",
        "▒",
        "▓",
        "│",
        "┤",
        "╡",
        "╢",
        "╖",
        "╕",
        "╣",
        "║",
        "╗",
        "╝",
        "╜",
        "╛",
        "┐",
        "└",
        "┴",
        "┬",
        "├",
        "─",
        "┼",
        "╞",
        "╟",
        "╚",
        "╔",
        "╩",
        "╦",
        "╠",
        "═",
        "╬",
        "╧",
        "╨",
        "╤",
        "╥",
        "╙",
        "╘",
        "╒",
        "╓",
        "╫",
        "╪",
        "┘",
        "┌",
        "█",
        "▄",
        "▌",
        "▐",
        "▀",
        "α",
        "ß",
        "Γ",
        "π",
        "Σ",
        "σ",
        "µ",
        "τ",
        "Φ",
        "Θ",
        "Ω",
        "δ",
        "∞",
        "φ",
        "ε",
        "∩",
        "≡",
        "±",
        "≥",
        "≤",
        "⌠",
        "⌡",
        "÷",
        "≈",
        "°",
        "∙",
        "·",
        "√",
        "ⁿ",
        "²",
        "■",
        "\xC2\xA0",
    });

// The nearest ASCII form of each glyph: letters without their accents, box
// drawing as + - | (double lines as = and |), shades and blocks as #.
// A few take two or three characters where one would mislead (« as <<, ½ as
// 1/2, ≥ as >=).
inline constexpr std::array<std::string_view, 256> kCp437Ascii = cp437_detail::WithPrintableAscii(
    {
        // 0x00
        " ", "o", "o", "*",  "*", "*", "*", "*", "#", "o", "#", "o", "+", "d", "d", "*",
        ">", "<", "|", "!!", "P", "S", "_", "|", "^", "v", ">", "<", "L", "-", "^", "v",
    },
    {
        "^",
        // 0x80
        "C",
        "u",
        "e",
        "a",
        "a",
        "a",
        "a",
        "c",
        "e",
        "e",
        "e",
        "i",
        "i",
        "i",
        "A",
        "A",
        "E",
        "ae",
        "AE",
        "o",
        "o",
        "o",
        "u",
        "u",
        "y",
        "O",
        "U",
        "c",
        "L",
        "Y",
        "Pt",
        "f",
        "a",
        "i",
        "o",
        "u",
        "n",
        "N",
        "a",
        "o",
        "?",
        "-",
        "-",
        "1/2",
        "1/4",
        "!",
        "<<",
        ">>",
        "#",
        "#",
        "#",
        "|",
        "+",
        "+",
        "+",
        "+",
        "+",
        "+",
        "|",
        "+",
        "+",
        "+",
        "+",
        "+",
        "+",
        "+",
        "+",
        "+",
        "-",
        "+",
        "+",
        "+",
        "+",
        "+",
        "+",
        "+",
        "+",
        "=",
        "+",
        "+",
        "+",
        "+",
        "+",
        "+",
        "+",
        "+",
        "+",
        "+",
        "+",
        "+",
        "+",
        "#",
        "#",
        "#",
        "#",
        "#",
        "a",
        "ss",
        "G",
        "pi",
        "S",
        "s",
        "u",
        "t",
        "F",
        "O",
        "O",
        "d",
        "oo",
        "f",
        "e",
        "n",
        "=",
        "+-",
        ">=",
        "<=",
        "|",
        "|",
        "/",
        "~",
        "o",
        ".",
        ".",
        "v",
        "n",
        "2",
        "*",
        " ",
    });

static_assert(std::none_of(kCp437Glyphs.begin(), kCp437Glyphs.end(),
                           [](std::string_view glyph) { return glyph.empty(); }));
static_assert(std::none_of(kCp437Ascii.begin(), kCp437Ascii.end(),
                           [](std::string_view form) { return form.empty(); }));

// UTF-8 form of one code page 437 byte, with the glyphs for 0..31 and 127.
constexpr std::string_view Cp437ToUtf8(unsigned char c) { return kCp437Glyphs[c]; }

// The nearest ASCII form of one code page 437 byte: one to three printable
// characters.
constexpr std::string_view Cp437ToAscii(unsigned char c) { return kCp437Ascii[c]; }

namespace cp437_detail {

// The code point of a glyph of the table (each is one well-formed character).
constexpr char32_t CodePointOf(std::string_view utf8) {
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(utf8[i]) & 0xFF; };
  if (utf8.size() == 1) return byte(0);
  if (utf8.size() == 2) return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
  return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
}

// The characters of the bytes 128..255, sorted by code point, each with its
// byte.
inline constexpr auto kHighByCodePoint = [] {
  std::array<std::pair<char32_t, unsigned char>, 128> pairs{};
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    pairs[i] = {CodePointOf(kCp437Glyphs[128 + i]), static_cast<unsigned char>(128 + i)};
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}();

}  // namespace cp437_detail

// The code page 437 byte that stands for the Unicode character `code_point`
// as text, or -1 when there is none. ASCII stands for itself (control
// characters included); the glyphs of the control bytes (☺, ♪, ←, ⌂) stand
// for no byte, because a control byte is written as itself.
constexpr int Cp437FromCodePoint(char32_t code_point) {
  if (code_point < 128) return static_cast<int>(code_point);
  const auto& pairs = cp437_detail::kHighByCodePoint;
  const auto* found = std::lower_bound(pairs.begin(), pairs.end(),
                                       std::pair<char32_t, unsigned char>{code_point, 0});
  if (found == pairs.end() || found->first != code_point) return -1;
  return found->second;
}

}  // namespace zent

#endif  // ZENT_PLATFORM_CP437_H_
