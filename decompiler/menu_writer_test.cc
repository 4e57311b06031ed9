#include "decompiler/menu_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/program.h"
#include "decompiler/driver.h"
#include "decompiler/menu_loader.h"
#include "platform/memory_disk.h"
#include "tests/support/in_process.h"

namespace zent {
namespace {

using Lines = std::vector<std::string>;

using testing::DosLinesOf;
using testing::Header;
using testing::Item;
using testing::MenuBlocks;
using testing::MenuFile;
using testing::Sandbox;

// The flag line of a record whose four flag bytes are all zero.
const std::string kNoFlags = "   A=-------- B=-------- C=-------- D=--------";

TEST(MenuWriterLinesTest, HeaderAndClosingGroups) {
  MenuRecord header = Header("Main");
  header.Type = 255;
  header.Sec = -1;
  header.Fg = 7;
  header.Bg = 128;
  header.Key = 'K';
  header.Data = "not written";
  header.Flags = {255, 255, 255, 255};
  EXPECT_EQ(HeaderLines("TOP", header),
            (Lines{"MENU: TOP", "Text=Main", " HiF=255", " HiB=-1", "  Fg=7", "  Bg=128", "",
                   "; *** START OF MENU TOP ***"}));
  EXPECT_EQ(ClosingLines("SUB"), (Lines{"; *** END OF MENU SUB ***", "ENDMENU", ""}));
}

TEST(MenuWriterLinesTest, ItemGroups) {
  MenuRecord item = Item(7, "C:\\DOOR.BAT", "Play @@ games");
  item.Sec = -32768;
  item.Key = 'P';
  item.Fg = 14;
  item.Bg = 1;
  item.Flags = {1, 0, 0, 0};
  MenuRecord at_key = Item(2, "SUB", "");
  at_key.Key = '@';
  at_key.Sec = 32767;
  MenuRecord nul_key = Item(1, "");
  nul_key.Key = '\0';
  MenuRecord text_only = Item(0, "dropped", "Heading");
  text_only.Sec = 5;
  text_only.Key = 'Z';
  text_only.Fg = 255;
  text_only.Bg = 0;
  text_only.Flags = {0, 0, 0, 128};
  MenuRecord blank = Item(0, "dropped", "");
  blank.Sec = 99;
  blank.Fg = 3;
  blank.Flags = {1, 1, 1, 1};
  struct Case {
    const char* name;
    MenuRecord item;
    Lines lines;
  } const cases[] = {
      {"type 7",
       item,
       {"TYPE=7", "Text=Play @@ games", "Data=C:\\DOOR.BAT", " Sec=-32768", " Key=P", "  Fg=14",
        "  Bg=1", "   A=X------- B=-------- C=-------- D=--------", ""}},
      {"key @, empty text",
       at_key,
       {"TYPE=2", "Text=", "Data=SUB", " Sec=32767", " Key=@@", "  Fg=0", "  Bg=0", kNoFlags, ""}},
      {"key byte 0 written as stored",
       nul_key,
       {"TYPE=1", "Text=item", "Data=", " Sec=0", std::string(" Key=\0", 6), "  Fg=0", "  Bg=0",
        kNoFlags, ""}},
      {"type 0 with text",
       text_only,
       {"TYPE=0", "Text=Heading", " Sec=5", "  Fg=255", "  Bg=0",
        "   A=-------- B=-------- C=-------- D=-------X", ""}},
      {"type 0 without text", blank, {"TYPE=0", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ItemLines(c.item), c.lines);
  }
}

TEST(MenuWriterLinesTest, FlagLineKeepsSetsApartAndBitZeroFirst) {
  MenuRecord record;
  record.Flags = {0x01, 0x80, 0x05, 0xFF};
  std::string line = FlagLine(record);
  EXPECT_EQ(line, "   A=X------- B=-------X C=X-X----- D=XXXXXXXX");
  EXPECT_EQ(line.size(), 46u);
}

class MenuWriterTest : public ::testing::Test, protected Sandbox {
 protected:
  void SetUp() override {
    Configuration.MenuPath = "MENUS\\";
    ResetVisitedMenus();
    ResetMenuTable();
    ShowProgressLabel();
  }

  void AddMenu(const std::string& name, const std::vector<MenuRecord>& records) {
    disk.AddFile("MENUS/" + name + ".MNU", MenuFile(records));
  }

  // Runs WriteMenu(files, top) into MENUS.ZNT and returns the exit code.
  int Decompile(const std::string& top = "TOP") {
    return RunInstalled([&](FileSession& files) {
      OutputFile out(files, "MENUS.ZNT", OutputFile::Mode::kTruncate);
      WriteMenu(files, top, out);
      out.Close();
    });
  }

  // The lines of MENUS.ZNT; each must end with CR LF.
  Lines Written() const { return DosLinesOf(disk.Bytes("MENUS.ZNT")); }
  // The names of the blocks of MENUS.ZNT, in order.
  Lines Blocks() const { return MenuBlocks(disk.Bytes("MENUS.ZNT")); }
};

TEST_F(MenuWriterTest, TopExampleIsWrittenAsTwentyLines) {
  MenuRecord header = Header("Main");
  header.Type = 15;
  header.Sec = 1;
  header.Fg = 7;
  header.Bg = 0;
  MenuRecord go = Item(1, "SUB", "Go");
  go.Sec = 10;
  go.Key = 'G';
  go.Fg = 3;
  go.Bg = 0;
  AddMenu("TOP", {header, go});
  ASSERT_EQ(Decompile(), 0);
  EXPECT_EQ(Written(), (Lines{"MENU: TOP", "Text=Main",
                              " HiF=15",   " HiB=1",
                              "  Fg=7",    "  Bg=0",
                              "",          "; *** START OF MENU TOP ***",
                              "TYPE=1",    "Text=Go",
                              "Data=SUB",  " Sec=10",
                              " Key=G",    "  Fg=3",
                              "  Bg=0",    "   A=-------- B=-------- C=-------- D=--------",
                              "",          "; *** END OF MENU TOP ***",
                              "ENDMENU",   ""}));
  EXPECT_EQ(VisitedMenus(), Lines{"TOP"});
}

TEST_F(MenuWriterTest, HeaderOnlyMenuClosesRightAfterTheStartMarker) {
  AddMenu("TOP", {Header("Alone")});
  ASSERT_EQ(Decompile(), 0);
  Lines lines = Written();
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[7], "; *** START OF MENU TOP ***");
  EXPECT_EQ(lines[8], "; *** END OF MENU TOP ***");
}

TEST_F(MenuWriterTest, EscapedTextAndDataAreWrittenAsLoaded) {
  MenuRecord header = Header("Mail @ home");
  MenuRecord item = Item(5, "a@b@c", "@");
  item.Key = '@';
  AddMenu("TOP", {header, item});
  ASSERT_EQ(Decompile(), 0);
  Lines lines = Written();
  ASSERT_GE(lines.size(), 13u);
  EXPECT_EQ(lines[1], "Text=Mail @@ home");
  EXPECT_EQ(lines[9], "Text=@@");
  EXPECT_EQ(lines[10], "Data=a@@b@c");
  EXPECT_EQ(lines[12], " Key=@@");
}

TEST_F(MenuWriterTest, DescentOrder) {
  struct Menu {
    std::string name;
    std::vector<MenuRecord> records;
  };
  struct Case {
    const char* name;
    std::vector<Menu> menus;
    Lines blocks;
  } const cases[] = {
      {"cycle back to TOP",
       {{"TOP", {Header("t"), Item(1, "A")}}, {"A", {Header("a"), Item(2, "TOP")}}},
       {"TOP", "A"}},
      {"a menu leading to itself",
       {{"TOP", {Header("t"), Item(1, "TOP"), Item(1, "B")}}, {"B", {Header("b")}}},
       {"TOP", "B"}},
      {"shared submenu written once, after the first item leading to it",
       {{"TOP", {Header("t"), Item(1, "B"), Item(1, "C"), Item(2, "B")}},
        {"B", {Header("b"), Item(1, "D")}},
        {"C", {Header("c")}},
        {"D", {Header("d")}}},
       {"TOP", "B", "D", "C"}},
      {"depth first, pre-order",
       {{"TOP", {Header("t"), Item(1, "A"), Item(1, "B")}},
        {"A", {Header("a"), Item(1, "A1"), Item(1, "A2")}},
        {"A1", {Header("a1"), Item(1, "A11")}},
        {"A11", {Header("a11")}},
        {"A2", {Header("a2")}},
        {"B", {Header("b"), Item(1, "B1")}},
        {"B1", {Header("b1")}}},
       {"TOP", "A", "A1", "A11", "A2", "B", "B1"}},
      {"written deep first, not again from a shallower menu",
       {{"TOP", {Header("t"), Item(1, "A"), Item(1, "DEEP")}},
        {"A", {Header("a"), Item(1, "B")}},
        {"B", {Header("b"), Item(1, "DEEP")}},
        {"DEEP", {Header("d")}}},
       {"TOP", "A", "B", "DEEP"}},
      {"lower-case data",
       {{"TOP", {Header("t"), Item(2, "sub")}}, {"SUB", {Header("s")}}},
       {"TOP", "SUB"}},
      {"missing submenu, later items still followed",
       {{"TOP", {Header("t"), Item(1, "GONE"), Item(0, "X"), Item(1, "NEXT")}},
        {"NEXT", {Header("n")}}},
       {"TOP", "NEXT"}},
      {"only types 1 and 2 lead anywhere",
       {{"TOP", {Header("t"), Item(0, "A"), Item(3, "A"), Item(255, "A"), Item(2, "B")}},
        {"A", {Header("a")}},
        {"B", {Header("b")}}},
       {"TOP", "B"}},
      {"bad name skipped, later items followed",
       {{"TOP", {Header("t"), Item(1, "SUB/X"), Item(1, "B")}},
        {"SUB/X", {Header("x")}},
        {"B", {Header("b")}}},
       {"TOP", "B"}},
      {"empty menu file skipped, later items followed",
       {{"TOP", {Header("t"), Item(1, "B"), Item(1, "EMPTY"), Item(1, "C")}},
        {"B", {Header("b"), Item(0, "", "b's item")}},
        {"EMPTY", {}},
        {"C", {Header("c")}}},
       {"TOP", "B", "C"}},
      {"no TOP", {{"OTHER", {Header("o")}}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    disk = MemoryDisk();
    for (const Menu& menu : c.menus) AddMenu(menu.name, menu.records);
    ASSERT_EQ(Decompile(), 0);
    EXPECT_EQ(Blocks(), c.blocks);
    EXPECT_EQ(VisitedMenus(), c.blocks);
  }
}

TEST_F(MenuWriterTest, MenuIsReloadedAfterEachDescent) {
  // Slot 3 of A is an item that leads nowhere; were TOP not reloaded after
  // A, its own slot 3 (the way to B) would be read from A's records.
  AddMenu("TOP", {Header("t"), Item(1, "A"), Item(1, "B")});
  AddMenu("A", {Header("a"), Item(7, "x"), Item(7, "y"), Item(1, "C")});
  AddMenu("B", {Header("b")});
  AddMenu("C", {Header("c")});
  ASSERT_EQ(Decompile(), 0);
  EXPECT_EQ(Blocks(), (Lines{"TOP", "A", "C", "B"}));
}

// Counts the files opened for reading.
class CountingDisk : public MemoryDisk {
 public:
  int OpenRead(const std::string& path, std::unique_ptr<ReadHandle>* out) override {
    ++opened[path];
    return MemoryDisk::OpenRead(path, out);
  }
  std::map<std::string, int> opened;
};

TEST_F(MenuWriterTest, EveryMenuFileIsReadOnce) {
  // However often a menu is referred to, and whether it was written, missing
  // (one attempt to open it), empty or badly named (never opened); a skipped
  // one is still reported at every reference. Other items lead to no load.
  CountingDisk counting;
  HostScope scope(console, counting);
  auto add = [&](const std::string& name, const std::vector<MenuRecord>& records) {
    counting.AddFile("MENUS/" + name + ".MNU", MenuFile(records));
  };
  add("TOP", {Header("t"), Item(1, "GONE"), Item(2, "A/B"), Item(1, "EMPTY"), Item(1, "TOP"),
              Item(3, "B"), Item(1, "B")});
  add("EMPTY", {});
  add("B", {Header("b"), Item(2, "TOP"), Item(1, "EMPTY"), Item(1, "GONE")});
  ASSERT_EQ(Decompile(), 0);
  EXPECT_EQ(counting.opened, (std::map<std::string, int>{{"MENUS/TOP.MNU", 1},
                                                         {"MENUS/GONE.MNU", 1},
                                                         {"MENUS/EMPTY.MNU", 1},
                                                         {"MENUS/B.MNU", 1}}));
  EXPECT_EQ(MenuBlocks(counting.Bytes("MENUS.ZNT")), (Lines{"TOP", "B"}));
  EXPECT_EQ(console.RowText(ProgressRow + 1), "Menu     GONE.MNU does not exist. Skipping.");
}

TEST_F(MenuWriterTest, LongNamesAreRecordedWhole) {
  // Names agreeing in their first eight characters are different menus, and a
  // cycle through a long name ends like any other.
  AddMenu("TOP", {Header("t"), Item(1, "LONGNAME1"), Item(1, "LONGNAME2")});
  AddMenu("LONGNAME1", {Header("1"), Item(1, "longname1"), Item(2, "TOP")});
  AddMenu("LONGNAME2", {Header("2"), Item(1, "LONGNAME1")});
  ASSERT_EQ(Decompile(), 0);
  EXPECT_EQ(Blocks(), (Lines{"TOP", "LONGNAME1", "LONGNAME2"}));
}

TEST_F(MenuWriterTest, NameIsUpperCasedButNotTrimmed) {
  AddMenu("TOP", {Header("t"), Item(1, " sub")});
  AddMenu(" SUB", {Header("s")});
  ASSERT_EQ(Decompile("top"), 0);
  EXPECT_EQ(Blocks(), (Lines{"TOP", " SUB"}));
}

TEST_F(MenuWriterTest, ProgressFieldAndMessageRow) {
  AddMenu("TOP", {Header("t"), Item(1, "LONGNAME"), Item(1, "AB"), Item(1, "ABC")});
  AddMenu("LONGNAME", {Header("l")});
  AddMenu("AB", {Header("a")});
  ASSERT_EQ(Decompile(), 0);
  // The label row: the last name written, its field cleared after it.
  EXPECT_EQ(console.RowText(ProgressRow), "MENU: AB");
  for (int column = 1; column <= 6 + 2 + 7; ++column) {
    EXPECT_EQ(console.CellAt(column, ProgressRow).color, kYellow) << "column " << column;
  }
  EXPECT_EQ(console.RowText(ProgressRow + 1), "Menu      ABC.MNU does not exist. Skipping.");
  EXPECT_EQ(console.CellAt(1, ProgressRow + 1).color, kLightRed);
  EXPECT_EQ(console.CellAt(43, ProgressRow + 1).color, kLightRed);
  EXPECT_EQ(console.color(), kYellow);
}

TEST_F(MenuWriterTest, WrittenMenuLeavesTheCursorOnTheProgressField) {
  AddMenu("TOP", {Header("t")});
  ASSERT_EQ(Decompile(), 0);
  EXPECT_EQ(console.column(), ProgressColumn);
  EXPECT_EQ(console.row(), ProgressRow);
}

TEST_F(MenuWriterTest, ChainOfTwentyThousandMenus) {
  const int kDepth = 20000;
  auto name = [](int i) { return i == 0 ? std::string("TOP") : "M" + std::to_string(i); };
  for (int i = 0; i < kDepth; ++i) {
    std::vector<MenuRecord> records = {Header(name(i))};
    if (i + 1 < kDepth) records.push_back(Item(1, name(i + 1)));
    records.push_back(Item(1, "TOP"));  // followed only after the whole chain below
    AddMenu(name(i), records);
  }
  ASSERT_EQ(Decompile(), 0);
  const Lines& visited = VisitedMenus();
  ASSERT_EQ(visited.size(), static_cast<std::size_t>(kDepth));
  for (int i : {0, 1, 9999, kDepth - 1}) EXPECT_EQ(visited[static_cast<std::size_t>(i)], name(i));
  EXPECT_EQ(Blocks().size(), static_cast<std::size_t>(kDepth));
}

}  // namespace
}  // namespace zent
