/*
 * Checks the text that AppendHeader, AppendItems and AppendClosing add to a BlockText, and how
 * that buffer grows, is cleared and loses bytes from its front. Records are built as MenuRecord
 * values, encoded to their file bytes and appended; the block is then split into lines and
 * compared with the expected ones. Item groups are checked one by one and then again from records
 * laid back to back, so that a group spoiling its neighbour would show.
 */
#include "decompiler/menu_block.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/in_process.h"

namespace zent {
namespace {

using Lines = std::vector<std::string>;

using testing::DosLinesOf;
using testing::Header;
using testing::Item;

// The lines of one group, without their CR LF, from the record's bytes.
Lines HeaderLines(std::string_view name, const MenuRecord& header) {
  const std::string bytes = EncodeMenuRecord(header);
  BlockText block;
  AppendHeader(block, name, MenuRecordBytes(bytes.data()));
  return DosLinesOf(block.view());
}
Lines ItemLines(const MenuRecord& item) {
  const std::string bytes = EncodeMenuRecord(item);
  BlockText block;
  AppendItems(block, bytes.data(), 1, Escapes::kSearch);
  return DosLinesOf(block.view());
}
Lines ClosingLines(std::string_view name) {
  BlockText block;
  AppendClosing(block, name);
  return DosLinesOf(block.view());
}

// The flag line of a record whose four flag bytes are all zero.
const std::string kNoFlags = "   A=-------- B=-------- C=-------- D=--------";

TEST(MenuBlockTest, HeaderAndClosingGroups) {
  // In a header record Type and Sec are written as HiF and HiB, Type without a sign (255) and Sec
  // with one (-1). Key, Data and Flags are filled in to show that they leave no line behind.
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

TEST(MenuBlockTest, ItemGroups) {
  // Data holds two '@' and only its first is doubled; Text gets its own first one doubled as well,
  // since each field is treated by itself.
  MenuRecord item = Item(7, "C:\\D@OR@.BAT", "Play @ games");
  item.Sec = -32768;
  item.Key = 'P';
  item.Fg = 14;
  item.Bg = 1;
  item.Flags = {1, 0, 0, 0};
  MenuRecord at_key = Item(2, "SUB", "");
  at_key.Key = '@';
  at_key.Sec = 32767;
  MenuRecord nul_key = Item(1, "");
  // The expected Key line is built with an explicit length of 6, because a plain literal would end
  // at the zero byte.
  nul_key.Key = '\0';
  // Type 0 drops the Data and Key lines even when both fields are filled, but keeps Sec, the
  // colours and the flags. Flag byte 128 is bit 7 alone, so only the last character of set D is an
  // X.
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
  MenuRecord widths = Item(100, "X", "Y");
  widths.Sec = 1000;
  widths.Key = 'A';
  widths.Fg = 100;
  widths.Bg = 99;
  // Every field at its longest: the group is as long as one can be.
  MenuRecord longest = Item(255, std::string(80, 'D'), std::string(75, 'T'));
  longest.Sec = -32768;
  longest.Key = '@';
  longest.Fg = 255;
  longest.Bg = 255;
  longest.Flags = {255, 255, 255, 255};
  struct Case {
    const char* name;
    MenuRecord item;
    Lines lines;
  } const cases[] = {
      {"three and four digits",
       widths,
       {"TYPE=100", "Text=Y", "Data=X", " Sec=1000", " Key=A", "  Fg=100", "  Bg=99", kNoFlags,
        ""}},
      {"longest fields",
       longest,
       {"TYPE=255", "Text=" + std::string(75, 'T'), "Data=" + std::string(80, 'D'), " Sec=-32768",
        " Key=@@", "  Fg=255", "  Bg=255", "   A=XXXXXXXX B=XXXXXXXX C=XXXXXXXX D=XXXXXXXX", ""}},
      {"type 7",
       item,
       {"TYPE=7", "Text=Play @@ games", "Data=C:\\D@@OR@.BAT", " Sec=-32768", " Key=P", "  Fg=14",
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
  // The same groups from records back to back, written together; those
  // without an '@' also when the caller says that none is there.
  for (const Escapes escapes : {Escapes::kSearch, Escapes::kNone}) {
    std::string records;
    Lines want;
    for (const Case& c : cases) {
      const std::string bytes = EncodeMenuRecord(c.item);
      // The search covers the whole record, so a Key of '@' keeps a record out too, although it is
      // neither Text nor Data.
      if (escapes == Escapes::kNone && bytes.find('@') != std::string::npos) continue;
      records += bytes;
      want.insert(want.end(), c.lines.begin(), c.lines.end());
    }
    BlockText block;
    block.Append("before\r\n");
    AppendItems(block, records.data(), records.size() / kMenuRecordSize, escapes);
    want.insert(want.begin(), "before");
    EXPECT_EQ(DosLinesOf(block.view()), want);
  }
}

TEST(MenuBlockTest, FlagLineKeepsSetsApartAndBitZeroFirst) {
  MenuRecord record = Item(1, "SUB");
  // 0x01 is bit 0 and gives the first X, 0x80 is bit 7 and gives the last, 0x05 is bits 0 and 2.
  record.Flags = {0x01, 0x80, 0x05, 0xFF};
  const Lines lines = ItemLines(record);
  ASSERT_EQ(lines.size(), 9u);
  const std::string line = lines[7];
  EXPECT_EQ(line, "   A=X------- B=-------X C=X-X----- D=XXXXXXXX");
  // Three blanks, four sets of 10 characters (letter, '=' and eight flags) and three blanks
  // between them: 3 + 40 + 3.
  EXPECT_EQ(line.size(), 46u);
}

TEST(MenuBlockTest, LinesFollowEachOtherAndTheBufferIsUsedAgain) {
  BlockText block;
  // More than the first 64 KB of room, so that the buffer grows.
  for (int i = 0; i < 2000; ++i) {
    AppendItems(block, EncodeMenuRecord(Item(1, "M" + std::to_string(i))).data(), 1,
                Escapes::kSearch);
  }
  const Lines lines = DosLinesOf(block.view());
  ASSERT_EQ(lines.size(), 2000u * 9);
  // The flag line alone takes 48 bytes with its CR LF, so 2000 items make at least 96,000 bytes.
  EXPECT_GT(block.view().size(), std::size_t{1} << 16);
  EXPECT_EQ(lines[2], "Data=M0");
  EXPECT_EQ(lines[1999 * 9 + 2], "Data=M1999");
  // Clear only sets the size back to 0, so the closing group is written over the old lines in the
  // same storage.
  block.Clear();
  AppendClosing(block, "X");
  EXPECT_EQ(block.view(), "; *** END OF MENU X ***\r\nENDMENU\r\n\r\n");
  // What is dropped from the front leaves the rest, to which more is added.
  block.Drop(6);
  block.Append("END");
  // The six bytes dropped are "; *** ", and END lands right after the last CR LF.
  EXPECT_EQ(block.view(), "END OF MENU X ***\r\nENDMENU\r\n\r\nEND");
  block.Drop(block.view().size());
  EXPECT_EQ(block.view(), "");
}

}  // namespace
}  // namespace zent
