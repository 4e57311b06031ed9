// zent as a user starts it: banner, CONFIG.BBS, and what a pipe receives.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <thread>

#include "tests/support/in_process.h"
#include "tests/support/scratch.h"

namespace zent::testing {
namespace {

// Sizes and offsets taken from this string are byte counts; the square takes three bytes in UTF-8,
// so a comparison with the output has to use size() and not a count of visible characters.
const std::string kBanner =
    "ZENT 1.00 \u25A0 QuickBBS Menu Ostrin Compiler\n"
    "Copyright (C) 1992 The ZENT Authors.  All rights reserved.\n"
    "\"For external use only.\"\n"
    "\n";

// The sources exist but hold nothing, which leaves CONFIG.BBS as the only input that varies
// between the tests using this.
void WriteEmptySources(const ScratchDir& dir) {
  for (const char* name : {"DEFAULTS.ZNT", "MACROS.ZNT", "MENUS.ZNT"}) dir.Write(name, "");
}

TEST(ZentStartupTest, MissingConfigEndsWithError2AfterTheBanner) {
  ScratchDir dir;
  WriteEmptySources(dir);
  RunResult run = RunProgramIn("zent", dir.path());
  EXPECT_EQ(run.exit_code, 2);
  // Has to be an ASSERT: with output shorter than the banner, the substr below would throw
  // std::out_of_range.
  ASSERT_EQ(run.output.substr(0, kBanner.size()), kBanner);
  std::string rest = run.output.substr(kBanner.size());
  EXPECT_EQ(rest.substr(0, 21), "Runtime error 002 at ") << rest;
  // 21 characters of prefix, 9 for SSSS:OOOO, then the period and the newline make 32, so nothing
  // may follow the error line.
  EXPECT_EQ(rest.size(), 32u) << rest;  // one line: "... at SSSS:OOOO.\n"
  EXPECT_EQ(run.output.find("Reading"), std::string::npos);
  EXPECT_FALSE(dir.Exists("MENUS.DAT"));
}

TEST(ZentStartupTest, ConfigRecordLength) {
  // 9711 bytes is the shortest config accepted: one byte less ends with error 100, as an empty
  // file does, while extra bytes at the end do no harm.
  struct Case {
    std::size_t size;
    int exit_code;
  } const cases[] = {{9711, 0}, {9712, 0}, {30000, 0}, {9710, 100}, {0, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    ScratchDir dir;
    WriteEmptySources(dir);
    dir.WriteConfig("", c.size);
    RunResult run = RunProgramIn("zent", dir.path());
    EXPECT_EQ(run.exit_code, c.exit_code) << run.output;
    if (c.exit_code != 0) {
      EXPECT_NE(run.output.find("Runtime error 100 at "), std::string::npos) << run.output;
    }
  }
}

TEST(ZentStartupTest, PipeReceivesTheFinalScreenWithoutEscapeCodes) {
  ScratchDir dir;
  WriteEmptySources(dir);
  dir.WriteConfig("");
  // TERM names a terminal that understands escape codes, so their absence must come from the
  // output being a pipe.
  RunResult run = RunProgramIn("zent", dir.path(), {{"TERM", "xterm"}});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output.substr(0, kBanner.size()), kBanner);
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.output.find('\r'), std::string::npos);
  EXPECT_EQ(run.output.find(" \n"), std::string::npos);
}

TEST(ZentStartupTest, ConfigFoundInAnyLetterCase) {
  ScratchDir dir;
  WriteEmptySources(dir);
  dir.WriteConfig("");
  std::rename(dir.PathOf("CONFIG.BBS").c_str(), dir.PathOf("config.bbs").c_str());
  EXPECT_EQ(RunProgramIn("zent", dir.path()).exit_code, 0);
}

// A file renamed over TOP.MNU brings its own mode along, so the old bits survive only if they are
// carried over. Size 167 instead of the 3 bytes of "old" proves that the file really was
// rewritten.
TEST(ZentStartupTest, ReplacedMenuFileKeepsItsPermissions) {
#ifdef _WIN32
  GTEST_SKIP() << "permission bits are POSIX's (Windows files have a read-only attribute alone)";
#else
  ScratchDir dir;
  dir.WriteConfig("");
  dir.Write("DEFAULTS.ZNT", "");
  dir.Write("MACROS.ZNT", "");
  dir.Write("MENUS.ZNT", DosLines({"MENU: TOP", "ENDMENU"}));
  dir.Write("TOP.MNU", "old");
  ASSERT_EQ(::chmod(dir.PathOf("TOP.MNU").c_str(), 0640), 0);
  EXPECT_EQ(RunProgramIn("zent", dir.path()).exit_code, 0);
  struct stat st;
  ASSERT_EQ(::stat(dir.PathOf("TOP.MNU").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 167);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
#endif
}

TEST(ZentStartupTest, KeyboardBreakShowsCaretCAndEndsWith255) {
#ifdef _WIN32
  GTEST_SKIP() << "sends SIGINT, a POSIX signal";
#else
  ScratchDir dir;
  dir.WriteConfig("");
  // Another run holding the board keeps zent waiting before its banner.
  const int held = ::open(dir.PathOf("CONFIG.BBS").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  // flock belongs to the open file description, so a separate open of CONFIG.BBS in zent conflicts
  // with this lock even though the child inherits `held`.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  std::string program = ProgramPath("zent");
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    // 126 and 127 keep a failed chdir or exec distinct from the 255 expected below.
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  // Gives the child time to start and reach the lock; a SIGINT before its handler is in place
  // would kill it by signal, and WIFEXITED would be false.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ::kill(pid, SIGINT);
  std::string output;
  char buffer[512];
  // read returns 0 once every write end is closed, which is why the parent closed its own.
  // Draining before waitpid also keeps the child from blocking on a full pipe.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 255);
  // Compares the whole output, so a banner printed before the lock was obtained would fail here
  // too.
  EXPECT_EQ(output, "^C\n");
  ::close(held);
#endif
}

}  // namespace
}  // namespace zent::testing
