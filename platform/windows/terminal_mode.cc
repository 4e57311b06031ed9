// The console's mode on Windows. A console (one that GetConsoleMode answers
// for) gets virtual-terminal sequences, which Windows 10 and later have, the
// console's own mode being put back when the program ends; its text goes
// out as UTF-16 (standard_streams.cc), so its code page plays no part.
// A console without virtual-terminal sequences is written as a pipe is: the
// screen at the end. Anything else is a pipe or a file.
#include <io.h>
#include <windows.h>

#include <cstdlib>

#include "platform/terminal.h"

namespace zent {
namespace {

constexpr int kDefaultWidth = 80;

HANDLE console_output = INVALID_HANDLE_VALUE;
DWORD saved_mode = 0;

void RestoreConsole() {
  if (console_output == INVALID_HANDLE_VALUE) return;
  SetConsoleMode(console_output, saved_mode);
}

HANDLE ConsoleOf(int fd, DWORD* mode) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return INVALID_HANDLE_VALUE;
  return GetConsoleMode(handle, mode) ? handle : INVALID_HANDLE_VALUE;
}

}  // namespace

Console::Mode DetectConsoleMode(int fd, int* width) {
  DWORD mode = 0;
  const HANDLE handle = ConsoleOf(fd, &mode);
  if (width != nullptr) *width = 0;
  if (handle == INVALID_HANDLE_VALUE) return Console::Mode::kPipe;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0 &&
      !SetConsoleMode(handle,
                      mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    return Console::Mode::kPipe;
  }
  if (console_output == INVALID_HANDLE_VALUE) {
    console_output = handle;
    saved_mode = mode;
    std::atexit(RestoreConsole);
  }
  if (width != nullptr) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    *width = GetConsoleScreenBufferInfo(handle, &info) && info.dwSize.X > 0 ? info.dwSize.X
                                                                            : kDefaultWidth;
  }
  return ColorUnwanted() ? Console::Mode::kTerminalNoColor : Console::Mode::kTerminal;
}

// A console shows every character (its text is UTF-16); pipes and files get
// UTF-8 as on every host.
Console::Glyphs DetectGlyphs(int /*fd*/) { return Console::Glyphs::kUtf8; }

}  // namespace zent
