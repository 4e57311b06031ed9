#include "decompiler/menu_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/program.h"
#include "common/utf8_text.h"
#include "decompiler/driver.h"
#include "tests/support/forwarding_handle.h"
#include "tests/support/in_process.h"
#include "tests/support/memory_disk.h"

namespace zent {
namespace {

using Lines = std::vector<std::string>;

using testing::DosLinesOf;
using testing::Header;
using testing::Item;
using testing::MenuBlocks;
using testing::MenuFile;
using testing::NamesOf;
using testing::Sandbox;

class MenuWriterTest : public ::testing::Test, protected Sandbox {
 protected:
  void SetUp() override {
    Use(console, disk);
    ShowProgressLabel(*run);
  }

  // Starts a fresh run on `screen` and `board`, its progress shown where the
  // run before it showed its own.
  void Use(Console& screen, Disk& board) {
    const int column = run ? run->progress_column : 0;
    const int row = run ? run->progress_row : 0;
    run.reset();
    files.emplace(screen, board);
    run.emplace(*files);
    run->config.MenuPath = "MENUS\\";
    run->progress_column = column;
    run->progress_row = row;
  }

  void AddMenu(const std::string& name, const std::vector<MenuRecord>& records) {
    disk.AddFile("MENUS/" + name + ".MNU", MenuFile(records));
  }

  // Runs WriteMenus(top) into MENUS.ZNT and returns the exit code.
  int Decompile(const std::string& top = "TOP") {
    return RunInstalled(files->console, files->disk, [&] {
      OutputFile out(*files, "MENUS.ZNT", OutputFile::Mode::kTruncate);
      WriteMenus(*run, top, out);
      out.Close();
    });
  }

  // The lines of MENUS.ZNT; each must end with CR LF.
  Lines Written() const { return DosLinesOf(disk.Bytes("MENUS.ZNT")); }
  // The names of the blocks of MENUS.ZNT, in order.
  Lines Blocks() const { return MenuBlocks(disk.Bytes("MENUS.ZNT")); }

  std::optional<FileSession> files;
  std::optional<DecompileRun> run;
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
  EXPECT_EQ(NamesOf(run->written), Lines{"TOP"});
}

TEST_F(MenuWriterTest, HeaderOnlyMenuClosesRightAfterTheStartMarker) {
  AddMenu("TOP", {Header("Alone")});
  ASSERT_EQ(Decompile(), 0);
  Lines lines = Written();
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[7], "; *** START OF MENU TOP ***");
  EXPECT_EQ(lines[8], "; *** END OF MENU TOP ***");
}

TEST_F(MenuWriterTest, TextAndDataAreWrittenWithTheirFirstAtDoubled) {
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

// Whether a menu has an '@' to double anywhere is found once for the whole
// menu: one in its last field is doubled, and a byte 64 in a number is none.
TEST_F(MenuWriterTest, AnAtInTheLastFieldIsDoubledAndByteSixtyFourIsNoAt) {
  MenuRecord sixty_four = Item(7, "plain", "sixty-four");
  sixty_four.Sec = 64;
  sixty_four.Fg = 64;
  AddMenu("TOP", {Header("Main"), Item(1, "SUB", "one"), sixty_four, Item(7, "do@or", "last")});
  AddMenu("SUB", {Header("Sub"), sixty_four});
  ASSERT_EQ(Decompile(), 0);
  Lines fields;
  for (const std::string& line : Written()) {
    if (line.starts_with("Data=") || line.starts_with(" Sec=64") || line.starts_with("  Fg=64")) {
      fields.push_back(line);
    }
  }
  EXPECT_EQ(fields, (Lines{"Data=SUB", "Data=plain", " Sec=64", "  Fg=64", "Data=do@@or",
                           "Data=plain", " Sec=64", "  Fg=64"}));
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
    EXPECT_EQ(NamesOf(run->written), c.blocks);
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
  Use(console, counting);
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
  EXPECT_EQ(console.RowText(run->progress_row + 1), "Menu     GONE.MNU does not exist. Skipping.");
}

// Records the sizes of the writes to each file created.
class WriteSizesDisk : public MemoryDisk {
 public:
  int Create(const std::string& path, bool exclusive, std::unique_ptr<WriteHandle>* out) override {
    const int error = MemoryDisk::Create(path, exclusive, out);
    if (error == 0) *out = std::make_unique<Recording>(std::move(*out), &sizes[path]);
    return error;
  }
  std::map<std::string, std::vector<std::size_t>> sizes;

 private:
  class Recording : public testing::ForwardingWriteHandle {
   public:
    Recording(std::unique_ptr<WriteHandle> handle, std::vector<std::size_t>* sizes)
        : ForwardingWriteHandle(std::move(handle)), sizes_(sizes) {}
    int Write(const char* data, std::size_t size) override {
      sizes_->push_back(size);
      return ForwardingWriteHandle::Write(data, size);
    }

   private:
    std::vector<std::size_t>* sizes_;
  };
};

// MENUS.ZNT goes out in whole pieces of 64 KB, all but the last, so that
// every write ends on a page boundary of the file; with --utf8 too, whose
// file is the same lines converted, with no byte lost or doubled where the
// pieces meet, also inside a menu of many items.
TEST_F(MenuWriterTest, LargeFileIsWrittenInWholePiecesOfTheBuffer) {
  WriteSizesDisk recording;
  Use(console, recording);
  // Ten menus of 150 items each below TOP: pieces end inside them.
  const int kHubs = 10;
  const int kPerHub = 150;
  Lines want = {"TOP"};
  std::vector<MenuRecord> top = {Header("Main \xC4")};
  for (int h = 1; h <= kHubs; ++h) {
    const std::string hub = "H" + std::to_string(h);
    want.push_back(hub);
    top.push_back(Item(1, hub, "To " + hub));
    std::vector<MenuRecord> items = {Header("Hub " + hub)};
    for (int m = 1; m <= kPerHub; ++m) {
      const std::string name = "M" + std::to_string((h - 1) * kPerHub + m);
      want.push_back(name);
      items.push_back(Item(1, name, "To \xB3 " + name));
      recording.AddFile("MENUS/" + name + ".MNU",
                        MenuFile({Header("Menu \xCD " + name), Item(7, "DOOR.BAT", "\xDA door"),
                                  Item(0, "", "\xC0 line")}));
    }
    recording.AddFile("MENUS/" + hub + ".MNU", MenuFile(items));
  }
  recording.AddFile("MENUS/TOP.MNU", MenuFile(top));
  std::string plain;
  for (const bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "--utf8" : "bytes");
    Use(console, recording);
    ShowProgressLabel(*run);
    run->utf8 = utf8;
    recording.sizes.clear();
    ASSERT_EQ(Decompile(), 0);
    const std::string bytes = recording.Bytes("MENUS.ZNT");
    const std::vector<std::size_t>& sizes = recording.sizes["MENUS.ZNT"];
    ASSERT_GE(sizes.size(), 3u);
    std::size_t total = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      if (i + 1 < sizes.size()) {
        EXPECT_EQ(sizes[i] % (std::size_t{1} << 16), 0u) << "write " << i;
      }
      total += sizes[i];
    }
    EXPECT_EQ(total, bytes.size());
    if (!utf8) {
      EXPECT_EQ(MenuBlocks(bytes), want);
      plain = bytes;
    } else {
      EXPECT_EQ(bytes, Cp437TextToUtf8(plain));
    }
  }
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
  EXPECT_EQ(console.RowText(run->progress_row), "MENU: AB");
  for (int column = 1; column <= 6 + 2 + 7; ++column) {
    EXPECT_EQ(console.CellAt(column, run->progress_row).color, kYellow) << "column " << column;
  }
  EXPECT_EQ(console.RowText(run->progress_row + 1), "Menu      ABC.MNU does not exist. Skipping.");
  EXPECT_EQ(console.CellAt(1, run->progress_row + 1).color, kLightRed);
  EXPECT_EQ(console.CellAt(43, run->progress_row + 1).color, kLightRed);
  EXPECT_EQ(console.color(), kYellow);
}

TEST_F(MenuWriterTest, WrittenMenuLeavesTheCursorOnTheProgressField) {
  AddMenu("TOP", {Header("t")});
  ASSERT_EQ(Decompile(), 0);
  EXPECT_EQ(console.column(), run->progress_column);
  EXPECT_EQ(console.row(), run->progress_row);
}

TEST_F(MenuWriterTest, AMenuNotWrittenIsReportedOnTheMessageRow) {
  const std::string kNoMessage;
  struct Case {
    std::string name;  // the Data of TOP's one item
    std::string message;
  } const cases[] = {
      {"TOP", kNoMessage},  // written already: passed over in silence
      {"ABC", "Menu      ABC.MNU does not exist. Skipping."},
      {"TENLETTERS", "Menu TENLETTERS.MNU does not exist. Skipping."},
      {"EIGHTCHR", "Menu EIGHTCHR.MNU does not exist. Skipping."},
      {"EMPTY", "Menu    EMPTY.MNU has no records. Skipping."},
      {"A/B", "Menu      A/B.MNU has a bad name. Skipping."},
      {"..\\B", "Menu     ..\\B.MNU has a bad name. Skipping."},
      {"TO\x1bP", "Menu     TO\x1bP.MNU has a bad name. Skipping."},
      {"X\x7f", "Menu       X\x7f.MNU has a bad name. Skipping."},
      {std::string("N\0L", 3), std::string("Menu      N\0L.MNU has a bad name. Skipping.", 43)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Console screen;
    MemoryDisk board;
    board.AddFile("MENUS/TOP.MNU", MenuFile({Header("t"), Item(1, c.name)}));
    board.AddFile("MENUS/EMPTY.MNU", "");
    // Files that a bad name would reach if it were opened.
    board.AddFile("MENUS/A/B.MNU", MenuFile({Header("outside")}));
    board.AddFile("B.MNU", MenuFile({Header("b")}));
    Use(screen, board);
    ShowProgressLabel(*run);
    ASSERT_EQ(Decompile(), 0);
    EXPECT_EQ(MenuBlocks(board.Bytes("MENUS.ZNT")), Lines{"TOP"});
    const int row = run->progress_row + 1;
    if (c.message.empty()) {
      EXPECT_EQ(screen.RowText(row), "");
      continue;
    }
    EXPECT_EQ(screen.RowText(row), c.message);
    for (int column = 1; column <= static_cast<int>(c.message.size()); ++column) {
      EXPECT_EQ(screen.CellAt(column, row).color, kLightRed) << "column " << column;
    }
    EXPECT_EQ(screen.color(), kYellow);
    EXPECT_EQ(screen.row(), row);
    EXPECT_EQ(screen.column(), static_cast<int>(c.message.size()) + 1);
  }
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
  const Lines visited = NamesOf(run->written);
  ASSERT_EQ(visited.size(), static_cast<std::size_t>(kDepth));
  for (int i : {0, 1, 9999, kDepth - 1}) EXPECT_EQ(visited[static_cast<std::size_t>(i)], name(i));
  EXPECT_EQ(Blocks().size(), static_cast<std::size_t>(kDepth));
}

// A path through every menu whose first half leads across to the second
// half from every level: more links wait than the walk keeps, so menus of
// the path read their file again when the walk comes back to them. The
// blocks follow each other as a plain depth-first walk orders them.
TEST_F(MenuWriterTest, MenusReadAgainOnADeepBoardKeepTheOrder) {
  const int kMenus = 3000;
  const int kHalf = kMenus / 2;
  const int kLinks = 100;  // 1,500 levels of 100: more than the walk keeps
  auto name = [](int i) { return i == 0 ? std::string("TOP") : "M" + std::to_string(i); };
  std::vector<std::vector<int>> links(kMenus);
  for (int m = 0; m < kMenus; ++m) {
    if (m + 1 < kMenus) links[m].push_back(m + 1);
    for (int i = 1; i < kLinks; ++i) {
      links[m].push_back(m < kHalf ? kHalf + (m * 7 + i * 13) % kHalf : (m * 3 + i * 11) % kMenus);
    }
  }
  CountingDisk counting;
  Use(console, counting);
  for (int m = 0; m < kMenus; ++m) {
    std::vector<MenuRecord> records = {Header(name(m))};
    for (const int to : links[m])
      records.push_back(Item(static_cast<std::uint8_t>(1 + to % 2), name(to)));
    counting.AddFile("MENUS/" + name(m) + ".MNU", MenuFile(records));
  }
  Lines want;
  std::vector<bool> met(kMenus, false);
  const std::function<void(int)> visit = [&](int m) {
    if (met[m]) return;
    met[m] = true;
    want.push_back(name(m));
    for (const int to : links[m]) visit(to);
  };
  visit(0);

  ASSERT_EQ(Decompile(), 0);
  EXPECT_EQ(MenuBlocks(counting.Bytes("MENUS.ZNT")), want);
  int read_again = 0;
  for (const auto& [path, count] : counting.opened) read_again += count - 1;
  EXPECT_GT(read_again, 0) << "the walk kept every link";
}

}  // namespace
}  // namespace zent
