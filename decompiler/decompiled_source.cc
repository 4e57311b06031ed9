#include "decompiler/decompiled_source.h"

#include <cstddef>

#include "common/utf8_text.h"

namespace zent {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 1 to `most` digits, after a '-' when `sign` allows one.
bool IsNumber(std::string_view text, std::size_t most, bool sign) {
  if (sign && text.starts_with('-')) text.remove_prefix(1);
  if (text.empty() || text.size() > most) return false;
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// A Text or Data value: no macro call, unless its single '@' ends it.
bool IsFieldValue(std::string_view value) {
  const std::size_t at = value.find('@');
  if (at == std::string_view::npos || value.find("@@") != std::string_view::npos) return true;
  return at + 1 == value.size();
}

// One key: a byte, or in a source kept as UTF-8 one character; '@' doubled.
bool IsKeyValue(std::string_view value) {
  if (value == "@@") return true;
  if (value.size() == 1) return value[0] != '@';
  const Utf8Decoding decoded = Utf8ToCp437(value);
  return decoded.fault.kind == Utf8Fault::Kind::kNone && decoded.text.size() == 1;
}

// "   A=........ B=........ C=........ D=........" with '-' and 'X'.
bool IsFlagLine(std::string_view line) {
  constexpr std::string_view kForm = "   A=-------- B=-------- C=-------- D=--------";
  if (line.size() != kForm.size()) return false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (kForm[i] == '-' ? line[i] != '-' && line[i] != 'X' : line[i] != kForm[i]) return false;
  }
  return true;
}

// "; *** START OF MENU NAME ***" and its END form.
bool IsMarkComment(std::string_view line) {
  for (std::string_view start : {"; *** START OF MENU ", "; *** END OF MENU "}) {
    if (line.starts_with(start) && line.size() > start.size() + 4 && line.ends_with(" ***")) {
      return true;
    }
  }
  return false;
}

bool IsDecompiledLine(std::string_view line) {
  if (line.empty() || line == "ENDMENU") return true;
  if (line.starts_with("MENU: ")) return line.size() > 6;
  if (line.starts_with("; ")) return IsMarkComment(line);
  if (line.starts_with("TYPE=")) return IsNumber(line.substr(5), 3, false);
  if (line.starts_with("Text=") || line.starts_with("Data=")) return IsFieldValue(line.substr(5));
  if (line.starts_with(" Key=")) return IsKeyValue(line.substr(5));
  for (std::string_view label : {" HiF=", " HiB=", " Sec=", "  Fg=", "  Bg="}) {
    if (line.starts_with(label)) return IsNumber(line.substr(label.size()), 5, true);
  }
  return IsFlagLine(line);
}

}  // namespace

bool IsDecompiledSource(std::string_view bytes) {
  if (bytes.empty() || !bytes.ends_with("\r\n")) return false;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find("\r\n");
    const std::string_view line = bytes.substr(0, end);
    // A line feed may stand in a value or be a key.
    if (line.find('\n') != std::string_view::npos && !line.starts_with("Text=") &&
        !line.starts_with("Data=") && !line.starts_with(" Key=")) {
      return false;
    }
    if (!IsDecompiledLine(line)) return false;
    bytes.remove_prefix(end + 2);
  }
  return true;
}

}  // namespace zent
