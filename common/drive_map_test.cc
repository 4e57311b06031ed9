#include "common/drive_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "common/dos_names.h"
#include "common/program.h"
#include "platform/working_directory.h"
#include "tests/support/in_process.h"

namespace zent {
namespace {

using testing::Sandbox;
using Outcome = MenuDirectory::Outcome;
using namespace std::string_literals;

// The DOS drive of a MenuPath ('C' for a backslash first), 0 for a relative
// one.
char DriveOf(std::string_view menu_path) {
  if (menu_path.size() >= 2 && menu_path[1] == ':') {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(menu_path[0])));
  }
  return !menu_path.empty() && menu_path[0] == '\\' ? 'C' : 0;
}

// True when the host has the drive of `menu_path` itself and no map names
// it: then the MenuPath is used as it stands (Windows), which the cases of
// the board-directory rule do not describe.
bool HostDriveDecides(std::string_view menu_path, const std::vector<DriveMapping>& drives) {
  const char drive = DriveOf(menu_path);
  if (drive == 0 || HostDriveRoot(drive).empty()) return false;
  for (const DriveMapping& mapping : drives) {
    if (mapping.letter == drive) return false;
  }
  return true;
}

struct Case {
  std::string menu_path;
  std::vector<DriveMapping> drives;
  const char* board;
  std::vector<const char*> entries;  // below the board directory: directories, or files (".MNU")
  Outcome outcome;
  const char* prefix;  // when found
  char drive;          // 0 for a relative MenuPath
};

const std::vector<Case> kCases = {
    // Relative forms are used as they are, with or without a map.
    {"MENUS\\", {}, "/srv/bbs/qbbs", {}, Outcome::kFound, "MENUS\\", 0},
    {"MENUS", {{'C', "/mnt/c"}}, "/srv/bbs/qbbs", {}, Outcome::kFound, "MENUS", 0},
    {"", {}, "/srv/bbs/qbbs", {}, Outcome::kFound, "", 0},
    {"/srv/menus/", {}, "/x", {}, Outcome::kFound, "/srv/menus/", 0},
    // The map of the drive: the rest of the path below its root.
    {"C:\\QBBS\\MENUS\\",
     {{'C', "/mnt/c"}},
     "/srv/bbs/qbbs",
     {"MENUS"},
     Outcome::kFound,
     "/mnt/c/QBBS\\MENUS\\",
     'C'},
    {"d:\\QBBS\\MENUS\\",
     {{'C', "/mnt/c"}, {'D', "/mnt/d/"}},
     "/x",
     {},
     Outcome::kFound,
     "/mnt/d/QBBS\\MENUS\\",
     'D'},
    {"\\QBBS\\MENUS\\", {{'C', "/mnt/c"}}, "/x", {}, Outcome::kFound, "/mnt/c/QBBS\\MENUS\\", 'C'},
    {"C:", {{'C', "/mnt/c"}}, "/x", {}, Outcome::kFound, "/mnt/c/", 'C'},
    // No map for the drive: the board directory.
    {"C:\\QBBS\\MENUS\\", {}, "/srv/bbs/qbbs", {"menus"}, Outcome::kFound, "MENUS/", 'C'},
    {"c:\\qbbs\\menus\\", {}, "/srv/bbs/QBBS", {"MENUS"}, Outcome::kFound, "menus/", 'C'},
    {"D:\\QBBS\\MENUS\\",
     {{'C', "/mnt/c"}},
     "/srv/bbs/qbbs",
     {"MENUS"},
     Outcome::kFound,
     "MENUS/",
     'D'},
    {"C:\\BBS\\QBBS\\MENUS\\", {}, "/srv/bbs/qbbs", {"MENUS"}, Outcome::kFound, "MENUS/", 'C'},
    {"\\QBBS\\MENUS\\", {}, "/srv/bbs/qbbs", {"MENUS"}, Outcome::kFound, "MENUS/", 'C'},
    {"C:/QBBS/MENUS/", {}, "/srv/bbs/qbbs", {"MENUS"}, Outcome::kFound, "MENUS/", 'C'},
    {"C:\\QBBS\\.\\X\\..\\MENUS\\", {}, "/srv/bbs/qbbs", {"MENUS"}, Outcome::kFound, "MENUS/", 'C'},
    // The longest run that names a directory counts.
    {"C:\\A\\A\\M\\", {}, "/x/a/a", {"M", "A/M"}, Outcome::kFound, "M/", 'C'},
    {"C:\\A\\A\\M\\", {}, "/x/a/a", {"A/M"}, Outcome::kFound, "A/M/", 'C'},
    // The whole path matched: the board directory itself; a last part
    // without separator starts every file name.
    {"C:\\QBBS\\", {}, "/srv/bbs/qbbs", {}, Outcome::kFound, "", 'C'},
    {"C:\\QBBS\\MENUS", {}, "/srv/bbs/qbbs", {}, Outcome::kFound, "MENUS", 'C'},
    {"C:\\", {}, "/srv/bbs/qbbs", {}, Outcome::kFound, "", 'C'},
    // No run matches: the path without its drive below the board directory.
    {"C:\\MENUS\\", {}, "/srv/bbs/qbbs", {"MENUS"}, Outcome::kFound, "MENUS/", 'C'},
    {"D:MENUS\\", {}, "/srv/bbs/qbbs", {"Menus"}, Outcome::kFound, "MENUS/", 'D'},
    {"C:\\QBBS\\MENUS\\", {}, "/", {"QBBS/MENUS"}, Outcome::kFound, "QBBS/MENUS/", 'C'},
    // Not found.
    {"C:\\QBBS\\MENUS\\", {}, "/srv/bbs/other", {"MENUS"}, Outcome::kDriveNotFound, "", 'C'},
    {"C:\\QBBS\\MENUS\\", {}, "/srv/bbs/qbbs", {}, Outcome::kDriveNotFound, "", 'C'},
    {"C:\\QBBS\\MENUS\\", {}, "/", {"MENUS"}, Outcome::kDriveNotFound, "", 'C'},
    {"\\MENUS\\", {{'D', "/mnt/d"}}, "/srv/bbs/qbbs", {}, Outcome::kDriveNotFound, "", 'C'},
    // A file is no directory.
    {"C:\\QBBS\\TOP.MNU\\", {}, "/srv/bbs/qbbs", {"TOP.MNU"}, Outcome::kDriveNotFound, "", 'C'},
    // A NUL byte, relative or not: DOS would cut the name there.
    {"OUT\0"s, {}, "/x", {"OUT"}, Outcome::kHoldsNul, "", 0},
    {"MENUS/\0\0"s, {}, "/x", {"MENUS"}, Outcome::kHoldsNul, "", 0},
    {"C:\\QBBS\\\0"s, {{'C', "/mnt/c"}}, "/x", {}, Outcome::kHoldsNul, "", 0},
};

TEST(DriveMapTest, MenuPathFormsMapsAndBoardDirectories) {
  for (std::size_t i = 0; i < kCases.size(); ++i) {
    const Case& c = kCases[i];
    SCOPED_TRACE("case " + std::to_string(i) + ": " + c.menu_path + " in " + c.board);
    if (HostDriveDecides(c.menu_path, c.drives)) continue;
    Sandbox box;
    for (std::string entry : c.entries) {
      if (entry.ends_with(".MNU") || entry == "OUT") {
        box.disk.AddFile(entry, "");
      } else {
        box.disk.AddDirectory(entry);
      }
    }
    FileSession files(box.console, box.disk);
    const MenuDirectory found = LocateMenuPath(files, c.menu_path, c.drives, c.board);
    EXPECT_EQ(found.outcome, c.outcome);
    EXPECT_EQ(found.prefix, c.prefix);
    if (c.outcome != Outcome::kHoldsNul) {
      EXPECT_EQ(found.drive, c.drive);
    }
  }
}

// The run's rule: the command line's maps, the working directory as the
// board directory, and error 3 with its line on standard error when nothing
// is found. The board directory here is the test's own working directory,
// which holds no directory NOWHERE.
TEST(DriveMapTest, RunFailsWithError3AndTellsHowToMapTheDrive) {
  struct RunCase {
    ProgramKind program;
    std::string menu_path;
    std::vector<DriveMapping> drives;
    int exit_code;
    std::string prefix;
    std::string error_line;
  } const cases[] = {
      {ProgramKind::kCompiler,
       "C:\\NOWHERE\\MENUS\\",
       {},
       3,
       "",
       "zent: MenuPath C:\\NOWHERE\\MENUS\\: no such directory below the board directory: "
       "map drive C: with --drive C=DIR or ZENT_DRIVES=C=DIR"},
      {ProgramKind::kDecompiler,
       "\\NOWHERE\\",
       {{'D', "/mnt/d"}},
       3,
       "",
       "unzent: MenuPath \\NOWHERE\\: no such directory below the board directory: "
       "map drive C: with --drive C=DIR or ZENT_DRIVES=C=DIR"},
      {ProgramKind::kDecompiler,
       "e:NOWHERE\\",
       {},
       3,
       "",
       "unzent: MenuPath e:NOWHERE\\: no such directory below the board directory: "
       "map drive E: with --drive E=DIR or ZENT_DRIVES=E=DIR"},
      {ProgramKind::kCompiler,
       "OUT\0"s,
       {},
       3,
       "",
       "zent: MenuPath OUT^@: cannot be used: it holds a NUL byte"},
      {ProgramKind::kCompiler,
       "C:\\NOWHERE\\MENUS\\",
       {{'C', "/mnt/c"}},
       0,
       "/mnt/c/NOWHERE\\MENUS\\",
       ""},
      {ProgramKind::kDecompiler, "NOWHERE\\", {}, 0, "NOWHERE\\", ""},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.menu_path);
    if (HostDriveDecides(c.menu_path, c.drives)) continue;
    Sandbox box;
    box.console.set_program_name(ProgramName(c.program));
    std::string prefix;
    EXPECT_EQ(RunInstalled(box.console, box.disk,
                           [&](FileSession& files) {
                             files.drives = c.drives;
                             prefix = MenuPathPrefix(files, c.menu_path);
                           }),
              c.exit_code);
    EXPECT_EQ(prefix, c.prefix);
    if (c.exit_code == 0) {
      EXPECT_TRUE(box.console.ErrorLines().empty());
      EXPECT_EQ(box.console.RowCount(), 0);
    } else {
      EXPECT_EQ(box.console.ErrorLines(), std::vector<std::string>{c.error_line});
      // The screen has the Runtime error line alone, as before.
      ASSERT_EQ(box.console.RowCount(), 1);
      EXPECT_EQ(box.console.RowText(1).substr(0, 21), "Runtime error 003 at ");
    }
  }
}

// A drive that the host itself has (Windows) is used as it stands; a map
// still takes precedence, and a drive the host lacks goes by the board
// directory as on POSIX.
TEST(DriveMapTest, DriveOfTheHostItselfIsUsedAsItStands) {
  const std::string board = BoardDirectory();
  if (board.size() < 2 || board[1] != ':') GTEST_SKIP() << "this host has no drive letters";
  const char own = board[0];
  char missing = 0;
  for (char letter = 'Z'; letter >= 'D' && missing == 0; --letter) {
    if (HostDriveRoot(letter).empty()) missing = letter;
  }
  ASSERT_NE(missing, 0);
  const std::string own_path = std::string(1, own) + ":\\QBBS\\MENUS\\";
  const std::string missing_path = std::string(1, missing) + ":\\MENUS\\";
  Sandbox box;
  box.disk.AddDirectory("MENUS");
  FileSession files(box.console, box.disk);
  const MenuDirectory as_it_stands = LocateMenuPath(files, own_path, {}, "/srv/bbs");
  EXPECT_EQ(as_it_stands.outcome, Outcome::kFound);
  EXPECT_EQ(as_it_stands.prefix, std::string(1, own) + ":/QBBS\\MENUS\\");
  const MenuDirectory mapped = LocateMenuPath(files, own_path, {{own, "/mnt/x"}}, "/srv/bbs");
  EXPECT_EQ(mapped.prefix, "/mnt/x/QBBS\\MENUS\\");
  const MenuDirectory below_board = LocateMenuPath(files, missing_path, {}, "/srv/bbs");
  EXPECT_EQ(below_board.outcome, Outcome::kFound);
  EXPECT_EQ(below_board.prefix, "MENUS/");
}

// Relative below the board directory, with the host's own separators.
TEST(DriveMapTest, ShownPathIsRelativeBelowTheBoardDirectory) {
  const std::string board = BoardDirectory();
  ASSERT_FALSE(board.empty());
  ASSERT_NE(board, "/");
#ifdef _WIN32
  std::string shown_board = board;
  std::replace(shown_board.begin(), shown_board.end(), '/', '\\');
  EXPECT_EQ(ShownPath(board + "/MENUS/TOP.MNU"), "MENUS\\TOP.MNU");
  EXPECT_EQ(ShownPath(board + "x/TOP.MNU"), shown_board + "x\\TOP.MNU");  // a sibling's name
  EXPECT_EQ(ShownPath("MENUS/TOP.MNU"), "MENUS\\TOP.MNU");
  EXPECT_EQ(ShownPath("Q:/QBBS/MENUS/"), "Q:\\QBBS\\MENUS\\");
  EXPECT_EQ(ShownPath(board), shown_board);
#else
  EXPECT_EQ(ShownPath(board + "/MENUS/TOP.MNU"), "MENUS/TOP.MNU");
  EXPECT_EQ(ShownPath(board + "x/TOP.MNU"), board + "x/TOP.MNU");  // a sibling's name
  EXPECT_EQ(ShownPath("MENUS/TOP.MNU"), "MENUS/TOP.MNU");
  EXPECT_EQ(ShownPath(board), board);
#endif
}

}  // namespace
}  // namespace zent
