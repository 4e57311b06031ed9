// The programs on a board that something else works on at the same time, or
// that belongs to another user: locks that cannot be taken, files of the
// board's user replaced by a run as root, MENUS.ZNT saved by an editor
// during a run.
#include <gtest/gtest.h>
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

}  // namespace
}  // namespace zent::testing
