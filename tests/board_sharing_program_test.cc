// The programs on a board that something else works on at the same time, or
// that belongs to another user: locks that cannot be taken, files of the
// board's user replaced by a run as root, MENUS.ZNT saved by an editor
// during a run.
#ifdef _WIN32
#include <gtest/gtest.h>

TEST(BoardSharingProgramTest, PosixOnly) {
  GTEST_SKIP() << "preloaded flock, signals and other users are POSIX facilities";
}
#else
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/support/in_process.h"
#include "tests/support/scratch.h"

namespace zent::testing {
namespace {

void WriteSmallBoard(const ScratchDir& dir) {
  dir.WriteConfig("MENUS\\");
  dir.MakeDirectory("MENUS");
  dir.Write("DEFAULTS.ZNT", "");
  dir.Write("MACROS.ZNT", "");
  dir.Write("MENUS.ZNT", DosLines({"MENU: TOP", "TEXT=Main", "ENDMENU"}));
}

#ifdef ZENT_FLOCK_FAILS
TEST(BoardSharingProgramTest, LockThatTheFileSystemRefusesIsToldAndTheRunGoesOn) {
  // The preloaded flock fails with ENOLCK, as on a share without locks. The
  // sanitizers' runtime may not come first in the list of libraries then.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::map<std::string, std::string> env = {
      {"LD_PRELOAD", ZENT_FLOCK_FAILS},
      {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"}};
  for (const char* program : {"zent", "unzent"}) {
    SCOPED_TRACE(program);
    ScratchDir dir;
    WriteSmallBoard(dir);
    if (std::string(program) == "unzent") {
      ASSERT_EQ(RunProgramIn("zent", dir.path()).exit_code, 0);
    }
    const RunResult run = RunProgramIn(program, dir.path(), env);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(run.errors.substr(0, run.errors.find('\n')),
              std::string(program) +
                  ": CONFIG.BBS: cannot lock: No locks available; runs at the same time are not "
                  "prevented");
    EXPECT_EQ(dir.Read("MENUS/TOP.MNU").size(), 167u);  // the header record alone
  }
}
#endif

// Two termination signals that reach a run at once end it at once, before
// the screen that a pipe gets at the end is written: a line says so. The run
// waits for the board lock, which the test holds, and is stopped while both
// signals are sent, so that they arrive together.
TEST(BoardSharingProgramTest, SecondTerminationSignalSaysThatTheScreenWasNotWritten) {
  ScratchDir dir;
  WriteSmallBoard(dir);
  const int held = ::open(dir.PathOf("CONFIG.BBS").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  RunningProgram run("zent", dir.path());
  ASSERT_TRUE(run.WaitForOutput("waiting for another run"));
  run.Signal(SIGSTOP);
  run.Signal(SIGTERM);
  run.Signal(SIGHUP);
  run.Signal(SIGCONT);
  const RunResult result = run.Wait();
  ::close(held);
  EXPECT_NE(run.end_signal(), 0) << result.output;
  EXPECT_NE(result.output.find("zent: ended by a second signal before its screen was written\n"),
            std::string::npos)
      << result.output;
}

// A run as root on a board of another user leaves the board that user's:
// replaced files keep their owner, group and permissions, new files get
// those of their directory.
TEST(BoardSharingProgramTest, RunAsRootLeavesTheBoardToItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser";
  constexpr uid_t kNobody = 65534;
  ScratchDir dir;
  dir.WriteConfig("MENUS\\");
  dir.MakeDirectory("MENUS");
  dir.Write("DEFAULTS.ZNT", "");
  dir.Write("MACROS.ZNT", "");
  dir.Write("MENUS.ZNT", DosLines({"MENU:TOP", "TEXT=Main", "TYPE=1", "KEY=S", "DATA=SUB",
                                   "TEXT=Sub", "ENDMENU", "MENU:SUB", "TEXT=Sub", "ENDMENU"}));
  dir.Write("MENUS/TOP.MNU", "earlier");
  for (const char* relative :
       {"", "MENUS", "CONFIG.BBS", "DEFAULTS.ZNT", "MACROS.ZNT", "MENUS.ZNT", "MENUS/TOP.MNU"}) {
    ASSERT_EQ(::chown(dir.PathOf(relative).c_str(), kNobody, kNobody), 0) << relative;
  }
  ASSERT_EQ(::chmod(dir.PathOf("MENUS/TOP.MNU").c_str(), 0640), 0);
  ASSERT_EQ(::chmod(dir.PathOf("MENUS.ZNT").c_str(), 0640), 0);
  ASSERT_EQ(RunProgramIn("zent", dir.path()).exit_code, 0);
  ASSERT_EQ(RunProgramIn("unzent", dir.path()).exit_code, 0);
  const struct {
    const char* relative;
    unsigned mode;  // 0: any
  } cases[] = {
      {"MENUS/TOP.MNU", 0640},  // replaced by zent
      {"MENUS/SUB.MNU", 0},     // made by zent
      {"MENUS.ZNT", 0640},      // replaced by unzent
      {"MENUS.BAK", 0},         // made by unzent
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    struct stat st;
    ASSERT_EQ(::stat(dir.PathOf(c.relative).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNobody);
    if (c.mode != 0) {
      EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
  }
}

}  // namespace
}  // namespace zent::testing
#endif  // _WIN32
