/*
 * Checks mode, width and glyph detection against real descriptors: a pipe, and on POSIX hosts a
 * pseudo-terminal. ScopedEnv changes environment variables and puts the old values back when a
 * table row or a test ends, so that one case does not affect the next. The locale rule takes its
 * three values as arguments, so its table leaves the environment alone. Where no pseudo-terminal
 * can be opened, the tests that need one are skipped.
 */
#include "platform/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#else
#include <sys/ioctl.h>
#endif

#include <cstdlib>
#include <optional>
#include <string>

namespace zent {
namespace {

#ifdef _WIN32
int setenv(const char* name, const char* value, int) { return _putenv_s(name, value); }
// _putenv_s removes a variable when given an empty value, so on Windows empty and unset are the
// same.
int unsetenv(const char* name) { return _putenv_s(name, ""); }
int MakePipe(int fds[2]) { return _pipe(fds, 4096, _O_BINARY); }
#else
using ::setenv;
using ::unsetenv;
int MakePipe(int fds[2]) { return ::pipe(fds); }
#endif

// Sets an environment variable (or removes it for nullopt) for the lifetime of
// the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before the change, since setenv or unsetenv may invalidate the
    // pointer that getenv gave.
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // No saved value means that the variable was unset, which on POSIX differs from empty, so it
    // is removed again.
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Kept as a pointer, not a copy: the name must outlive the object, as the string literals passed
  // here do.
  const char* name_;
  std::optional<std::string> saved_;
};

#ifndef _WIN32
// The terminal side of a pseudo-terminal pair.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    // O_NOCTTY keeps the pair from becoming the controlling terminal of the test process.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    // A failed step leaves slave_ at -1, which the tests see through fd() and skip. The terminal
    // side cannot be opened before unlockpt.
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const char* name = ::ptsname(master_);
    if (name != nullptr) slave_ = ::open(name, O_RDWR | O_NOCTTY);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int fd() const { return slave_; }
  void SetColumns(unsigned short columns) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = columns;
    // A failed ASSERT_EQ returns from this method alone; the calling test runs on.
    ASSERT_EQ(::ioctl(slave_, TIOCSWINSZ, &size), 0);
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};
#endif

TEST(DetectConsoleModeTest, PipeIsNotATerminal) {
  int fds[2];
  ASSERT_EQ(MakePipe(fds), 0);
  // Starting from -1 shows that the 0 was really written.
  int width = -1;
  EXPECT_EQ(DetectConsoleMode(fds[1], &width), Console::Mode::kPipe);
  EXPECT_EQ(width, 0);
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(DetectConsoleModeTest, TerminalModeAndWidthFollowTheEnvironment) {
#ifdef _WIN32
  GTEST_SKIP() << "a pseudo-terminal is a POSIX facility";
#else
  PseudoTerminal terminal;
  if (terminal.fd() < 0) GTEST_SKIP() << "no pseudo-terminal available";
  // An empty NO_COLOR counts as unset, and the 0 columns of the last row must come out as the
  // default width, 80.
  const struct {
    std::optional<std::string> no_color;
    std::optional<std::string> term;
    unsigned short columns;
    Console::Mode mode;
    int width;
  } cases[] = {
      {std::nullopt, "xterm", 132, Console::Mode::kTerminal, 132},
      {"", "xterm", 100, Console::Mode::kTerminal, 100},
      {"1", "xterm", 100, Console::Mode::kTerminalNoColor, 100},
      {std::nullopt, "dumb", 90, Console::Mode::kTerminalNoColor, 90},
      {std::nullopt, std::nullopt, 0, Console::Mode::kTerminal, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("NO_COLOR=" + c.no_color.value_or("(unset)") +
                 " TERM=" + c.term.value_or("(unset)") + " columns=" + std::to_string(c.columns));
    ScopedEnv no_color("NO_COLOR", c.no_color);
    ScopedEnv term("TERM", c.term);
    terminal.SetColumns(c.columns);
    int width = -1;
    EXPECT_EQ(DetectConsoleMode(terminal.fd(), &width), c.mode);
    EXPECT_EQ(width, c.width);
  }
#endif
}

TEST(LocaleShowsUtf8Test, FirstSetVariableDecides) {
  const struct {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  } cases[] = {
      {nullptr, nullptr, nullptr, false},  // the C locale
      {nullptr, nullptr, "C", false},
      {"POSIX", nullptr, "en_US.UTF-8", false},
      {nullptr, nullptr, "en_US.UTF-8", true},
      {nullptr, nullptr, "C.utf8", true},
      {nullptr, nullptr, "de_DE.utf-8@euro", true},
      {nullptr, nullptr, "en_US", false},
      {nullptr, nullptr, "en_US.ISO-8859-1", false},
      {nullptr, nullptr, "UTF-8", false},  // no character set part
      {"", "C.UTF-8", "C", true},          // an empty variable counts as unset
      {nullptr, "C", "en_US.UTF-8", false},
      {"en_GB.UTF-8", "C", "C", true},
  };
  for (const auto& c : cases) {
    // Shows nullptr apart from an empty string; a std::string must not be built from nullptr.
    const auto shown = [](const char* value) {
      return value == nullptr ? std::string("(unset)") : "\"" + std::string(value) + "\"";
    };
    SCOPED_TRACE("LC_ALL=" + shown(c.lc_all) + " LC_CTYPE=" + shown(c.lc_ctype) +
                 " LANG=" + shown(c.lang));
    EXPECT_EQ(LocaleShowsUtf8(c.lc_all, c.lc_ctype, c.lang), c.utf8);
  }
}

TEST(DetectGlyphsTest, AsciiOnlyOnATerminalWhoseLocaleIsNotUtf8) {
#ifdef _WIN32
  GTEST_SKIP() << "a pseudo-terminal is a POSIX facility";
#else
  PseudoTerminal terminal;
  if (terminal.fd() < 0) GTEST_SKIP() << "no pseudo-terminal available";
  int fds[2];
  ASSERT_EQ(MakePipe(fds), 0);
  // LC_CTYPE ranks above LANG, so a value left from the host's environment would decide the rows
  // that set LANG alone.
  ScopedEnv lc_ctype("LC_CTYPE", std::nullopt);
  const struct {
    std::optional<std::string> lc_all;
    std::optional<std::string> lang;
    Console::Glyphs terminal;
  } cases[] = {
      {std::nullopt, "C", Console::Glyphs::kAscii},
      {"POSIX", "en_US.UTF-8", Console::Glyphs::kAscii},
      {std::nullopt, "en_US.UTF-8", Console::Glyphs::kUtf8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("LC_ALL=" + c.lc_all.value_or("(unset)") + " LANG=" + c.lang.value_or("(unset)"));
    ScopedEnv lc_all("LC_ALL", c.lc_all);
    ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(DetectGlyphs(terminal.fd()), c.terminal);
    EXPECT_EQ(DetectGlyphs(fds[1]), Console::Glyphs::kUtf8);  // a pipe keeps UTF-8
  }
  ::close(fds[0]);
  ::close(fds[1]);
#endif
}

}  // namespace
}  // namespace zent
