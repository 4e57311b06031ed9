/*
 * Runs file lookups and creations against an in-memory disk and checks which host path each DOS
 * name ends up at. Most tests put entries on disk_, open or create files by DOS names inside Run,
 * and then compare the paths, the disk's contents or the run's exit code. Those lookups share the
 * session's directory listings, so the order of lookups and disk changes within one Run matters.
 * The last two tests call functions that judge a name by its text alone and need no entries on the
 * disk.
 */
#include "common/dos_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/program.h"
#include "platform/keyboard_break.h"
#include "tests/support/file_layer.h"
#include "tests/support/memory_disk.h"

namespace zent {
namespace {

class DosNamesTest : public testing::FileLayerTest {};

TEST_F(DosNamesTest, FileNamesIgnoreLetterCase) {
  disk_.AddFile("menus/top.mnu", "lower");
  disk_.AddFile("menus/Top.MNU", "mixed");
  disk_.AddFile("Config.bbs", "c");
  std::string found;
  EXPECT_EQ(Run([&](FileSession& files) {
              InputFile exact(files, "menus\\Top.MNU");
              found = exact.path();
              InputFile folded(files, "menus\\TOP.MNU");
              found += " " + folded.path();
              InputFile config(files, "CONFIG.BBS");
              found += " " + config.path();
            }),
            0);
  // "Top.MNU" sorts before "top.mnu": the first match in sorted order wins.
  EXPECT_EQ(found, "menus/Top.MNU menus/Top.MNU Config.bbs");
}

TEST_F(DosNamesTest, DirectoriesAreFoundInAnyLetterCaseToo) {
  disk_.AddFile("bbs/menus/top.mnu", "t");
  disk_.AddDirectory("bbs/menus");
  std::string found;
  EXPECT_EQ(Run([&](FileSession& files) {
              InputFile menu(files, "BBS\\MENUS\\TOP.MNU");
              found = menu.path();
              // No entry matches new.mnu, so only its last part turns to upper case; the directory
              // keeps the spelling found on the disk, giving bbs/menus/NEW.MNU.
              OutputFile created(files, "BBS\\MENUS\\new.mnu", OutputFile::Mode::kReplaceWhole);
              created.Close();
            }),
            0);
  EXPECT_EQ(found, "bbs/menus/top.mnu");
  EXPECT_TRUE(disk_.HasFile("bbs/menus/NEW.MNU"));
}

TEST_F(DosNamesTest, EntryRemovedDuringTheRunIsNoLongerFound) {
  // The directory is listed by the first lookup in another case; a file
  // removed after that must not be found through the listing.
  disk_.AddFile("menus/top.mnu", "t");
  disk_.AddFile("menus/sub.mnu", "s");
  // Both flags start opposite to what is expected, so a run that ends before setting them fails
  // the test.
  bool before = false;
  bool after = true;
  int exit_code = Run([&](FileSession& files) {
    before = EntryExists(files, "MENUS\\TOP.MNU") && EntryExists(files, "MENUS\\SUB.MNU");
    disk_.Remove("menus/sub.mnu");
    // The listing made above still maps SUB.MNU to sub.mnu; the stat that MatchIn does on the
    // listed entry is what turns this into a miss.
    after = EntryExists(files, "MENUS\\SUB.MNU");
    InputFile gone(files, "MENUS\\SUB.MNU");
  });
  EXPECT_TRUE(before);
  EXPECT_FALSE(after);
  // 2 is the DOS number for a file not found; 3 would say that its directory is missing.
  EXPECT_EQ(exit_code, 2);
}

TEST_F(DosNamesTest, CreatedFilesGetUpperCaseNamesOrKeepTheReplacedOne) {
  disk_.AddDirectory("m");
  disk_.AddFile("m/old.mnu", "old");
  EXPECT_EQ(Run([&](FileSession& files) {
              OutputFile fresh(files, "m/new.mnu", OutputFile::Mode::kReplaceWhole);
              fresh.Write("n");
              fresh.Close();
              OutputFile replacing(files, "m/OLD.MNU", OutputFile::Mode::kReplaceWhole);
              replacing.Write("o2");
              replacing.Close();
            }),
            0);
  // The whole set is compared, so a second file m/OLD.MNU beside the replaced one would fail here.
  EXPECT_EQ(disk_.FilePaths(), (std::set<std::string>{"m/NEW.MNU", "m/old.mnu"}));
  EXPECT_EQ(disk_.Bytes("m/old.mnu"), "o2");
}

TEST_F(DosNamesTest, NamesThatCouldLeaveTheirDirectory) {
  struct Case {
    // A std::string with its length, because one case holds a NUL byte: as a C string it would end
    // after "A" and count as a plain name.
    std::string name;
    bool leaves;
  } const cases[] = {
      {"TOP.MNU", false},
      {".MNU", false},
      {"...MNU", false},
      {"\x80\xFE.MNU", false},
      {"../X.MNU", true},
      {"A\\B.MNU", true},
      {"A/B.MNU", true},
      {"A\x01.MNU", true},
      {"A\x1F.MNU", true},
      {"A\x7F.MNU", true},
      {std::string("A\0.MNU", 6), true},
  };
  // Dots alone are harmless: "../X.MNU" is caught by its slash, while "...MNU" passes. Bytes from
  // 128 up pass only because they are compared as unsigned; as negative chars they would fall
  // below 32.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LeavesDirectory(c.name), c.leaves);
  }
}

TEST_F(DosNamesTest, BoardFilesAreKnownInAnyCaseInTheBoardDirectoryOnly) {
  struct Case {
    const char* path;
    bool board_file;
  } const cases[] = {
      {"DEFAULTS.ZNT", true},
      {"defaults.znt", true},
      {"MACROS.ZNT", true},
      {"Menus.Znt", true},
      {"MENUS.DAT", true},
      {"MENUS.BAK", true},
      {"config.bbs", true},
      {".\\MENUS.ZNT", true},
      {"/boards/qbbs/MENUS.DAT", true},
      {"/boards/qbbs//CONFIG.BBS", true},
      {"MENUS\\MENUS.ZNT", false},
      {"/boards/MENUS.ZNT", false},
      {"CONFIG.BBS.M", false},
      {"DEFAULTS.MNU", false},
      {"TOP.MNU", false},
      {"MENUS.ZN", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // "MENUS\MENUS.ZNT" has a board file's name but the directory MENUS, which is neither empty,
    // "." nor the board directory, so it gives false.
    EXPECT_EQ(IsBoardFile(c.path, "/boards/qbbs"), c.board_file);
  }
}

}  // namespace
}  // namespace zent
