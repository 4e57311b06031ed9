#include "common/failure.h"

#include <cstdio>

#include "common/host.h"
#include "platform/keyboard_break.h"

namespace zent {

void EndProgram(int exit_code) { throw ProgramEnd{exit_code}; }

std::uint16_t FileNameChecksum(std::string_view file_name) {
  // CRC-16/CCITT-FALSE of the base name.
  std::size_t slash = file_name.find_last_of('/');
  if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
  std::uint16_t crc = 0xFFFF;
  for (char c : file_name) {
    crc = static_cast<std::uint16_t>(crc ^ (static_cast<unsigned char>(c) << 8));
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
  }
  return crc;
}

std::string FailureLocation(const Where& where) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", FileNameChecksum(where.file_name()),
                static_cast<unsigned>(where.line_number() & 0xFFFF));
  return text;
}

void RuntimeFailure(int dos_error, Where where) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", dos_error % 1000);
  TheConsole().WriteLine(std::string("Runtime error ") + number + " at " + FailureLocation(where) +
                         ".");
  EndProgram(dos_error);
}

void CheckBreak() {
  if (!BreakPending()) return;
  SetBreakPending(false);
  // On a terminal the ^C written here covers the terminal's own echo of it.
  // A termination signal pressed no key: nothing to show for it.
  if (BreakFromKeyboard()) {
    TheConsole().Resynchronize();
    TheConsole().WriteLine("^C");
  }
  EndProgram(kExitBreak);
}

}  // namespace zent
