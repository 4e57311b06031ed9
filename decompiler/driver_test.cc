#include "decompiler/driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/host.h"
#include "common/program.h"
#include "platform/keyboard_break.h"
#include "platform/memory_disk.h"

namespace zent {
namespace {

using Lines = std::vector<std::string>;

TEST(VisitedMenusTest, WholeNamesInWritingOrderWithoutLimit) {
  ResetVisitedMenus();
  MarkVisited("TOP");
  MarkVisited("LONGNAME1");
  EXPECT_TRUE(IsVisited("TOP"));
  EXPECT_TRUE(IsVisited("LONGNAME1"));
  struct Case {
    std::string name;
    bool visited;
  } const cases[] = {
      {"LONGNAME", false},   // the first eight characters of a written name
      {"LONGNAME2", false},  // agrees in the first eight
      {"top", false},        // letter case counts
      {"TOP ", false},       // so does a blank
      {"TO", false},        {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsVisited(c.name), c.visited);
  }
  for (int i = 0; i < 1500; ++i) MarkVisited("M" + std::to_string(i));
  EXPECT_TRUE(IsVisited("M1499"));
  ASSERT_EQ(VisitedMenus().size(), 1502u);
  EXPECT_EQ(VisitedMenus()[0], "TOP");
  EXPECT_EQ(VisitedMenus()[1], "LONGNAME1");
  EXPECT_EQ(VisitedMenus()[1001], "M999");
  ResetVisitedMenus();
  EXPECT_FALSE(IsVisited("TOP"));
  EXPECT_TRUE(VisitedMenus().empty());
}

std::string ConfigRecord(const std::string& menu_path) {
  std::string record(9711, '\0');
  record[355] = static_cast<char>(menu_path.size());
  record.replace(356, menu_path.size(), menu_path);
  return record;
}

std::string MenuFile(const std::vector<MenuRecord>& records) {
  std::string bytes;
  for (const MenuRecord& record : records) bytes += EncodeMenuRecord(record);
  return bytes;
}

MenuRecord Record(std::uint8_t type, std::string_view text, std::string_view data = "") {
  MenuRecord record;
  record.Type = type;
  record.Text = text;
  record.Data = data;
  return record;
}

class DecompilerDriverTest : public ::testing::Test {
 protected:
  void TearDown() override { SetBreakPending(false); }

  int Run() { return RunInstalled(RunDecompiler); }

  void AddConfig(const std::string& menu_path = "MENUS\\") {
    disk_.AddFile("CONFIG.BBS", ConfigRecord(menu_path));
  }

  Console console_;
  MemoryDisk disk_;
  HostScope host_{console_, disk_};
};

TEST_F(DecompilerDriverTest, BannerPiecesAndColours) {
  AddConfig();
  disk_.AddFile("MENUS/TOP.MNU", MenuFile({Record(0, "Main")}));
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
    EXPECT_EQ(console_.RowText(r.row), r.text);
    for (int column = 1; column <= static_cast<int>(r.text.size()); ++column) {
      EXPECT_EQ(console_.CellAt(column, r.row).color, r.color) << "column " << column;
    }
  }
  EXPECT_EQ(console_.RowText(4).size(), 30u);
  EXPECT_EQ(console_.RowText(8), "");  // the message row stays empty
  EXPECT_EQ(ProgressColumn, 7);
  EXPECT_EQ(ProgressRow, 7);
  // The end: a line end after the progress field, colour left at yellow.
  EXPECT_EQ(console_.column(), 1);
  EXPECT_EQ(console_.row(), 8);
  EXPECT_EQ(console_.color(), kYellow);
}

TEST_F(DecompilerDriverTest, LabelAfterEarlierOutput) {
  console_.WriteLine("earlier");
  console_.WriteLine("output");
  ShowProgressLabel();
  EXPECT_EQ(console_.RowText(3), "MENU:");
  EXPECT_EQ(console_.CellAt(6, 3).color, kYellow);  // the blank of the label
  EXPECT_EQ(ProgressColumn, 7);
  EXPECT_EQ(ProgressRow, 3);
  EXPECT_EQ(console_.row(), 4);
  EXPECT_EQ(console_.color(), kYellow);
}

TEST_F(DecompilerDriverTest, CompleteRunReplacesMenusZnt) {
  AddConfig();
  disk_.AddFile("MENUS.ZNT", "old source\r\n");
  disk_.AddFile("MENUS/TOP.MNU", MenuFile({Record(0, "Main"), Record(1, "Go", "gone")}));
  ASSERT_EQ(Run(), 0);
  std::string written = disk_.Bytes("MENUS.ZNT");
  EXPECT_EQ(written.substr(0, 11), "MENU: TOP\r\n");
  EXPECT_EQ(written.substr(written.size() - 11), "ENDMENU\r\n\r\n");
  EXPECT_EQ(console_.RowText(8), "Menu     GONE.MNU does not exist. Skipping.");
  EXPECT_EQ(disk_.FilePaths(), (std::set<std::string>{"CONFIG.BBS", "MENUS.ZNT", "MENUS/TOP.MNU"}));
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
      Console console;
      BreakingDisk disk(c.break_on);
      HostScope host(console, disk);
      if (c.config) disk.AddFile("CONFIG.BBS", ConfigRecord("MENUS\\"));
      disk.AddFile("MENUS/TOP.MNU", c.top);
      disk.AddFile("MENUS/SUB.MNU", c.sub);
      if (earlier) disk.AddFile("MENUS.ZNT", kOld);
      disk.FailWritesAfter(c.write_budget);
      std::set<std::string> before = disk.FilePaths();
      EXPECT_EQ(RunInstalled(RunDecompiler), c.exit_code);
      SetBreakPending(false);
      EXPECT_EQ(disk.FilePaths(), before);  // no temporary file left
      EXPECT_EQ(disk.HasFile("MENUS.ZNT"), earlier);
      EXPECT_EQ(disk.Bytes("MENUS.ZNT"), earlier ? kOld : "");
    }
  }
}

TEST_F(DecompilerDriverTest, MissingConfigIsReportedBeforeTheBanner) {
  ASSERT_EQ(Run(), 2);
  EXPECT_EQ(console_.RowText(1).substr(0, 21), "Runtime error 002 at ");
  EXPECT_EQ(console_.RowCount(), 1);  // the report line alone
}

TEST_F(DecompilerDriverTest, ReadOnlyMenusZntFailsBeforeConfigIsRead) {
  // No CONFIG.BBS either: MENUS.ZNT is the first file the run touches.
  disk_.AddFile("MENUS.ZNT", "kept", /*writable=*/false);
  ASSERT_EQ(Run(), 5);
  EXPECT_EQ(console_.RowText(1).substr(0, 21), "Runtime error 005 at ");
  EXPECT_EQ(disk_.Bytes("MENUS.ZNT"), "kept");
  EXPECT_EQ(disk_.FilePaths(), (std::set<std::string>{"MENUS.ZNT"}));
}

TEST_F(DecompilerDriverTest, NoTopMenuWritesAnEmptyMenusZnt) {
  AddConfig();
  disk_.AddFile("MENUS.ZNT", "old");
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(disk_.HasFile("MENUS.ZNT"));
  EXPECT_EQ(disk_.Bytes("MENUS.ZNT"), "");
  EXPECT_EQ(console_.RowText(7), "MENU:");
  EXPECT_EQ(console_.RowText(8), "Menu      TOP.MNU does not exist. Skipping.");
  EXPECT_EQ(console_.color(), kYellow);
}

TEST_F(DecompilerDriverTest, VisitedMenusStartEmpty) {
  ResetVisitedMenus();
  MarkVisited("TOP");  // left over from an earlier run in this process
  AddConfig();
  disk_.AddFile("MENUS/TOP.MNU", MenuFile({Record(0, "Main")}));
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(VisitedMenus(), Lines{"TOP"});
  EXPECT_NE(disk_.Bytes("MENUS.ZNT"), "");
}

}  // namespace
}  // namespace zent
