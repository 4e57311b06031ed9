#include "common/failure.h"

#include <cstdio>

#include "common/command_line.h"
#include "common/host.h"
#include "platform/host_error.h"
#include "platform/keyboard_break.h"

namespace zent {

void EndProgram(int exit_code) { throw ProgramEnd{exit_code}; }

std::uint16_t FileNameChecksum(std::string_view file_name) {
  // CRC-16/CCITT-FALSE of the folder and the name: the base name alone is
  // not unique (compiler/driver.cc, decompiler/driver.cc), and whatever the
  // compiler was told before the folder does not count.
  std::size_t slash = file_name.find_last_of("/\\");
  if (slash != std::string_view::npos && slash > 0) {
    slash = file_name.find_last_of("/\\", slash - 1);
    if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
  }
  std::uint16_t crc = 0xFFFF;
  for (char c : file_name) {
    if (c == '\\') c = '/';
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

namespace {

// "NNN": the DOS number as the Runtime error line shows it.
std::string ErrorNumber(int dos_error) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", dos_error % 1000);
  return number;
}

// The words for a failure whose caller had nothing more to tell.
std::string_view DosErrorMeaning(int dos_error) {
  switch (dos_error) {
    case kFileNotFound:
      return "file not found";
    case kPathNotFound:
      return "path not found";
    case kTooManyOpenFiles:
      return "too many open files";
    case kAccessDenied:
      return "access denied";
    case kReadPastEnd:
      return "read past the end of a file";
    case kWriteFault:
      return "a write could not complete";
    case kWriteProtected:
      return "read-only file system";
    case kOutOfStorage:
      return "storage not available";
    default:
      return "device error";
  }
}

}  // namespace

std::string VisibleText(std::string_view text) {
  std::string visible;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      visible += '^';
      visible += static_cast<char>(byte ^ 0x40);
    } else {
      visible += c;
    }
  }
  return visible;
}

std::string DiagnosticLine(const FailureContext& context) {
  return DiagnosticLine(TheConsole().program_name(), context);
}

std::string DiagnosticLine(std::string_view program, const FailureContext& context) {
  std::string line(program);
  for (const std::string& part : {context.subject, context.operation,
                                  !context.reason.empty()   ? context.reason
                                  : context.host_error != 0 ? HostErrorText(context.host_error)
                                                            : std::string()}) {
    if (!part.empty()) line += ": " + VisibleText(part);
  }
  return line;
}

void RuntimeFailure(int dos_error, Where where) {
  RuntimeFailure(dos_error,
                 FailureContext{"", "run-time error " + ErrorNumber(dos_error), 0,
                                std::string(DosErrorMeaning(dos_error))},
                 where);
}

void RuntimeFailure(int dos_error, const FailureContext& context, Where where) {
  if (!TheConsole().end_shown()) {
    TheConsole().WriteLine("Runtime error " + ErrorNumber(dos_error) + " at " +
                           FailureLocation(where) + ".");
  }
  TheConsole().WriteErrorLine(DiagnosticLine(context));
  EndProgram(dos_error);
}

void CheckBreak() {
  if (!BreakPending()) return;
  SetBreakPending(false);
  // On a terminal the ^C written here covers the terminal's own echo of it.
  // A termination signal pressed no key: nothing to show for it.
  if (BreakFromKeyboard() && !TheConsole().end_shown()) {
    TheConsole().Resynchronize();
    TheConsole().WriteLine("^C");
  }
  EndProgram(kExitBreak);
}

EndAlreadyShown::EndAlreadyShown() : console_(TheConsole()), outer_(console_.end_shown()) {
  console_.set_end_shown(true);
}

EndAlreadyShown::~EndAlreadyShown() { console_.set_end_shown(outer_); }

}  // namespace zent
