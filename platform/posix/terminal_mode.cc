// The console's mode on a POSIX host: a terminal is what isatty says.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/terminal.h"

namespace zent {
namespace {

constexpr int kDefaultWidth = 80;

}  // namespace

Console::Mode DetectConsoleMode(int fd, int* width) {
  if (!::isatty(fd)) {
    if (width != nullptr) *width = 0;
    return Console::Mode::kPipe;
  }
  // A terminal that reports no size, or 0 columns, counts as 80 wide, so its width is never the 0
  // that stands for a pipe.
  if (width != nullptr) {
    winsize size{};
    *width = ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : kDefaultWidth;
  }
  return ColorUnwanted() ? Console::Mode::kTerminalNoColor : Console::Mode::kTerminal;
}

Console::Glyphs DetectGlyphs(int fd) {
  // Tested before the locale, so under LC_ALL=C a pipe still gets UTF-8 while a terminal gets
  // ASCII.
  if (!::isatty(fd)) return Console::Glyphs::kUtf8;
  return LocaleShowsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"))
             ? Console::Glyphs::kUtf8
             : Console::Glyphs::kAscii;
}

}  // namespace zent
