#include "decompiler/menu_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program.h"
#include "decompiler/driver.h"
#include "tests/support/in_process.h"

namespace zent {
namespace {

using testing::MenuFile;
using testing::Record;
using testing::Sandbox;

class MenuLoaderTest : public ::testing::Test, protected Sandbox {
 protected:
  void SetUp() override {
    Configuration.MenuPath = "MENUS\\";
    ResetVisitedMenus();
    ResetMenuTable();
    // The label on row 1: the progress field at column 7, messages on row 2.
    ProgressColumn = 7;
    ProgressRow = 1;
    console.SetColor(kYellow);
  }

  void AddMenu(const std::string& file, const std::vector<MenuRecord>& records) {
    disk.AddFile("MENUS/" + file, MenuFile(records));
  }

  // The row below the label.
  std::string MessageRow() const { return console.RowText(2); }
};

TEST(EscapeFirstAtTest, DoublesOnlyTheFirstAt) {
  struct Case {
    std::string field;
    std::size_t capacity;
    std::string escaped;
  } const cases[] = {
      {"@", 75, "@@"},
      {"a@b@c", 75, "a@@b@c"},
      {"a@@b", 75, "a@@@b"},
      {"no at sign", 75, "no at sign"},
      {"", 75, ""},
      {"trailing@", 80, "trailing@@"},
      {std::string(74, 'x') + "@", 75, std::string(74, 'x') + "@"},  // the last "@" is cut off
      {"@" + std::string(74, 'y'), 75, "@@" + std::string(73, 'y')},
      {std::string(40, 'd') + "@" + std::string(39, 'e'), 80,
       std::string(40, 'd') + "@@" + std::string(38, 'e')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(EscapeFirstAt(c.field, c.capacity), c.escaped);
  }
}

TEST_F(MenuLoaderTest, LoadReadsEveryRecordInOrderAndEscapesTextAndData) {
  MenuRecord header = Record(0, "Main @ menu");
  header.Type = 15;
  header.Sec = -2;
  MenuRecord item = Record(1, "a@b@c", "s@ub");
  item.Key = '@';
  item.Flags = {1, 2, 4, 128};
  item.Fg = 3;
  item.Bg = 255;
  MenuRecord full = Record(3, std::string(75, 't').replace(10, 1, "@"), std::string(80, 'd'));
  full.Data = std::string(79, 'd') + "@";
  AddMenu("TOP.MNU", {header, item, full});

  ASSERT_EQ(RunInstalled([](FileSession& files) { LoadMenu(files, "TOP"); }), 0);
  ASSERT_EQ(RecordCount, 3);
  MenuRecord want_header = header;
  want_header.Text = "Main @@ menu";
  EXPECT_EQ(EncodeMenuRecord(MenuSlot(1)), EncodeMenuRecord(want_header));
  MenuRecord want_item = item;
  want_item.Text = "a@@b@c";
  want_item.Data = "s@@ub";
  EXPECT_EQ(EncodeMenuRecord(MenuSlot(2)),
            EncodeMenuRecord(want_item));  // the key is not escaped: the writer does that
  EXPECT_EQ(MenuSlot(3).Text, std::string(10, 't') + "@@" + std::string(63, 't'));
  EXPECT_EQ(MenuSlot(3).Data, std::string(79, 'd') + "@");  // cut back to 80
}

TEST_F(MenuLoaderTest, MoreThanTwoHundredRecordsAreReadWhole) {
  std::vector<MenuRecord> records;
  records.reserve(450);
  for (int i = 0; i < 450; ++i) records.push_back(Record(0, "item " + std::to_string(i)));
  AddMenu("BIG.MNU", records);
  ASSERT_EQ(RunInstalled([](FileSession& files) { LoadMenu(files, "BIG"); }), 0);
  ASSERT_EQ(RecordCount, 450);
  EXPECT_EQ(MenuSlot(201).Text, "item 200");
  EXPECT_EQ(MenuSlot(450).Text, "item 449");
}

// Records read ahead whole are decoded in place and those that straddle two
// reads of the file (64 KB each) are gathered first: every one comes out as
// it was written, and as LoadMenu reads it.
TEST_F(MenuLoaderTest, LoadIfExistsReadsRecordsAcrossReadsAsWritten) {
  std::vector<MenuRecord> records;
  for (int i = 0; i < 800; ++i) {
    MenuRecord record = Record(static_cast<std::uint8_t>(i), "text " + std::to_string(i),
                               "data " + std::to_string(i));
    record.Sec = static_cast<std::int16_t>(i * 37 - 15000);
    record.Flags = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 7, 200};
    record.Key = static_cast<char>('A' + i % 26);
    record.Fg = static_cast<std::uint8_t>(i % 16);
    record.Bg = static_cast<std::uint8_t>(255 - i % 256);
    records.push_back(record);
  }
  AddMenu("BIG.MNU", records);
  std::vector<std::string> loaded;
  ASSERT_EQ(RunInstalled([&](FileSession& files) {
              ASSERT_TRUE(LoadMenuIfExists(files, "BIG"));
              for (int i = 1; i <= RecordCount; ++i)
                loaded.push_back(EncodeMenuRecord(MenuSlot(i)));
            }),
            0);
  ASSERT_EQ(loaded.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    ASSERT_EQ(loaded[i], EncodeMenuRecord(records[i])) << "record " << i + 1;
  }
  ASSERT_EQ(RunInstalled([](FileSession& files) { LoadMenu(files, "BIG"); }), 0);
  for (int i = 1; i <= RecordCount; ++i) {
    ASSERT_EQ(EncodeMenuRecord(MenuSlot(i)), loaded[static_cast<std::size_t>(i - 1)]) << i;
  }
}

TEST_F(MenuLoaderTest, ShortLastRecordAcrossTwoReadsIsError100) {
  // 392 records end 72 bytes before the first 64 KB; the last, short one
  // has 100 bytes, 28 of them in the second read.
  std::vector<MenuRecord> records(393, Record(0, "item"));
  const std::string bytes = MenuFile(records).substr(0, 392 * 167 + 100);
  ASSERT_LT(392u * 167, 65536u);
  ASSERT_GT(bytes.size(), 65536u);
  disk.AddFile("MENUS/TOP.MNU", bytes);
  EXPECT_EQ(RunInstalled([](FileSession& files) { LoadMenuIfExists(files, "TOP"); }), 100);
  EXPECT_EQ(console.RowText(1).substr(0, 21), "Runtime error 100 at ");
}

TEST_F(MenuLoaderTest, LaterLoadOverwritesFromSlotOneAndKeepsTheSlotsAbove) {
  AddMenu("LONG.MNU", {Record(0, "L1"), Record(0, "L2"), Record(0, "L3")});
  AddMenu("SHORT.MNU", {Record(0, "S1")});
  disk.AddFile("MENUS/EMPTY.MNU", "");
  ASSERT_EQ(RunInstalled([](FileSession& files) { LoadMenu(files, "LONG"); }), 0);
  ASSERT_EQ(RunInstalled([](FileSession& files) { LoadMenu(files, "SHORT"); }), 0);
  EXPECT_EQ(RecordCount, 1);
  EXPECT_EQ(MenuSlot(1).Text, "S1");
  EXPECT_EQ(MenuSlot(2).Text, "L2");
  ASSERT_EQ(RunInstalled([](FileSession& files) { LoadMenu(files, "EMPTY"); }), 0);
  EXPECT_EQ(RecordCount, 0);
  EXPECT_EQ(MenuSlot(1).Text, "S1");
}

TEST_F(MenuLoaderTest, ShortLastRecordIsError100) {
  disk.AddFile("MENUS/TOP.MNU",
               MenuFile({Record(0, "head"), Record(0, "item")}).substr(0, 167 + 100));
  EXPECT_EQ(RunInstalled([](FileSession& files) { LoadMenu(files, "TOP"); }), 100);
  EXPECT_EQ(console.RowText(1).substr(0, 21), "Runtime error 100 at ");
}

TEST_F(MenuLoaderTest, FileNameFoundInAnyLetterCase) {
  disk.AddFile("MENUS/top.mnu", MenuFile({Record(0, "lower")}));
  ASSERT_EQ(RunInstalled([](FileSession& files) {
              EXPECT_TRUE(FileExists(files, MenuFileOf(files, "TOP")));
              LoadMenu(files, "TOP");
            }),
            0);
  EXPECT_EQ(MenuSlot(1).Text, "lower");
}

TEST_F(MenuLoaderTest, FileExistsTakesTheWholePathAndEntriesOfAnyKind) {
  std::string deep = "MENUS/" + std::string(70, 'd') + "/";
  disk.AddFile(deep + "TOP.MNU", "");
  disk.AddDirectory("MENUS/DIR.MNU");
  struct Case {
    std::string path;
    bool exists;
  } const cases[] = {
      {deep + "TOP.MNU", true},  // over 67 characters
      {deep + "TO", false},      // what a 67-character cut would leave, or near it
      {"MENUS\\DIR.MNU", true}, {"MENUS\\NONE.MNU", false}, {"NOWHERE\\TOP.MNU", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FileSession files;
    EXPECT_EQ(FileExists(files, c.path), c.exists);
  }
}

TEST_F(MenuLoaderTest, SkipTest) {
  AddMenu("TOP.MNU", {Record(0, "t")});
  AddMenu("A/B.MNU", {Record(0, "outside")});
  disk.AddFile("B.MNU", MenuFile({Record(0, "b")}));
  const std::string kNoMessage;
  struct Case {
    std::string name;
    bool visited;
    bool skip;
    std::string message;
  } const cases[] = {
      {"TOP", false, false, kNoMessage},
      {"TOP", true, true, kNoMessage},
      {"ABC", false, true, "Menu      ABC.MNU does not exist. Skipping."},
      {"GONE", true, true, "Menu     GONE.MNU does not exist. Skipping."},
      {"TENLETTERS", false, true, "Menu TENLETTERS.MNU does not exist. Skipping."},
      {"EIGHTCHR", false, true, "Menu EIGHTCHR.MNU does not exist. Skipping."},
      {"A/B", false, true, "Menu      A/B.MNU has a bad name. Skipping."},
      {"..\\B", false, true, "Menu     ..\\B.MNU has a bad name. Skipping."},
      {"TO\x1bP", false, true, "Menu     TO\x1bP.MNU has a bad name. Skipping."},
      {"X\x7f", false, true, "Menu       X\x7f.MNU has a bad name. Skipping."},
      {std::string("N\0L", 3), false, true,
       std::string("Menu      N\0L.MNU has a bad name. Skipping.", 43)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Console screen;
    HostScope scope(screen, disk);
    ResetVisitedMenus();
    if (c.visited) MarkVisited(c.name);
    screen.SetColor(kYellow);
    bool skip = true;
    ASSERT_EQ(RunInstalled([&](FileSession& files) { skip = ShouldSkipMenu(files, c.name); }), 0);
    EXPECT_EQ(skip, c.skip);
    if (c.message.empty()) {
      EXPECT_EQ(screen.ScreenText(), "");
      continue;
    }
    EXPECT_EQ(screen.RowText(1), "");
    EXPECT_EQ(screen.RowText(2), c.message);
    for (int column = 1; column <= static_cast<int>(c.message.size()); ++column) {
      EXPECT_EQ(screen.CellAt(column, 2).color, kLightRed) << "column " << column;
    }
    EXPECT_EQ(screen.color(), kYellow);
    EXPECT_EQ(screen.row(), 2);
    EXPECT_EQ(screen.column(), static_cast<int>(c.message.size()) + 1);
  }
}

TEST_F(MenuLoaderTest, EachMessageCoversTheOneBefore) {
  // All endings are of one length, so for names of up to 8 characters every
  // message is 43 characters and none leaves a rest of an earlier one.
  for (std::string_view ending : {kMissingMenuEnding, kEmptyMenuEnding, kBadNameEnding}) {
    EXPECT_EQ(ending.size(), kMissingMenuEnding.size()) << ending;
  }
  ASSERT_EQ(RunInstalled([] {
              ShowSkipMessage("LONGNAME", kMissingMenuEnding);
              ShowSkipMessage("A", kEmptyMenuEnding);
            }),
            0);
  EXPECT_EQ(MessageRow(), "Menu        A.MNU has no records. Skipping.");
}

}  // namespace
}  // namespace zent
