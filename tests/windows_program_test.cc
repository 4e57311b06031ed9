// Whole runs of the Windows programs on what only Windows has: files held
// open by another program, device names, drive letters, the board lock,
// names beyond ASCII and long paths.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/board_lock.h"
#include "platform/windows/wide_path.h"
#include "tests/support/in_process.h"
#include "tests/support/scratch.h"

namespace zent::testing {
namespace {

using Lines = std::vector<std::string>;

// A board in `dir` whose CONFIG.BBS has `menu_path`, with sources for TOP,
// leading to SUB.
void WriteBoard(const ScratchDir& dir, const std::string& menu_path) {
  dir.Write("CONFIG.BBS", ConfigRecord(menu_path));
  dir.Write("DEFAULTS.ZNT", "");
  dir.Write("MACROS.ZNT", "");
  dir.Write("MENUS.ZNT", DosLines({"MENU:TOP", "TEXT=Main", "TYPE=1", "TEXT=Go", "DATA=SUB",
                                   "ENDMENU", "MENU:SUB", "TEXT=Sub", "ENDMENU"}));
}

// The DOS form of a Windows path ("C:\users\...\MENUS\").
std::string DosForm(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path.back() == '\\' ? path : path + "\\";
}

// Holds `path` open without sharing anything, as a running board holds its
// files, for as long as it lives.
class HeldOpen {
 public:
  explicit HeldOpen(const std::string& path)
      : handle_(CreateFileW(WideFromHostPath(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            0, nullptr)) {
    EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << path;
  }
  ~HeldOpen() { CloseHandle(handle_); }
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;

 private:
  HANDLE handle_;
};

bool NoTemporaryFiles(const ScratchDir& dir, const std::string& relative) {
  for (const std::string& name : dir.List(relative)) {
    if (name.ends_with(".tmp")) return false;
  }
  return true;
}

TEST(WindowsProgramTest, FileHeldOpenByAnotherProgramIsError5AndKept) {
  ScratchDir dir;
  WriteBoard(dir, "MENUS\\");
  dir.Write("MENUS/TOP.MNU", "earlier");
  dir.Write("MENUS/SUB.MNU", "earlier");
  {
    HeldOpen board_running(dir.PathOf("MENUS/TOP.MNU"));
    const RunResult zent = RunProgramIn("zent", dir.path());
    EXPECT_EQ(zent.exit_code, 5) << zent.output;
    EXPECT_NE(ScreenRows(zent.output).back().find("Runtime error 005 at "), std::string::npos)
        << zent.output;
    EXPECT_EQ(zent.errors,
              "zent: MENUS\\TOP.MNU: cannot replace: the file is in use by another program\n");
  }
  EXPECT_EQ(dir.Read("MENUS/TOP.MNU"), "earlier");
  EXPECT_EQ(dir.Read("MENUS/SUB.MNU"), "earlier");
  EXPECT_TRUE(NoTemporaryFiles(dir, "MENUS"));
  EXPECT_TRUE(NoTemporaryFiles(dir, ""));

  // unzent, with its MENUS.ZNT open in an editor that shares nothing.
  ASSERT_EQ(RunProgramIn("zent", dir.path()).exit_code, 0);
  dir.Write("MENUS.ZNT", "the operator's own");
  {
    HeldOpen editor(dir.PathOf("MENUS.ZNT"));
    const RunResult unzent = RunProgramIn("unzent", dir.path());
    EXPECT_EQ(unzent.exit_code, 5) << unzent.output;
    EXPECT_NE(unzent.errors.find(": the file is in use by another program\n"), std::string::npos)
        << unzent.errors;
  }
  EXPECT_EQ(dir.Read("MENUS.ZNT"), "the operator's own");
  EXPECT_TRUE(NoTemporaryFiles(dir, ""));
}

TEST(WindowsProgramTest, DeviceNameIsNoMenuName) {
  for (const char* name : {"CON", "nul", "COM1", "LPT1"}) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    WriteBoard(dir, "MENUS\\");
    dir.MakeDirectory("MENUS");
    dir.Write("MENUS.ZNT", DosLines({"MENU:TOP", "ENDMENU", std::string("MENU:") + name,
                                     "TEXT=Device", "ENDMENU"}));
    const RunResult zent = RunProgramIn("zent", dir.path());
    EXPECT_NE(zent.exit_code, 0);
    EXPECT_NE(zent.output.find("**Menu name names a device in the following line:"),
              std::string::npos)
        << zent.output;
    EXPECT_EQ(dir.List("MENUS"), Lines{"TOP.MNU"});
  }
}

// A MenuPath with a drive letter names that drive's directory as it stands;
// a map of the drive still puts it elsewhere.
TEST(WindowsProgramTest, DriveLetterMenuPathAsItStandsUnlessMapped) {
  ScratchDir menus;
  menus.MakeDirectory("QBBS/MENUS");
  ScratchDir dir;
  WriteBoard(dir, DosForm(menus.PathOf("QBBS/MENUS")));
  RunResult zent = RunProgramIn("zent", dir.path());
  ASSERT_EQ(zent.exit_code, 0) << zent.output << zent.errors;
  EXPECT_EQ(menus.List("QBBS/MENUS"), (Lines{"SUB.MNU", "TOP.MNU"}));
  const RunResult unzent = RunProgramIn("unzent", dir.path());
  EXPECT_EQ(unzent.exit_code, 0) << unzent.output << unzent.errors;

  // The same drive mapped to another directory, by --drive and ZENT_DRIVES.
  const std::string drive = menus.path().substr(0, 1);
  ScratchDir elsewhere;
  for (const std::string where : {"QBBS/MENUS", "A/QBBS/MENUS"}) elsewhere.MakeDirectory(where);
  const std::string rest = DosForm(menus.PathOf("QBBS/MENUS")).substr(2);
  dir.Write("CONFIG.BBS", ConfigRecord(drive + ":\\QBBS\\MENUS\\"));
  zent = RunProcess(ProgramPath("zent"), {"--drive", drive + "=" + elsewhere.path()}, dir.path());
  ASSERT_EQ(zent.exit_code, 0) << zent.output << zent.errors;
  EXPECT_EQ(elsewhere.List("QBBS/MENUS"), (Lines{"SUB.MNU", "TOP.MNU"}));
  zent = RunProcess(ProgramPath("zent"), {}, dir.path(),
                    {{"ZENT_DRIVES", drive + "=" + elsewhere.PathOf("A")}});
  ASSERT_EQ(zent.exit_code, 0) << zent.output << zent.errors;
  EXPECT_EQ(elsewhere.List("A/QBBS/MENUS"), (Lines{"SUB.MNU", "TOP.MNU"}));
  EXPECT_FALSE(rest.empty());
}

// Under DOSBox the board's C: is a directory of the host, not the host's own
// C:, which lacks the menu directory: the line names it as Windows writes
// paths and says how to map the drive; mapped, the board runs.
TEST(WindowsProgramTest, MenuPathMissingOnTheHostsOwnDriveSaysHowToMapIt) {
  if (GetFileAttributesW(L"C:\\QBBS") != INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "this host has a directory C:\\QBBS";
  }
  ScratchDir dir;
  WriteBoard(dir, "C:\\QBBS\\MENUS\\");
  const std::string sources = dir.Read("MENUS.ZNT");
  for (const std::string program : {"zent", "unzent"}) {
    SCOPED_TRACE(program);
    const RunResult run = RunProgramIn(program, dir.path());
    EXPECT_EQ(run.exit_code, program == "zent" ? 3 : 2) << run.output;
    EXPECT_EQ(run.errors, program +
                              ": menu directory C:\\QBBS\\MENUS\\ (MenuPath of CONFIG.BBS) does "
                              "not exist: map drive C: with --drive C=DIR or ZENT_DRIVES=C=DIR\n");
  }
  EXPECT_EQ(dir.Read("MENUS.ZNT"), sources);
  ScratchDir dosbox_c;
  dosbox_c.MakeDirectory("QBBS/MENUS");
  const RunResult mapped =
      RunProcess(ProgramPath("zent"), {"--drive", "C=" + dosbox_c.path()}, dir.path());
  EXPECT_EQ(mapped.exit_code, 0) << mapped.output << mapped.errors;
  EXPECT_EQ(dosbox_c.List("QBBS/MENUS"), (Lines{"SUB.MNU", "TOP.MNU"}));
}

// A run held by another on the same board waits, says so once, and goes on
// when the other is done.
TEST(WindowsProgramTest, SecondRunWaitsForTheBoardLock) {
  for (const char* program : {"zent", "unzent"}) {
    SCOPED_TRACE(program);
    ScratchDir dir;
    WriteBoard(dir, "MENUS\\");
    dir.MakeDirectory("MENUS");
    ASSERT_EQ(RunProgramIn("zent", dir.path()).exit_code, 0);
    const std::string before = dir.Read("MENUS.ZNT");
    auto other = std::make_unique<BoardLock>(dir.PathOf("CONFIG.BBS"), [] {});
    ASSERT_TRUE(other->held());
    RunningProgram run(program, dir.path());
    const std::string waiting =
        std::string(program) + ": waiting for another run on this board to finish\n";
    ASSERT_TRUE(run.WaitForOutput(waiting));
    Sleep(200);
    EXPECT_EQ(dir.Read("MENUS.ZNT"), before);  // nothing touched while it waits
    other.reset();
    const RunResult result = run.Wait();
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(result.output.find(waiting), result.output.rfind(waiting));
    EXPECT_EQ(dir.List("MENUS"), (Lines{"SUB.MNU", "TOP.MNU"}));
  }
}

// A board directory whose name is beyond ASCII, given on the command line,
// and a menu name in code page 437 that becomes the file's Unicode name.
TEST(WindowsProgramTest, NamesBeyondAsciiOnTheCommandLineAndInTheBoard) {
  ScratchDir dir;
  const std::string board = "Zo\xC3\xAB's board";  // UTF-8, as the command line gives it
  dir.MakeDirectory(board + "/MENUS");
  dir.Write(board + "/CONFIG.BBS", ConfigRecord("MENUS\\"));
  for (const char* name : {"DEFAULTS.ZNT", "MACROS.ZNT"}) dir.Write(board + "/" + name, "");
  dir.Write(board + "/MENUS.ZNT",
            DosLines({"MENU:TOP", "TYPE=1", "DATA=M\x9ANU", "ENDMENU", "MENU:M\x9ANU", "ENDMENU"}));
  const RunResult zent = RunProcess(ProgramPath("zent"), {"-C", dir.PathOf(board)}, "");
  ASSERT_EQ(zent.exit_code, 0) << zent.output << zent.errors;
  EXPECT_EQ(dir.List(board + "/MENUS"), (Lines{"M\x9ANU.MNU", "TOP.MNU"}));
  // The file's own name is the Unicode one, in the directory of that name.
  const std::wstring menu_file =
      WideFromHostPath(dir.path()) + L"\\Zo\u00EB's board\\MENUS\\M\u00DCNU.MNU";
  EXPECT_NE(GetFileAttributesW(menu_file.c_str()), INVALID_FILE_ATTRIBUTES);
  const RunResult unzent = RunProcess(ProgramPath("unzent"), {"-C", dir.PathOf(board)}, "");
  ASSERT_EQ(unzent.exit_code, 0) << unzent.output << unzent.errors;
  EXPECT_NE(dir.Read(board + "/MENUS.ZNT").find("MENU: M\x9ANU"), std::string::npos)
      << dir.Read(board + "/MENUS.ZNT");
}

// A menu directory deeper than the 260 characters that Windows paths once
// stopped at.
TEST(WindowsProgramTest, MenuDirectoryBeyond260Characters) {
  ScratchDir dir;
  WriteBoard(dir, "Q:\\MENUS\\");
  std::string deep = dir.path();
  for (int level = 0; level < 10; ++level) {
    deep += "\\LEVEL-" + std::to_string(level) + "-OF-A-DIRECTORY-TREE-THIS-DEEP";
    ASSERT_TRUE(CreateDirectoryW(LongPath(deep).c_str(), nullptr)) << level;
  }
  ASSERT_TRUE(CreateDirectoryW(LongPath(deep + "\\MENUS").c_str(), nullptr));
  ASSERT_GT(deep.size(), 300u);
  const RunResult zent = RunProcess(ProgramPath("zent"), {"--drive", "Q=" + deep}, dir.path());
  ASSERT_EQ(zent.exit_code, 0) << zent.output << zent.errors;
  for (const char* name : {"TOP.MNU", "SUB.MNU"}) {
    const DWORD attributes = GetFileAttributesW(LongPath(deep + "\\MENUS\\" + name).c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << name;
  }
  const RunResult unzent = RunProcess(ProgramPath("unzent"), {"--drive", "Q=" + deep}, dir.path());
  EXPECT_EQ(unzent.exit_code, 0) << unzent.output << unzent.errors;
  // The scratch directory's own clean-up stops at the old limit.
  for (const char* name : {"TOP.MNU", "SUB.MNU"}) {
    DeleteFileW(LongPath(deep + "\\MENUS\\" + name).c_str());
  }
  for (std::string path = deep + "\\MENUS"; path.size() > dir.path().size();
       path = path.substr(0, path.find_last_of('\\'))) {
    RemoveDirectoryW(LongPath(path).c_str());
  }
}

}  // namespace
}  // namespace zent::testing
