// One kind of diagnostic in every mode of both programs: a standard output
// that is closed, what is said on standard error.
#ifdef _WIN32
#include <gtest/gtest.h>

TEST(DiagnosticsProgramTest, PosixOnly) {
  GTEST_SKIP() << "closes the programs' standard output in a forked child, a POSIX facility";
}
#else
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/in_process.h"
#include "tests/support/scratch.h"

namespace zent::testing {
namespace {

struct ClosedOutputRun {
  int exit_code = -1;
  std::string errors;
};

// Runs `program` with `arguments` in `directory`, its standard output a pipe
// whose reading end is closed before it starts: every write to it fails
// with EPIPE.
ClosedOutputRun RunWithClosedOutput(const std::string& program,
                                    const std::vector<std::string>& arguments,
                                    const std::string& directory) {
  const std::string path = ProgramPath(program);
  int errors[2];
  if (::pipe(errors) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    int out[2];
    if (::pipe(out) != 0) ::_exit(125);
    ::close(out[0]);
    ::dup2(out[1], 1);
    ::dup2(errors[1], 2);
    ::dup2(::open("/dev/null", O_RDONLY), 0);
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv = {const_cast<char*>(path.c_str())};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(errors[1]);
  ClosedOutputRun run;
  char buffer[4096];
  for (ssize_t n; (n = ::read(errors[0], buffer, sizeof buffer)) > 0;) {
    run.errors.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(errors[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

TEST(DiagnosticsProgramTest, ClosedStandardOutputIsAWriteFaultWithOneLineInEveryMode) {
  ScratchDir dir;
  dir.WriteConfig("MENUS\\");
  dir.MakeDirectory("MENUS");
  dir.Write("DEFAULTS.ZNT", "");
  dir.Write("MACROS.ZNT", "");
  dir.Write("MENUS.ZNT", DosLines({"MENU:TOP", "TEXT=Main", "TYPE=1", "KEY=S", "DATA=SUB",
                                   "TEXT=Sub", "ENDMENU", "MENU:SUB", "TEXT=Sub", "ENDMENU"}));
  const struct {
    const char* program;
    std::vector<std::string> arguments;
  } cases[] = {
      {"zent", {}},
      {"zent", {"--check"}},
      {"unzent", {}},
      {"unzent", {"--graph"}},
      {"zent", {"--version"}},
      {"unzent", {"--help"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + (c.arguments.empty() ? "" : " " + c.arguments[0]));
    const ClosedOutputRun run = RunWithClosedOutput(c.program, c.arguments, dir.path());
    EXPECT_EQ(run.exit_code, 101) << run.errors;
    const std::string line =
        std::string(c.program) + ": standard output: write error: Broken pipe\n";
    const std::size_t at = run.errors.find(line);
    ASSERT_NE(at, std::string::npos) << run.errors;
    EXPECT_TRUE(at == 0 || run.errors[at - 1] == '\n') << run.errors;
    EXPECT_EQ(run.errors.find("standard output", at + line.size()), std::string::npos)
        << run.errors;
  }
}

}  // namespace
}  // namespace zent::testing
#endif  // _WIN32
