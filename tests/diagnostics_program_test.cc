// One kind of diagnostic in every mode of both programs: a standard output
// that is closed, what is said on standard error.
#ifdef _WIN32
#include <gtest/gtest.h>

// The #else branch is left out of a Windows build, so this test stands in for it and shows up as
// skipped instead of being absent.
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
  // Stays -1 when a pipe or the write of the input fails before the fork, so a failed setup cannot
  // pass for an exit code.
  int exit_code = -1;
  std::string errors;
};

// Runs `program` with `arguments` in `directory`, its standard output a pipe
// whose reading end is closed before it starts: every write to it fails
// with EPIPE. Standard input holds `input` (a few KB at most).
ClosedOutputRun RunWithClosedOutput(const std::string& program,
                                    const std::vector<std::string>& arguments,
                                    const std::string& directory, const std::string& input = "") {
  const std::string path = ProgramPath(program);
  int errors[2];
  int in[2];
  if (::pipe(errors) != 0 || ::pipe(in) != 0) return {};
  // Nothing reads this pipe until the child runs, so input beyond the pipe's capacity would block
  // here for good.
  if (::write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) return {};
  ::close(in[1]);
  const pid_t pid = ::fork();
  if (pid == 0) {
    int out[2];
    // Made in the child, so the parent never holds a reading end that would keep writes from
    // failing. The codes 125, 126 and 127 tell a failed pipe, chdir and execv apart.
    if (::pipe(out) != 0) ::_exit(125);
    ::close(out[0]);
    ::dup2(out[1], 1);
    ::dup2(errors[1], 2);
    ::dup2(in[0], 0);
    // Drops the inherited pipe ends; descriptors 0 to 2 keep their own copies from dup2.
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
  ::close(in[0]);
  ClosedOutputRun run;
  char buffer[4096];
  // Ends once every writing end is closed, which is why the parent closes its own first. Reading
  // before waitpid keeps a child with much to say from blocking on a full pipe.
  for (ssize_t n; (n = ::read(errors[0], buffer, sizeof buffer)) > 0;) {
    run.errors.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(errors[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A death by signal gives 128 plus its number: SIGPIPE, 13, would give 141 and so fail the
  // test's check for 101.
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
  // The language server answers its client's first request.
  const std::string initialize = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})";
  // Content-Length counts the bytes of the JSON body alone, without the header and the blank line.
  const std::string request =
      "Content-Length: " + std::to_string(initialize.size()) + "\r\n\r\n" + initialize;
  const struct {
    const char* program;
    std::vector<std::string> arguments;
    std::string input;
  } cases[] = {
      {"zent", {}, ""},
      {"zent", {"--check"}, ""},
      {"unzent", {}, ""},
      {"unzent", {"--graph"}, ""},
      {"unzent", {"--access"}, ""},
      {"unzent", {"--html"}, ""},
      {"unzent", {"-o", "-"}, ""},
      {"zent", {"--version"}, ""},
      {"unzent", {"--help"}, ""},
      {"zent", {"--lsp"}, request},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + (c.arguments.empty() ? "" : " " + c.arguments[0]));
    const ClosedOutputRun run = RunWithClosedOutput(c.program, c.arguments, dir.path(), c.input);
    if (run.errors.find("built without the language server") != std::string::npos) continue;
    EXPECT_EQ(run.exit_code, 101) << run.errors;
    const std::string line =
        std::string(c.program) + ": standard output: write error: Broken pipe\n";
    // Other lines may come before this one, but it must start a line, and standard output must not
    // be mentioned again after it.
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
