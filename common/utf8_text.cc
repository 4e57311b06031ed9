#include "common/utf8_text.h"

#include <cstdio>

#include "platform/cp437.h"

namespace zent {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// One character of well-formed UTF-8 at the start of `utf8` (not empty):
// its code point and length; a length of 0 with `bad` the bytes that form
// no character, as far as a decoder resynchronizes after them.
struct Step {
  char32_t code_point = 0;
  std::size_t length = 0;
  std::size_t bad = 0;
};

Step DecodeOne(std::string_view utf8) {
  const auto lead = static_cast<unsigned char>(utf8[0]);
  if (lead < 0x80) return {lead, 1, 0};
  std::size_t length = 0;
  char32_t smallest = 0;
  char32_t code_point = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, smallest = 0x80, code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, smallest = 0x800, code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, smallest = 0x10000, code_point = lead & 0x07;
  } else {
    return {0, 0, 1};  // a continuation byte, C0, C1 or F5..FF: never a lead
  }
  std::size_t i = 1;
  for (; i < length && i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (!IsContinuation(byte)) break;
    code_point = code_point << 6 | (byte & 0x3F);
  }
  if (i < length) return {0, 0, i};  // cut short
  // Overlong forms, surrogates and values beyond Unicode are no characters.
  if (code_point < smallest || (code_point >= 0xD800 && code_point <= 0xDFFF) ||
      code_point > 0x10FFFF) {
    return {0, 0, length};
  }
  return {code_point, length, 0};
}

}  // namespace

Utf8Decoding Utf8ToCp437(std::string_view utf8, std::size_t max_length) {
  Utf8Decoding result;
  std::size_t at = 0;
  while (at < utf8.size() && result.text.size() < max_length) {
    const Step step = DecodeOne(utf8.substr(at));
    int byte = -1;
    if (step.length > 0) byte = Cp437FromCodePoint(step.code_point);
    if (byte < 0 && result.fault.kind == Utf8Fault::Kind::kNone) {
      result.fault.column = result.text.size() + 1;
      if (step.length > 0) {
        result.fault.kind = Utf8Fault::Kind::kNotInCodePage;
        result.fault.code_point = step.code_point;
      } else {
        result.fault.kind = Utf8Fault::Kind::kMalformed;
        result.fault.bytes = std::string(utf8.substr(at, step.bad));
      }
    }
    result.text.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    at += step.length > 0 ? step.length : step.bad;
  }
  return result;
}

std::string Cp437TextToUtf8(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8.push_back(c);
    } else {
      utf8.append(Cp437ToUtf8(byte));
    }
  }
  return utf8;
}

std::string CodePointName(char32_t code_point) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code_point));
  return name;
}

}  // namespace zent
