// zent --werror and the file names of the check's findings, as a user
// starts the program: with and without --check, in the board directory and
// with -C, on a board whose sources are named in lower case.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/in_process.h"
#include "tests/support/scratch.h"

namespace zent::testing {
namespace {

// A board that compiles, with one warning: SEC=200 with a blank after it.
void WriteBoard(const ScratchDir& dir, bool with_trap) {
  dir.WriteConfig("MENUS\\");
  dir.MakeDirectory("MENUS");
  dir.Write("defaults.znt", DosLines({"SEC=10"}));
  dir.Write("macros.znt", DosLines({}));
  dir.Write("menus.znt",
            DosLines({"MENU:TOP", "TYPE=0", with_trap ? "SEC=200 " : "SEC=200", "ENDMENU"}));
}

const char* const kWarning =
    "menus.znt:3:5: warning: SEC= '200 ' is read as 0: the blank after the number ends it "
    "[number-not-read]\n";

TEST(CheckOptionsProgramTest, WerrorCountsAWarningAsAnError) {
  ScratchDir dir;
  WriteBoard(dir, true);
  const RunResult plain = RunProcess(ProgramPath("zent"), {"--check"}, dir.path());
  EXPECT_EQ(plain.exit_code, 0);
  const RunResult strict = RunProcess(ProgramPath("zent"), {"--check", "--werror"}, dir.path());
  EXPECT_EQ(strict.exit_code, 1);
  EXPECT_EQ(strict.output, plain.output);
  EXPECT_EQ(strict.output.rfind(kWarning, 0), 0u) << strict.output;
}

TEST(CheckOptionsProgramTest, WerrorCompilesOnlyABoardThatChecksClean) {
  ScratchDir dir;
  WriteBoard(dir, true);
  const RunResult refused = RunProcess(ProgramPath("zent"), {"--werror"}, dir.path());
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.output.rfind(kWarning, 0), 0u) << refused.output;
  EXPECT_FALSE(dir.Exists("MENUS/TOP.MNU"));
  EXPECT_FALSE(dir.Exists("MENUS.DAT"));

  WriteBoard(dir, false);
  const RunResult compiled = RunProcess(ProgramPath("zent"), {"--werror"}, dir.path());
  EXPECT_EQ(compiled.exit_code, 0) << compiled.output;
  EXPECT_EQ(compiled.output, RunProcess(ProgramPath("zent"), {}, dir.path()).output);
  EXPECT_TRUE(dir.Exists("MENUS/TOP.MNU"));
}

// Vim's quickfix, Emacs' compile mode and the problem matchers of VS Code
// open the file as the line names it, from where zent was started.
TEST(CheckOptionsProgramTest, FindingsNameTheFileAsItIsOnTheDiskFromWhereZentStarted) {
  ScratchDir dir;
  WriteBoard(dir, true);
  dir.MakeDirectory("elsewhere");
  const RunResult inside = RunProcess(ProgramPath("zent"), {"--check"}, dir.path());
  EXPECT_EQ(inside.output, std::string(kWarning) + "    SEC=200\n0 errors, 1 warning\n");
  const RunResult from_below =
      RunProcess(ProgramPath("zent"), {"--check", "-C", ".."}, dir.PathOf("elsewhere"));
  EXPECT_EQ(from_below.output, ".." + ShownOnHost("/") + inside.output);
  const RunResult absolute = RunProcess(ProgramPath("zent"), {"--check", "-C", dir.path()}, "");
  EXPECT_EQ(absolute.output, dir.path() + ShownOnHost("/") + inside.output);
}

}  // namespace
}  // namespace zent::testing
