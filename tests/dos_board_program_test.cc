// Whole runs of both programs on a board copied from a DOS machine, whose
// CONFIG.BBS names the menu directory with a drive letter, and the command
// line of both programs: -C, --drive, ZENT_DRIVES, --help, --version, an
// unusable command line, and the lines on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "tests/support/in_process.h"
#include "tests/support/scratch.h"

namespace zent::testing {
namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;

const std::string kDosMenuPath = "C:\\QBBS\\MENUS\\";
const std::string kUnmapped =
    ": MenuPath C:\\QBBS\\MENUS\\: no such directory below the board directory: map drive C: "
    "with --drive C=DIR or ZENT_DRIVES=C=DIR\n";

// A board in `board` below the scratch directory: CONFIG.BBS with
// `menu_path`, the menu directory `menus` (none when empty) and sources for
// two menus, TOP leading to SUB.
void WriteBoard(const ScratchDir& dir, const std::string& board, const std::string& menu_path,
                const std::string& menus) {
  dir.Write(board + "/CONFIG.BBS", ConfigRecord(menu_path));
  if (!menus.empty()) dir.MakeDirectory(board + "/" + menus);
  dir.Write(board + "/DEFAULTS.ZNT", "");
  dir.Write(board + "/MACROS.ZNT", "");
  dir.Write(board + "/MENUS.ZNT",
            DosLines({"MENU:TOP", "TEXT=Main", "TYPE=1", "TEXT=Go", "DATA=SUB", "ENDMENU",
                      "MENU:SUB", "TEXT=Sub", "TYPE=0", "TEXT=Line", "ENDMENU"}));
}

// The rows of the screen as a pipe receives it.
Lines Rows(const RunResult& run) { return ScreenRows(run.output); }

std::string LastRow(const RunResult& run) {
  const Lines rows = Rows(run);
  return rows.empty() ? "" : rows.back();
}

TEST(DosBoardProgramTest, CopiedBoardRunsWithTheDriveLetterOfItsConfig) {
#ifdef _WIN32
  GTEST_SKIP() << "drive C: of the MenuPath is the host's own drive on Windows, used as it stands "
                  "(WindowsProgramTest)";
#endif
  ScratchDir dir;
  WriteBoard(dir, "srv/bbs/qbbs", kDosMenuPath, "menus");  // copied in lower case
  const std::string board = dir.PathOf("srv/bbs/qbbs");
  RunResult zent = RunProgramIn("zent", board);
  EXPECT_EQ(zent.exit_code, 0) << zent.output << zent.errors;
  EXPECT_EQ(zent.errors, "");
  EXPECT_EQ(dir.List("srv/bbs/qbbs/menus"), (Lines{"SUB.MNU", "TOP.MNU"}));
  EXPECT_EQ(dir.Read("srv/bbs/qbbs/menus/TOP.MNU").size(), 2 * 167u);

  dir.Write("srv/bbs/qbbs/MENUS.ZNT", "");
  RunResult unzent = RunProgramIn("unzent", board);
  EXPECT_EQ(unzent.exit_code, 0) << unzent.output << unzent.errors;
  // The empty MENUS.ZNT differs from the decompile.
  EXPECT_EQ(unzent.errors,
            "unzent: MENUS.ZNT: the earlier file differed from the new one: kept as MENUS.BAK\n");
  EXPECT_EQ(MenuBlocks(dir.Read("srv/bbs/qbbs/MENUS.ZNT")), (Lines{"TOP", "SUB"}));

  // The same from elsewhere with -C, each relative -C from the one before;
  // the files are replaced where they are.
  for (const std::string program : {"zent", "unzent"}) {
    RunResult run =
        RunProcess(ProgramPath(program), {"-C", "srv", "--directory=bbs/qbbs"}, dir.path());
    EXPECT_EQ(run.exit_code, 0) << program << run.output << run.errors;
  }
  EXPECT_EQ(dir.List(), Lines{"srv"});
  EXPECT_EQ(dir.List("srv/bbs/qbbs/menus"), (Lines{"SUB.MNU", "TOP.MNU"}));
}

// The board directory is the one the operator reached, symbolic links
// kept: by -C, or by the shell's PWD while that still names it.
TEST(DosBoardProgramTest, BoardReachedThroughASymbolicLink) {
#ifdef _WIN32
  GTEST_SKIP() << "a symbolic link needs a privilege on Windows";
#endif
  ScratchDir dir;
  WriteBoard(dir, "data/x", kDosMenuPath, "MENUS");
  dir.MakeDirectory("srv");
  const std::string link = dir.PathOf("srv/qbbs");
  std::filesystem::create_directory_symlink(dir.PathOf("data/x"), link);
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    std::string directory;
    std::string pwd;
    int exit_code;
  } const cases[] = {
      {"zent", {"-C", link}, dir.path(), dir.path(), 0},
      {"unzent", {"-C", "srv/qbbs"}, dir.path(), dir.path(), 0},
      {"zent", {}, link, link, 0},
      {"unzent", {}, link, link + "/.", 0},
      // A PWD that names another directory is not taken: the host's own
      // path ends in data/x.
      {"zent", {}, link, dir.path(), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " in " + c.directory + ", PWD " + c.pwd);
    RunResult run = RunProcess(ProgramPath(c.program), c.arguments, c.directory, {{"PWD", c.pwd}});
    EXPECT_EQ(run.exit_code, c.exit_code) << run.output << run.errors;
  }
  EXPECT_EQ(dir.List("data/x/MENUS"), (Lines{"SUB.MNU", "TOP.MNU"}));
}

TEST(DosBoardProgramTest, UnfoundDriveIsError3ThatSaysHowToMapIt) {
#ifdef _WIN32
  GTEST_SKIP() << "drive C: of the MenuPath is the host's own drive on Windows, used as it stands "
                  "(WindowsProgramTest)";
#endif
  ScratchDir dir;
  WriteBoard(dir, "old/board", kDosMenuPath, "MENUS");
  const std::string board = dir.PathOf("old/board");
  const std::string sources = dir.Read("old/board/MENUS.ZNT");
  const Lines before = dir.List("old/board");

  RunResult zent = RunProgramIn("zent", board);
  EXPECT_EQ(zent.exit_code, 3);
  EXPECT_EQ(zent.errors, "zent" + kUnmapped);
  EXPECT_EQ(LastRow(zent).rfind("Creating MENU: TOP.MNU       Runtime error 003 at ", 0), 0u)
      << zent.output;
  EXPECT_EQ(zent.output.find("MenuPath"), std::string::npos);  // the screen is as before
  EXPECT_EQ(dir.List("old/board/MENUS"), Lines{});

  RunResult unzent = RunProgramIn("unzent", board);
  EXPECT_EQ(unzent.exit_code, 3);
  EXPECT_EQ(unzent.errors, "unzent" + kUnmapped);
  EXPECT_EQ(LastRow(unzent).rfind("Runtime error 003 at ", 0), 0u) << unzent.output;
  EXPECT_EQ(dir.Read("old/board/MENUS.ZNT"), sources);
  Lines after = dir.List("old/board");
  after.erase(std::remove(after.begin(), after.end(), "MENUS.DAT"), after.end());
  EXPECT_EQ(after, before);  // no temporary file, nothing new but zent's MENUS.DAT

  // Mapped, by the option or by the environment: C:\ is dos/ below the
  // scratch directory, where the menu directory lies in another case.
  dir.MakeDirectory("dos/qbbs/Menus");
  const std::string root = dir.PathOf("dos");
  zent = RunProcess(ProgramPath("zent"), {"--drive", "c=" + root}, board);
  EXPECT_EQ(zent.exit_code, 0) << zent.output << zent.errors;
  EXPECT_EQ(dir.List("dos/qbbs/Menus"), (Lines{"SUB.MNU", "TOP.MNU"}));
  unzent = RunProgramIn("unzent", board, {{"ZENT_DRIVES", "D=/nowhere;C=" + root}});
  EXPECT_EQ(unzent.exit_code, 0) << unzent.output << unzent.errors;
  EXPECT_EQ(MenuBlocks(dir.Read("old/board/MENUS.ZNT")), (Lines{"TOP", "SUB"}));
}

// DOS would cut the name at the NUL byte; here it names nothing.
TEST(DosBoardProgramTest, MenuPathWithNulIsError3) {
  for (const std::string& menu_path : {"OUT\0"s, "MENUS/\0\0"s}) {
    SCOPED_TRACE(menu_path.size());
    ScratchDir dir;
    WriteBoard(dir, "b", menu_path, "MENUS");
    const std::string sources = dir.Read("b/MENUS.ZNT");
    const std::string shown = menu_path.size() == 4 ? "OUT^@" : "MENUS/^@^@";
    for (const std::string program : {"zent", "unzent"}) {
      RunResult run = RunProgramIn(program, dir.PathOf("b"));
      EXPECT_EQ(run.exit_code, 3) << program;
      EXPECT_EQ(run.errors,
                program + ": MenuPath " + shown + ": cannot be used: it holds a NUL byte\n");
    }
    EXPECT_EQ(dir.List("b"), (Lines{"CONFIG.BBS", "DEFAULTS.ZNT", "MACROS.ZNT", "MENUS",
                                    "MENUS.DAT", "MENUS.ZNT"}));
    EXPECT_EQ(dir.List("b/MENUS"), Lines{});
    EXPECT_EQ(dir.Read("b/MENUS.ZNT"), sources);
  }
}

TEST(DosBoardProgramTest, FailureLineOnStandardErrorScreenUnchanged) {
  ScratchDir dir;
  WriteBoard(dir, "b", "MENUS\\", "MENUS");
  std::filesystem::remove(dir.PathOf("b/DEFAULTS.ZNT"));
  RunResult run = RunProgramIn("zent", dir.PathOf("b"));
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.errors, "zent: DEFAULTS.ZNT: cannot open for reading: No such file or directory\n");
  // The screen ends as before: the phase line, then the Runtime error line.
  const Lines rows = Rows(run);
  ASSERT_GE(rows.size(), 2u) << run.output;
  EXPECT_EQ(rows[rows.size() - 2], "Reading  DEFAULTS.ZNT");
  EXPECT_EQ(rows.back().substr(0, 21), "Runtime error 002 at ");
  EXPECT_EQ(rows.back().size(), 31u);
}

// A missing menu directory is named as such: zent fails where it would
// create the first menu file (error 3, the screen as before), unzent finds
// no TOP (exit code 2); MENUS.ZNT is kept.
TEST(DosBoardProgramTest, MissingMenuDirectoryIsToldAsSuch) {
  for (const std::string program : {"zent", "unzent"}) {
    SCOPED_TRACE(program);
    ScratchDir dir;
    WriteBoard(dir, ".", "MENUS\\", "MENUS");
    std::filesystem::remove_all(dir.PathOf("MENUS"));
    const std::string sources = dir.Read("MENUS.ZNT");
    RunResult run = RunProgramIn(program, dir.path());
    EXPECT_EQ(run.exit_code, program == "zent" ? 3 : 2);
    EXPECT_EQ(run.errors, program + ": menu directory " + ShownOnHost("MENUS/") +
                              " (MenuPath of CONFIG.BBS) does not exist\n");
    if (program == "zent") {
      // After the progress text, as on DOS.
      EXPECT_NE(LastRow(run).find("TOP.MNU       Runtime error 003 at "), std::string::npos)
          << LastRow(run);
    }
    EXPECT_EQ(dir.Read("MENUS.ZNT"), sources);
  }
}

TEST(DosBoardProgramTest, HelpVersionAndUnusableCommandLinesTouchNothing) {
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    int exit_code;
    std::string output;  // "" when none; "usage" for the help text
    std::string errors;
    std::map<std::string, std::string> environment = {};
  } const cases[] = {
      {"zent", {"--help"}, 0, "usage", ""},
      {"unzent", {"-h"}, 0, "usage", ""},
      {"zent", {"-V"}, 0, "zent " + std::string(ProjectVersion()) + "\n", ""},
      {"unzent", {"--version"}, 0, "unzent " + std::string(ProjectVersion()) + "\n", ""},
      {"zent",
       {"--frobnicate"},
       64,
       "",
       "zent: unrecognized option '--frobnicate' (try 'zent --help')\n"},
      {"unzent",
       {"MENUS.ZNT"},
       64,
       "",
       "unzent: unexpected argument 'MENUS.ZNT' (try 'unzent --help')\n"},
      {"zent",
       {},
       64,
       "",
       "zent: invalid drive mapping 'C' in ZENT_DRIVES (expected X=DIR;Y=DIR) "
       "(try 'zent --help')\n",
       {{"ZENT_DRIVES", "C"}}},
      {"unzent",
       {},
       64,
       "",
       "unzent: unknown encoding 'latin1' in ZENT_ENCODING (expected utf-8 or cp437) "
       "(try 'unzent --help')\n",
       {{"ZENT_ENCODING", "latin1"}}},
      // The environment is for a run: help and version answer whatever it holds.
      {"zent", {"-hV"}, 0, "usage", "", {{"ZENT_DRIVES", "C"}, {"ZENT_ENCODING", "latin1"}}},
      {"unzent",
       {"--version"},
       0,
       "unzent " + std::string(ProjectVersion()) + "\n",
       "",
       {{"ZENT_DRIVES", "C"}, {"ZENT_ENCODING", "latin1"}}},
      {"zent", {"--", "-V"}, 64, "", "zent: unexpected argument '-V' (try 'zent --help')\n"},
      {"unzent",
       {"-C", "no/such/board"},
       3,
       "",
       "unzent: no/such/board: cannot change to directory: No such file or directory\n"},
  };
  // One version, three numbers.
  const std::string version(ProjectVersion());
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
  EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
  for (const Case& c : cases) {
    std::string words = c.program;
    for (const std::string& argument : c.arguments) words += " " + argument;
    for (const auto& [name, value] : c.environment) words += " " + name + "=" + value;
    SCOPED_TRACE(words);
    ScratchDir dir;
    WriteBoard(dir, ".", "MENUS\\", "MENUS");
    const Lines before = dir.List();
    RunResult run = RunProcess(ProgramPath(c.program), c.arguments, dir.path(), c.environment);
    EXPECT_EQ(run.exit_code, c.exit_code);
    if (c.output == "usage") {
      EXPECT_EQ(run.output.rfind("Usage: " + c.program + " [OPTION]...\n", 0), 0u) << run.output;
      EXPECT_EQ(run.output,
                UsageText(c.program == "zent" ? ProgramKind::kCompiler : ProgramKind::kDecompiler));
    } else {
      EXPECT_EQ(run.output, c.output);
    }
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(dir.List(), before);
    EXPECT_EQ(dir.List("MENUS"), Lines{});
  }
}

}  // namespace
}  // namespace zent::testing
