#include "decompiler/driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/program.h"
#include "platform/keyboard_break.h"
#include "tests/support/in_process.h"
#include "tests/support/memory_disk.h"

namespace zent {
namespace {

using Lines = std::vector<std::string>;

using testing::ConfigRecord;
using testing::MenuFile;
using testing::NamesOf;
using testing::Record;
using testing::Sandbox;

// One run in a fresh state on `console` and `disk`, as the program makes it.
int Decompile(Console& console, Disk& disk) {
  return RunInstalled(console, disk, [](FileSession& files) {
    DecompileRun run{files};
    RunDecompiler(run);
  });
}

class DecompilerDriverTest : public ::testing::Test, protected Sandbox {
 protected:
  void SetUp() override { console.set_program_name("unzent"); }
  void TearDown() override { SetBreakPending(false); }

  // Decompiles the board, writing MENUS.ZNT as UTF-8 when `utf8`.
  int Run(bool utf8 = false) {
    return RunInstalled(console, disk, [&](FileSession& files) {
      run.emplace(files);
      run->utf8 = utf8;
      RunDecompiler(*run);
    });
  }

  std::optional<DecompileRun> run;  // of the last Run()

  void AddConfig(const std::string& menu_path = "MENUS\\") {
    disk.AddFile("CONFIG.BBS", ConfigRecord(menu_path));
  }
};

TEST_F(DecompilerDriverTest, BannerPiecesAndColours) {
  AddConfig();
  disk.AddFile("MENUS/TOP.MNU", MenuFile({Record(0, "Main")}));
  ASSERT_EQ(Run(), 0);
  struct Row {
    int row;
    std::string text;
    int color;
  } const rows[] = {
      {1, "", kLightGrey},
      {2, "UnZENT 1.01\x9F \xFE DeCompiles QuickBBS Menus to ZENT Files", kLightBlue},
      {3, "Copyright (C) 1992 The ZENT Authors.  All rights reserved.", kLightGreen},
      {4, "\"Apply only to affected areas\"", kGreen},
      {5, "", kGreen},
      {6, "Working...", kGreen},
      {7, "MENU: TOP", kYellow},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.row);
    EXPECT_EQ(console.RowText(r.row), r.text);
    for (int column = 1; column <= static_cast<int>(r.text.size()); ++column) {
      EXPECT_EQ(console.CellAt(column, r.row).color, r.color) << "column " << column;
    }
  }
  EXPECT_EQ(console.RowText(4).size(), 30u);
  EXPECT_EQ(console.RowText(8), "");  // the message row stays empty
  EXPECT_EQ(run->progress_column, 7);
  EXPECT_EQ(run->progress_row, 7);
  // The end: a line end after the progress field, colour left at yellow.
  EXPECT_EQ(console.column(), 1);
  EXPECT_EQ(console.row(), 8);
  EXPECT_EQ(console.color(), kYellow);
}

TEST_F(DecompilerDriverTest, LabelAfterEarlierOutput) {
  console.WriteLine("earlier");
  console.WriteLine("output");
  FileSession files(console, disk);
  DecompileRun label_run{files};
  ShowProgressLabel(label_run);
  EXPECT_EQ(console.RowText(3), "MENU:");
  EXPECT_EQ(console.CellAt(6, 3).color, kYellow);  // the blank of the label
  EXPECT_EQ(label_run.progress_column, 7);
  EXPECT_EQ(label_run.progress_row, 3);
  EXPECT_EQ(console.row(), 4);
  EXPECT_EQ(console.color(), kYellow);
}

TEST_F(DecompilerDriverTest, CompleteRunReplacesMenusZnt) {
  AddConfig();
  disk.AddFile("MENUS.ZNT", "old source\r\n");
  disk.AddFile("MENUS/TOP.MNU", MenuFile({Record(0, "Main"), Record(1, "Go", "gone")}));
  ASSERT_EQ(Run(), 0);
  std::string written = disk.Bytes("MENUS.ZNT");
  EXPECT_EQ(written.substr(0, 11), "MENU: TOP\r\n");
  EXPECT_EQ(written.substr(written.size() - 11), "ENDMENU\r\n\r\n");
  EXPECT_EQ(console.RowText(8), "Menu     GONE.MNU does not exist. Skipping.");
  EXPECT_EQ(disk.FilePaths(),
            (std::set<std::string>{"CONFIG.BBS", "MENUS.BAK", "MENUS.ZNT", "MENUS/TOP.MNU"}));
  EXPECT_EQ(disk.Bytes("MENUS.BAK"), "old source\r\n");
  EXPECT_EQ(disk.SyncedDirectories(), Lines{""});  // the board directory, once
  EXPECT_EQ(console.ErrorLines(),
            Lines{"unzent: MENUS.ZNT: the earlier file differed from the new one: kept as "
                  "MENUS.BAK"});
}

// Only a copy that is made is told: none when there was no MENUS.ZNT or it
// held the same bytes; an earlier file in another letter case keeps its name.
TEST_F(DecompilerDriverTest, KeptCopyOfTheEarlierMenusZntIsToldInOneLine) {
  AddConfig();
  disk.AddFile("MENUS/TOP.MNU", MenuFile({Record(0, "Main")}));
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(console.ErrorLines(), Lines{});
  const std::string decompiled = disk.Bytes("MENUS.ZNT");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(console.ErrorLines(), Lines{});
  EXPECT_FALSE(disk.HasFile("MENUS.BAK"));

  disk.Remove("MENUS.ZNT");
  disk.AddFile("menus.znt", "; by hand\r\n");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(console.ErrorLines(),
            Lines{"unzent: menus.znt: the earlier file differed from the new one: kept as "
                  "MENUS.BAK"});
  EXPECT_EQ(disk.Bytes("MENUS.BAK"), "; by hand\r\n");
  EXPECT_EQ(disk.Bytes("menus.znt"), decompiled);
}

// A disk on which opening one file raises a keyboard break, as if the user
// pressed Ctrl-C while MENUS.ZNT was being written.
class BreakingDisk : public MemoryDisk {
 public:
  explicit BreakingDisk(std::string break_on) : break_on_(std::move(break_on)) {}
  int OpenRead(const std::string& path, std::unique_ptr<ReadHandle>* out) override {
    if (path == break_on_) SetBreakPending(true);
    return MemoryDisk::OpenRead(path, out);
  }

 private:
  std::string break_on_;
};

TEST_F(DecompilerDriverTest, RunThatEndsEarlyLeavesMenusZntAsItWas) {
  const std::string kOld = "MENU: OLD\r\nENDMENU\r\n";
  const std::string kTop = MenuFile({Record(0, "t"), Record(1, "s", "SUB")});
  const std::string kSub = MenuFile({Record(0, "s")});
  struct Case {
    const char* name;
    bool config;
    std::string top;  // bytes of TOP.MNU
    std::string sub;  // bytes of SUB.MNU, which TOP leads to
    long write_budget;
    std::string break_on;
    int exit_code;
  } const cases[] = {
      {"no CONFIG.BBS", false, kTop, kSub, -1, "", 2},
      {"short last record", true, kTop.substr(0, 200), kSub, -1, "", 100},
      {"short last record in a menu below", true, kTop, kSub + "x", -1, "", 100},
      {"full disk", true, kTop, kSub, 0, "", 101},
      {"keyboard break", true, kTop, kSub, -1, "MENUS/SUB.MNU", 255},
  };
  for (const Case& c : cases) {
    for (bool earlier : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (earlier ? ", earlier MENUS.ZNT" : ", none before"));
      Console screen;
      BreakingDisk breaking(c.break_on);
      if (c.config) breaking.AddFile("CONFIG.BBS", ConfigRecord("MENUS\\"));
      breaking.AddFile("MENUS/TOP.MNU", c.top);
      breaking.AddFile("MENUS/SUB.MNU", c.sub);
      if (earlier) breaking.AddFile("MENUS.ZNT", kOld);
      breaking.FailWritesAfter(c.write_budget);
      std::set<std::string> before = breaking.FilePaths();
      EXPECT_EQ(Decompile(screen, breaking), c.exit_code);
      SetBreakPending(false);
      EXPECT_EQ(breaking.FilePaths(), before);  // no temporary file left
      EXPECT_EQ(breaking.HasFile("MENUS.ZNT"), earlier);
      EXPECT_EQ(breaking.Bytes("MENUS.ZNT"), earlier ? kOld : "");
    }
  }
}

TEST_F(DecompilerDriverTest, MissingConfigIsReportedBeforeTheBanner) {
  ASSERT_EQ(Run(), 2);
  EXPECT_EQ(console.RowText(1).substr(0, 21), "Runtime error 002 at ");
  EXPECT_EQ(console.RowCount(), 1);  // the report line alone
}

TEST_F(DecompilerDriverTest, ReadOnlyMenusZntFailsBeforeConfigIsRead) {
  // No CONFIG.BBS either: MENUS.ZNT is the first file the run touches.
  disk.AddFile("MENUS.ZNT", "kept", /*writable=*/false);
  ASSERT_EQ(Run(), 5);
  EXPECT_EQ(console.RowText(1).substr(0, 21), "Runtime error 005 at ");
  EXPECT_EQ(disk.Bytes("MENUS.ZNT"), "kept");
  EXPECT_EQ(disk.FilePaths(), (std::set<std::string>{"MENUS.ZNT"}));
}

TEST_F(DecompilerDriverTest, NoTopMenuKeepsMenusZntAndEndsWithExitCode2) {
  const struct {
    const char* name;
    std::optional<std::string> top;      // bytes of TOP.MNU, if there is one
    std::optional<std::string> earlier;  // MENUS.ZNT before the run
    const char* message;
  } cases[] = {
      {"no TOP.MNU", std::nullopt, "old", "Menu      TOP.MNU does not exist. Skipping."},
      {"no TOP.MNU, no MENUS.ZNT", std::nullopt, std::nullopt,
       "Menu      TOP.MNU does not exist. Skipping."},
      {"empty TOP.MNU", "", "old", "Menu      TOP.MNU has no records. Skipping."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    box.disk.AddFile("CONFIG.BBS", ConfigRecord("MENUS\\"));
    box.disk.AddDirectory("MENUS");
    if (c.top) box.disk.AddFile("MENUS/TOP.MNU", *c.top);
    if (c.earlier) box.disk.AddFile("MENUS.ZNT", *c.earlier);
    const std::set<std::string> before = box.disk.FilePaths();
    ASSERT_EQ(Decompile(box.console, box.disk), 2);
    EXPECT_EQ(box.disk.FilePaths(), before);  // none created, no temporary file
    EXPECT_EQ(box.disk.Bytes("MENUS.ZNT"), c.earlier.value_or(""));
    EXPECT_EQ(box.console.RowText(7), "MENU:");
    EXPECT_EQ(box.console.RowText(8), c.message);
    EXPECT_EQ(box.console.RowCount(), 8);
  }
}

// With --utf8 the bytes from 128 are written as their characters; every
// ASCII byte, control bytes included, as it is, so that zent --utf8 reads
// back the same bytes.
TEST_F(DecompilerDriverTest, Utf8WritesCharactersBeyondAsciiAsUtf8) {
  AddConfig();
  disk.AddFile("MENUS/TOP.MNU", MenuFile({Record(0, "\xDA\xC4 Main \xC4\xBF"),
                                          Record(5, "\ttab\x01\x1B\x7F", "\xAE\xFF\x80")}));
  const struct {
    bool utf8;
    Lines fields;
  } cases[] = {
      {true, {"Text=┌─ Main ─┐", "Text=\ttab\x01\x1B\x7F", "Data=«\xC2\xA0Ç"}},
      {false, {"Text=\xDA\xC4 Main \xC4\xBF", "Text=\ttab\x01\x1B\x7F", "Data=\xAE\xFF\x80"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8 ? "--utf8" : "bytes");
    ASSERT_EQ(Run(c.utf8), 0);
    Lines fields;
    for (const std::string& line : testing::DosLinesOf(disk.Bytes("MENUS.ZNT"))) {
      if (line.starts_with("Text=") || line.starts_with("Data=")) fields.push_back(line);
    }
    EXPECT_EQ(fields, c.fields);
  }
}

TEST_F(DecompilerDriverTest, TheStateHoldsWhatItsRunDid) {
  AddConfig();
  disk.AddFile("MENUS/TOP.MNU", MenuFile({Record(0, "Main"), Record(1, "a", "sub"), Record(0, "b"),
                                          Record(2, "c", "gone"), Record(1, "d", "top")}));
  disk.AddFile("MENUS/SUB.MNU", MenuFile({Record(0, "Sub"), Record(1, "back", "TOP")}));
  ASSERT_EQ(Run(), 0);
  // The menus written in order, upper-cased; the table holds SUB, read last.
  EXPECT_EQ(NamesOf(run->written), (Lines{"TOP", "SUB"}));
  EXPECT_EQ(run->menu_in_table, "SUB");
  EXPECT_EQ(run->record_count, 2);
  EXPECT_EQ(run->MenuRecordAt(1).Data(), "TOP");
  // Past SUB's records the table keeps the rest of TOP's.
  ASSERT_GE(run->menu_table.size(), 5 * kMenuRecordSize);
  EXPECT_EQ(run->MenuRecordAt(4).Data(), "top");
  EXPECT_EQ(run->config.MenuPath, "MENUS\\");
  const std::string first = disk.Bytes("MENUS.ZNT");

  // A second run in the same process gives what the first gave.
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(disk.Bytes("MENUS.ZNT"), first);
  EXPECT_EQ(NamesOf(run->written), (Lines{"TOP", "SUB"}));
}

}  // namespace
}  // namespace zent
