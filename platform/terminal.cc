#include "platform/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace zent {
namespace {

constexpr int kDefaultWidth = 80;

bool ColorUnwanted() {
  const char* no_color = std::getenv("NO_COLOR");
  if (no_color != nullptr && *no_color != '\0') return true;
  const char* term = std::getenv("TERM");
  return term != nullptr && std::string_view(term) == "dumb";
}

}  // namespace

Console::Mode DetectConsoleMode(int fd, int* width) {
  if (!::isatty(fd)) {
    if (width != nullptr) *width = 0;
    return Console::Mode::kPipe;
  }
  if (width != nullptr) {
    winsize size{};
    *width = ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : kDefaultWidth;
  }
  return ColorUnwanted() ? Console::Mode::kTerminalNoColor : Console::Mode::kTerminal;
}

}  // namespace zent
