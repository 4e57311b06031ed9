// What the programs write to standard output, as processes: on a terminal (a
// pseudo-terminal, its output played on a small terminal model), through a
// pipe, and to an output that cannot be written.
#ifdef _WIN32
#include <gtest/gtest.h>

TEST(TerminalScreenTest, PosixOnly) { GTEST_SKIP() << "the screens are read from a pseudo-terminal, a POSIX facility"; }
#else
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/menu_record.h"
#include "tests/support/in_process.h"
#include "tests/support/menu_tree.h"
#include "tests/support/scratch.h"

namespace zent::testing {
namespace {

using Lines = std::vector<std::string>;
// Environment changes: a value, or nullopt to remove the variable.
using Environment = std::map<std::string, std::optional<std::string>>;

struct Outcome {
  int exit_code = -1;
  std::string out;  // standard output (empty when it went elsewhere)
  std::string err;  // standard error
};

std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // a pseudo-terminal ends with EIO once the program is gone
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

// Runs the built program `name` in `directory` with standard output to
// `out_fd` (closed here once the program runs), or to a pipe when it is -1.
// What the program writes is read back from `read_fd` (the pipe, or the
// terminal's side of a pseudo-terminal).
Outcome RunWithOutput(const std::string& name, const std::string& directory, const Environment& env,
                      int out_fd = -1, int read_fd = -1) {
  int out[2] = {-1, -1};
  if (out_fd < 0) {
    EXPECT_EQ(::pipe(out), 0);
    out_fd = out[1];
    read_fd = out[0];
  }
  int err[2];
  EXPECT_EQ(::pipe(err), 0);
  const std::string program = ProgramPath(name);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out_fd, 1);
    ::dup2(err[1], 2);
    const int null_in = ::open("/dev/null", O_RDONLY);
    ::dup2(null_in, 0);
    for (int fd = 3; fd < 64; ++fd) ::close(fd);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    for (const auto& [key, value] : env) {
      if (value) {
        ::setenv(key.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(key.c_str());
      }
    }
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execv(program.c_str(), argv);
    ::_exit(127);
  }
  ::close(out_fd);
  ::close(err[1]);
  Outcome run;
  if (read_fd >= 0) {
    run.out = ReadAll(read_fd);
    ::close(read_fd);
  }
  run.err = ReadAll(err[0]);
  ::close(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// The same on a pseudo-terminal of 80 columns that passes the bytes through
// unchanged; nullopt when the host has none.
std::optional<Outcome> RunOnTerminal(const std::string& name, const std::string& directory,
                                     const Environment& env) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return std::nullopt;
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) {
    ::close(master);
    return std::nullopt;
  }
  termios raw{};
  ::tcgetattr(slave, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(slave, TCSANOW, &raw);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  ::ioctl(slave, TIOCSWINSZ, &size);
  return RunWithOutput(name, directory, env, slave, master);
}

// A terminal of 80 columns as far as the programs drive one: UTF-8 text,
// CR, LF, the cursor moves CSI n A, B and C, and SGR (ignored); the wrap
// after the last column is deferred.
struct TerminalModel {
  static constexpr int kWidth = 80;
  std::vector<std::vector<std::string>> rows = {{}};
  int row = 0;
  int column = 0;
  bool wrap_pending = false;

  void Feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const char c = bytes[i];
      if (c == '\x1b') {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[');
        std::size_t end = i + 2;
        while (end < bytes.size() && (bytes[end] >= '0' && bytes[end] <= '9')) ++end;
        ASSERT_LT(end, bytes.size());
        const int count =
            end > i + 2 ? std::stoi(std::string(bytes.substr(i + 2, end - i - 2))) : 1;
        switch (bytes[end]) {
          case 'A':
            row = std::max(0, row - count);
            break;
          case 'B':
            row += count;
            break;
          case 'C':
            column = std::min(kWidth - 1, column + count);
            break;
          case 'm':
            break;
          default:
            FAIL() << "unexpected sequence " << Literal(bytes.substr(i, end - i + 1));
        }
        if (bytes[end] != 'm') wrap_pending = false;
        i = end + 1;
      } else if (c == '\r') {
        column = 0;
        wrap_pending = false;
        ++i;
      } else if (c == '\n') {
        ++row;
        wrap_pending = false;
        ++i;
      } else {
        ASSERT_GE(static_cast<unsigned char>(c), 32) << "control byte " << int{c};
        std::size_t length = 1;
        while (i + length < bytes.size() && (bytes[i + length] & 0xC0) == 0x80) ++length;
        if (wrap_pending) {
          ++row;
          column = 0;
          wrap_pending = false;
        }
        Put(std::string(bytes.substr(i, length)));
        i += length;
      }
      if (rows.size() <= static_cast<std::size_t>(row))
        rows.resize(static_cast<std::size_t>(row) + 1);
    }
  }

  void Put(const std::string& glyph) {
    if (rows.size() <= static_cast<std::size_t>(row))
      rows.resize(static_cast<std::size_t>(row) + 1);
    auto& cells = rows[static_cast<std::size_t>(row)];
    if (cells.size() <= static_cast<std::size_t>(column))
      cells.resize(static_cast<std::size_t>(column) + 1, " ");
    cells[static_cast<std::size_t>(column)] = glyph;
    if (column == kWidth - 1) {
      wrap_pending = true;
    } else {
      ++column;
    }
  }

  // Row `r` (from 0) as UTF-8, trailing blanks removed.
  std::string RowText(std::size_t r) const {
    std::string text;
    if (r < rows.size()) {
      for (const std::string& glyph : rows[r]) text += glyph;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
};

Lines SplitLines(const std::string& text) { return ScreenRows(text); }

const Environment kUtf8Locale = {
    {"LC_ALL", std::nullopt}, {"LC_CTYPE", std::nullopt}, {"LANG", "C.UTF-8"},
    {"TERM", "xterm"},        {"NO_COLOR", std::nullopt},
};

struct Board {
  const char* what;
  const char* program;
  void (*make)(const ScratchDir&);
  int exit_code;
};

void MenuBoard(const ScratchDir& dir) {
  dir.WriteConfig("MENUS\\");
  dir.Write("MENUS/TOP.MNU", MenuFile({Header("Main"), Item(1, "GONE"), Item(2, "SUB")}));
  dir.Write("MENUS/SUB.MNU", MenuFile({Header("Sub")}));
}

void SourceBoard(const ScratchDir& dir) {
  dir.WriteConfig("MENUS\\");
  dir.MakeDirectory("MENUS");
  dir.Write("DEFAULTS.ZNT", "");
  dir.Write("MACROS.ZNT", "");
  dir.Write("MENUS.ZNT", DosLines({"MENU: TOP", "Text=Main", "TYPE=5", "Text=Go", "ENDMENU"}));
}

void BadSourceBoard(const ScratchDir& dir) {
  SourceBoard(dir);
  dir.Write("MENUS.ZNT", DosLines({"MENU: TOP", "HELLO THERE"}));
}

void NoConfig(const ScratchDir& dir) { dir.Write("MENUS.ZNT", "kept\r\n"); }

const Board kBoards[] = {
    {"unzent, a missing menu below TOP", "unzent", MenuBoard, 0},
    {"unzent without CONFIG.BBS", "unzent", NoConfig, 2},
    {"zent, a complete compile", "zent", SourceBoard, 0},
    {"zent, a source error", "zent", BadSourceBoard, 1},
};

// The screen a terminal shows at the end is the one a pipe receives, and the
// cursor stands at column 1 of the row below it, where the shell's prompt
// covers nothing.
TEST(TerminalScreenTest, EndsBelowTheScreenThatAPipeReceives) {
  for (const Board& board : kBoards) {
    SCOPED_TRACE(board.what);
    ScratchDir terminal_dir, pipe_dir;
    board.make(terminal_dir);
    board.make(pipe_dir);
    std::optional<Outcome> terminal =
        RunOnTerminal(board.program, terminal_dir.path(), kUtf8Locale);
    if (!terminal) GTEST_SKIP() << "no pseudo-terminal available";
    const Outcome pipe = RunWithOutput(board.program, pipe_dir.path(), kUtf8Locale);
    EXPECT_EQ(terminal->exit_code, board.exit_code);
    EXPECT_EQ(pipe.exit_code, board.exit_code);
    const Lines screen = SplitLines(pipe.out);
    ASSERT_FALSE(screen.empty());
    TerminalModel model;
    model.Feed(terminal->out);
    for (std::size_t r = 0; r < std::max(model.rows.size(), screen.size()); ++r) {
      EXPECT_EQ(model.RowText(r), r < screen.size() ? screen[r] : "") << "row " << r + 1;
    }
    EXPECT_EQ(model.row, static_cast<int>(screen.size()));
    EXPECT_EQ(model.column, 0);
    EXPECT_FALSE(model.wrap_pending);
  }
}

// The case that showed the fault: the prompt wrote over the message.
TEST(TerminalScreenTest, MessageBelowTheLabelStaysAboveThePrompt) {
  ScratchDir dir;
  MenuBoard(dir);
  std::optional<Outcome> run = RunOnTerminal("unzent", dir.path(), kUtf8Locale);
  if (!run) GTEST_SKIP() << "no pseudo-terminal available";
  TerminalModel model;
  model.Feed(run->out);
  ASSERT_GE(model.row, 1);
  EXPECT_EQ(model.RowText(static_cast<std::size_t>(model.row - 1)),
            "Menu     GONE.MNU does not exist. Skipping.");
  EXPECT_EQ(model.RowText(static_cast<std::size_t>(model.row)), "");
}

// The run-time failure line comes before any text that sets a colour: it is
// written in the terminal's own colour, and no colour code precedes it.
TEST(TerminalScreenTest, NoColourCodeBeforeTheFirstColouredText) {
  ScratchDir dir;
  NoConfig(dir);
  std::optional<Outcome> run = RunOnTerminal("unzent", dir.path(), kUtf8Locale);
  if (!run) GTEST_SKIP() << "no pseudo-terminal available";
  EXPECT_EQ(run->exit_code, 2);
  EXPECT_EQ(run->out.rfind("Runtime error 002 at ", 0), 0u) << Literal(run->out);
  EXPECT_EQ(run->out.find('\x1b'), std::string::npos) << Literal(run->out);
}

TEST(TerminalScreenTest, AsciiFormsWhereTheLocaleIsNotUtf8) {
  const struct {
    const char* what;
    Environment env;
    bool terminal;
    std::string banner;
  } cases[] = {
      {"LANG=C",
       {{"LC_ALL", std::nullopt}, {"LC_CTYPE", std::nullopt}, {"LANG", "C"}},
       true,
       "UnZENT 1.01f * DeCompiles QuickBBS Menus to ZENT Files"},
      {"no locale at all",
       {{"LC_ALL", std::nullopt}, {"LC_CTYPE", std::nullopt}, {"LANG", std::nullopt}},
       true,
       "UnZENT 1.01f * DeCompiles QuickBBS Menus to ZENT Files"},
      {"LC_ALL=POSIX over a UTF-8 LANG",
       {{"LC_ALL", "POSIX"}, {"LC_CTYPE", std::nullopt}, {"LANG", "en_US.UTF-8"}},
       true,
       "UnZENT 1.01f * DeCompiles QuickBBS Menus to ZENT Files"},
      {"a UTF-8 LANG", kUtf8Locale, true, "UnZENT 1.01ƒ ■ DeCompiles QuickBBS Menus to ZENT Files"},
      {"a pipe with LANG=C",
       {{"LC_ALL", std::nullopt}, {"LC_CTYPE", std::nullopt}, {"LANG", "C"}},
       false,
       "UnZENT 1.01ƒ ■ DeCompiles QuickBBS Menus to ZENT Files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    MenuBoard(dir);
    std::optional<Outcome> run = c.terminal ? RunOnTerminal("unzent", dir.path(), c.env)
                                            : RunWithOutput("unzent", dir.path(), c.env);
    if (!run) GTEST_SKIP() << "no pseudo-terminal available";
    EXPECT_EQ(run->exit_code, 0);
    TerminalModel model;
    model.Feed(run->out);
    EXPECT_EQ(model.RowText(1), c.banner);
    const bool ascii = c.banner.find("1.01f") != std::string::npos;
    if (ascii) {
      for (char byte : run->out)
        ASSERT_LT(static_cast<unsigned char>(byte), 128) << Literal(run->out);
    }
  }
}

// Standard output that cannot be written once the files are complete: the
// files stay complete, and the run says so.
TEST(ScreenWriteErrorTest, EndsWithExitCode101AndOneLineOnStandardError) {
  const struct {
    const Board& board;
    bool full_device;  // else a pipe whose reader has gone
    int exit_code;
    std::string err;
  } cases[] = {
      {kBoards[2], true, 101, "zent: standard output: write error: No space left on device\n"},
      {kBoards[0], true, 101, "unzent: standard output: write error: No space left on device\n"},
      {kBoards[0], false, 101, "unzent: standard output: write error: Broken pipe\n"},
      {kBoards[2], false, 101, "zent: standard output: write error: Broken pipe\n"},
      // A run that failed keeps its own exit code.
      {kBoards[3], true, 1, "zent: standard output: write error: No space left on device\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.board.what) +
                 (c.full_device ? " to /dev/full" : " to a closed pipe"));
    ScratchDir dir, reference;
    c.board.make(dir);
    c.board.make(reference);
    int out_fd = -1;
    if (c.full_device) {
      out_fd = ::open("/dev/full", O_WRONLY);
    } else {
      int fds[2];
      ASSERT_EQ(::pipe(fds), 0);
      ::close(fds[0]);
      out_fd = fds[1];
    }
    ASSERT_GE(out_fd, 0);
    const Outcome run = RunWithOutput(c.board.program, dir.path(), kUtf8Locale, out_fd);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.err, c.err);
    // The files are those of a run whose screen could be written.
    const Outcome normal = RunWithOutput(c.board.program, reference.path(), kUtf8Locale);
    EXPECT_EQ(normal.err, "");
    EXPECT_EQ(dir.List(), reference.List());
    EXPECT_EQ(dir.List("MENUS"), reference.List("MENUS"));
    for (const std::string& name : reference.List()) {
      if (name != "MENUS") {
        EXPECT_EQ(dir.Read(name), reference.Read(name)) << name;
      }
    }
    for (const std::string& name : reference.List("MENUS")) {
      EXPECT_EQ(dir.Read("MENUS/" + name), reference.Read("MENUS/" + name)) << name;
    }
  }
}

}  // namespace
}  // namespace zent::testing
#endif  // _WIN32
