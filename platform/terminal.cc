#include "platform/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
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

// The character set part of a locale name: what follows the "." up to any
// "@modifier".
std::string_view CodesetOf(std::string_view locale) {
  const std::size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return {};
  locale.remove_prefix(dot + 1);
  return locale.substr(0, locale.find('@'));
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

bool LocaleShowsUtf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  for (const char* name : {lc_all, lc_ctype, lang}) {
    if (name == nullptr || *name == '\0') continue;
    std::string codeset;
    for (char c : CodesetOf(name)) {
      if (c != '-')
        codeset.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return codeset == "utf8";
  }
  return false;
}

Console::Glyphs DetectGlyphs(int fd) {
  if (!::isatty(fd)) return Console::Glyphs::kUtf8;
  return LocaleShowsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"))
             ? Console::Glyphs::kUtf8
             : Console::Glyphs::kAscii;
}

void ReportOutputWriteError(std::string_view program, int host_error) {
  const std::string line =
      std::string(program) + ": standard output: write error: " + std::strerror(host_error) + "\n";
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(2, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // standard error is gone too: nothing more can be said
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace zent
