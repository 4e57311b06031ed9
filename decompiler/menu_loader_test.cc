/*
 * Checks how menu files on an in-memory disk are read into a run's record table, and the helpers
 * that escape fields, name links and show skip messages. A test stores encoded records under
 * MENUS, reads them through Read, which turns a run-time failure into an exit code, and decodes
 * single slots of the table to compare them. A missing file is no failure: it gives exit code 0
 * and a false result. Tests that expect a failure make a console and run of their own for each
 * round, so that output of one round cannot pass for that of the next.
 */
#include "decompiler/menu_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program.h"
#include "tests/support/in_process.h"

namespace zent {
namespace {

using testing::DecodeMenuRecord;
using testing::MenuFile;
using testing::Record;
using testing::Sandbox;

// The session takes the console and disk of the Sandbox base, which is built before the members;
// run must stay declared after files, from which it is made.
class MenuLoaderTest : public ::testing::Test, protected Sandbox {
 protected:
  void SetUp() override {
    // Must be set before the first read: MenuFileOf works out the path prefix once and then keeps
    // it in the run, so a later change would go unnoticed.
    run.config.MenuPath = "MENUS\\";
    // The label on row 1: the progress field at column 7, messages on row 2.
    run.progress_column = 7;
    run.progress_row = 1;
    console.SetColor(kYellow);
  }

  // Reads `name` into the table of `into`; the exit code of the read.
  int Read(const std::string& name, bool* found = nullptr) { return Read(run, name, found); }
  // `found` is set only when ReadMenu returns, so after a run-time failure it keeps the value the
  // caller gave it.
  int Read(DecompileRun& into, const std::string& name, bool* found = nullptr) {
    return RunInstalled(into.files.console, into.files.disk, [&] {
      const bool read = ReadMenu(into, name);
      if (found) *found = read;
    });
  }
  // Record `index` (from 1) of the table of `of`, decoded.
  static MenuRecord SlotOf(const DecompileRun& of, int index) {
    // Slots lie back to back, so slot 3 begins at byte 2 * 167 = 334. record_count is not looked
    // at, which lets a test see what an earlier read left above it.
    return DecodeMenuRecord(
        std::string_view(of.menu_table)
            .substr(static_cast<std::size_t>(index - 1) * kMenuRecordSize, kMenuRecordSize));
  }
  MenuRecord Slot(int index) const { return SlotOf(run, index); }

  void AddMenu(const std::string& file, const std::vector<MenuRecord>& records) {
    disk.AddFile("MENUS/" + file, MenuFile(records));
  }

  // The row below the label.
  std::string MessageRow() const { return console.RowText(2); }

  FileSession files{console, disk};
  DecompileRun run{files};
};

// Doubling makes the field one character longer and the cut takes that off the end. With '@' first
// in 75 characters, the 76 lose their last 'y' and 73 of 74 remain; with '@' last, the cut takes
// the second '@' itself.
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

// Data with an '@' goes through EscapeFirstAt, other Data is copied byte by byte, and both ways
// must upper-case alike. The backquote and '{' are the neighbours of 'a' and 'z', so they test the
// ends of the letter range.
TEST(MenuLinkNameTest, DataEscapedAndUpperCased) {
  struct Case {
    std::string data;
    std::string name;
  } const cases[] = {
      {"sub", "SUB"},
      {"s@ub@x", "S@@UB@X"},
      {" Mixed case ", " MIXED CASE "},                          // not trimmed
      {std::string(79, 'd') + "@", std::string(79, 'D') + "@"},  // cut back to 80
      {"\xE4\x84", "\xE4\x84"},                                  // ASCII letters only
      {"", ""},
      {"azAZ`{\x7F\xE1", "AZAZ`{\x7F\xE1"},
      {std::string(80, 'q'), std::string(80, 'Q')},
  };
  for (const Case& c : cases) {
    // The old text shows that the name is replaced, also by empty Data.
    std::string name = "left over";
    MenuLinkName(c.data, name);
    EXPECT_EQ(name, c.name) << c.data;
  }
}

TEST_F(MenuLoaderTest, ReadGivesEveryRecordInOrderAsTheFileHoldsIt) {
  MenuRecord header = Record(0, "Main @ menu");
  header.Type = 15;
  header.Sec = -2;
  MenuRecord item = Record(1, "a@b@c", "s@ub");
  item.Key = '@';
  item.Flags = {1, 2, 4, 128};
  item.Fg = 3;
  item.Bg = 255;
  // Both fields are at the lengths the escape cuts to, so doubling an '@' during the read would
  // change their ends; the table must hold the single '@'.
  MenuRecord full = Record(3, std::string(75, 't').replace(10, 1, "@"), std::string(79, 'd') + "@");
  AddMenu("TOP.MNU", {header, item, full});
  bool found = false;
  ASSERT_EQ(Read("TOP", &found), 0);
  EXPECT_TRUE(found);
  ASSERT_EQ(run.record_count, 3);
  EXPECT_EQ(run.menu_in_table, "TOP");
  EXPECT_EQ(EncodeMenuRecord(Slot(1)), EncodeMenuRecord(header));
  EXPECT_EQ(EncodeMenuRecord(Slot(2)), EncodeMenuRecord(item));
  EXPECT_EQ(EncodeMenuRecord(Slot(3)), EncodeMenuRecord(full));
}

// At most 200 * 167 + 1 = 33,401 bytes are read of either file. That size leaves a rest of 1 when
// divided by 167, so ReadMenu has to test for too many records before it tests for a short one, or
// the message would be the wrong one.
TEST_F(MenuLoaderTest, MoreThanTwoHundredRecordsAreError100) {
  for (const std::size_t count : {kMaxMenuRecords + 1, std::size_t{5000}}) {
    SCOPED_TRACE(count);
    Console screen;
    FileSession screen_files{screen, disk};
    DecompileRun screen_run{screen_files};
    screen_run.config = run.config;
    AddMenu("BIG.MNU", std::vector<MenuRecord>(count, Record(0, "item")));
    EXPECT_EQ(Read(screen_run, "BIG"), 100);
    EXPECT_EQ(screen.RowText(1).substr(0, 21), "Runtime error 100 at ");
    EXPECT_EQ(screen.ErrorLines(),
              std::vector<std::string>{"zent: " + testing::ShownOnHost("MENUS/BIG.MNU") +
                                       ": cannot read more than 200 records of 167 bytes: the "
                                       "file holds more"});
  }
}

// Every record of a menu of the most records comes out as it was written.
TEST_F(MenuLoaderTest, EveryRecordOfTheLargestMenuComesOutAsWritten) {
  std::vector<MenuRecord> records;
  for (int i = 0; i < static_cast<int>(kMaxMenuRecords); ++i) {
    MenuRecord record = Record(static_cast<std::uint8_t>(i), "text " + std::to_string(i),
                               "data " + std::to_string(i));
    // Runs from -15000 to 199 * 37 - 15000 = -7637: different in every record and within 16 bits.
    record.Sec = static_cast<std::int16_t>(i * 37 - 15000);
    record.Flags = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 7, 200};
    record.Key = static_cast<char>('A' + i % 26);
    record.Fg = static_cast<std::uint8_t>(i % 16);
    record.Bg = static_cast<std::uint8_t>(255 - i % 256);
    records.push_back(record);
  }
  AddMenu("BIG.MNU", records);
  ASSERT_EQ(Read("BIG"), 0);
  ASSERT_EQ(run.record_count, static_cast<int>(kMaxMenuRecords));
  for (std::size_t i = 0; i < records.size(); ++i) {
    ASSERT_EQ(EncodeMenuRecord(Slot(static_cast<int>(i) + 1)), EncodeMenuRecord(records[i]))
        << "record " << i + 1;
  }
}

TEST_F(MenuLoaderTest, ShortLastRecordIsError100) {
  // The last record of the largest menu short, and the second of two.
  std::vector<MenuRecord> records(kMaxMenuRecords, Record(0, "item"));
  // 199 * 167 + 100 = 33,333 bytes stay under the size limit, so it is the rest of 100 bytes that
  // makes the read fail.
  const std::string largest = MenuFile(records).substr(0, (kMaxMenuRecords - 1) * 167 + 100);
  for (const std::string& bytes :
       {largest, MenuFile({Record(0, "head"), Record(0, "item")}).substr(0, 167 + 100)}) {
    Console screen;
    FileSession screen_files(screen, disk);
    DecompileRun screen_run{screen_files};
    screen_run.config = run.config;
    screen_run.config.MenuPath = run.config.MenuPath;
    disk.AddFile("MENUS/TOP.MNU", bytes);
    EXPECT_EQ(Read(screen_run, "TOP"), 100) << bytes.size();
    EXPECT_EQ(screen.RowText(1).substr(0, 21), "Runtime error 100 at ") << bytes.size();
  }
}

TEST_F(MenuLoaderTest, LaterReadOverwritesFromSlotOneAndKeepsTheSlotsAbove) {
  AddMenu("LONG.MNU", {Record(0, "L1"), Record(0, "L2"), Record(0, "L3")});
  AddMenu("SHORT.MNU", {Record(0, "S1")});
  disk.AddFile("MENUS/EMPTY.MNU", "");
  ASSERT_EQ(Read("LONG"), 0);
  ASSERT_EQ(Read("SHORT"), 0);
  EXPECT_EQ(run.record_count, 1);
  EXPECT_EQ(Slot(1).Text, "S1");
  EXPECT_EQ(Slot(2).Text, "L2");
  ASSERT_EQ(Read("EMPTY"), 0);
  // An empty file is a successful read: the count and the menu name change, while slot 1 still
  // holds a record of SHORT. Only slots below record_count belong to menu_in_table.
  EXPECT_EQ(run.record_count, 0);
  EXPECT_EQ(run.menu_in_table, "EMPTY");
  EXPECT_EQ(Slot(1).Text, "S1");
  // No file: the table as it was.
  bool found = true;
  ASSERT_EQ(Read("NONE", &found), 0);
  EXPECT_FALSE(found);
  EXPECT_EQ(run.menu_in_table, "EMPTY");
  EXPECT_EQ(run.record_count, 0);
}

TEST_F(MenuLoaderTest, FileFoundInAnyLetterCaseUnderTheWholePath) {
  disk.AddFile("MENUS/top.mnu", MenuFile({Record(0, "lower")}));
  ASSERT_EQ(Read("TOP"), 0);
  EXPECT_EQ(Slot(1).Text, "lower");
  // A MenuPath of over 67 characters is taken whole, not cut.
  const std::string deep = std::string(70, 'd');
  disk.AddFile("MENUS/" + deep + "/TOP.MNU", MenuFile({Record(0, "deep")}));
  // A run of its own, since the first one already keeps the prefix made from MENUS.
  DecompileRun deep_run{files};
  deep_run.config.MenuPath = "MENUS\\" + deep + "\\";
  bool found = false;
  ASSERT_EQ(Read(deep_run, "TOP", &found), 0);
  EXPECT_TRUE(found);
  EXPECT_EQ(SlotOf(deep_run, 1).Text, "deep");
  // TO is only the beginning of an existing name and must not match it.
  ASSERT_EQ(Read(deep_run, "TO", &found), 0);
  EXPECT_FALSE(found);
}

TEST_F(MenuLoaderTest, EachMessageCoversTheOneBefore) {
  // All endings are of one length, so for names of up to 8 characters every
  // message is 43 characters and none leaves a rest of an earlier one.
  for (std::string_view ending : {kMissingMenuEnding, kEmptyMenuEnding, kBadNameEnding}) {
    EXPECT_EQ(ending.size(), kMissingMenuEnding.size()) << ending;
  }
  ASSERT_EQ(RunInstalled(console, disk,
                         [&] {
                           ShowSkipMessage(run, "LONGNAME", kMissingMenuEnding);
                           // The one-letter name is padded with seven blanks on its left, which
                           // wipe out the first seven letters of LONGNAME.
                           ShowSkipMessage(run, "A", kEmptyMenuEnding);
                         }),
            0);
  EXPECT_EQ(MessageRow(), "Menu        A.MNU has no records. Skipping.");
}

}  // namespace
}  // namespace zent
