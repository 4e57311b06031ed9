// Code page 437 text kept as UTF-8, for sources edited on this host.
//
// Only characters beyond ASCII are converted. Every ASCII byte stands for
// itself both ways, control bytes and line ends included, so a tab stays a
// tab and the lines of a file stay where they were. The glyphs that the
// screen shows for control bytes (☺, ♪, ←, ⌂) are not read back as those
// bytes: a control byte is written as itself, and a glyph typed into a source
// must never turn into a line end, a Ctrl-Z or an ESC.
#ifndef ZENT_COMMON_UTF8_TEXT_H_
#define ZENT_COMMON_UTF8_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace zent {

// The first thing in a UTF-8 text that has no code page 437 byte.
struct Utf8Fault {
  enum class Kind { kNone, kNotInCodePage, kMalformed };
  Kind kind = Kind::kNone;
  // Where it stands: the position (from 1) of its character in the decoded
  // text.
  std::size_t column = 0;
  // kNotInCodePage: the character.
  char32_t code_point = 0;
  // kMalformed: the bytes that do not form a character.
  std::string bytes;
};

struct Utf8Decoding {
  // The code page 437 text; each character or byte sequence that has no byte
  // is a "?" in it.
  std::string text;
  Utf8Fault fault;  // the first one
};

// Decodes `utf8` into code page 437 until the text holds `max_length` bytes;
// what lies beyond is neither decoded nor checked.
Utf8Decoding Utf8ToCp437(std::string_view utf8, std::size_t max_length = std::string_view::npos);

// Code page 437 text as UTF-8: the bytes from 128 as their characters, every
// ASCII byte as it is.
std::string Cp437TextToUtf8(std::string_view text);

// "U+20AC": the usual name of a Unicode character.
std::string CodePointName(char32_t code_point);

}  // namespace zent

#endif  // ZENT_COMMON_UTF8_TEXT_H_
