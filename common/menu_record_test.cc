/*
 * Checks the fixed 167-byte layout of a menu record, offset by offset and by decoding what was
 * encoded, then how the menu directory is read from CONFIG.BBS and joined to a file name. The
 * config cases go through RunInstalled on a memory disk, so a read that fails shows as an exit
 * code.
 */
#include "common/menu_record.h"

#include <gtest/gtest.h>

#include "common/program.h"
#include "tests/support/in_process.h"
#include "tests/support/memory_disk.h"

namespace zent {
namespace {

using testing::DecodeMenuRecord;

TEST(MenuRecordTest, EncodesEveryFieldAtItsOffset) {
  MenuRecord r;
  r.Type = 0xFE;
  // 40000 is too large for a signed 16-bit field, so it is given as -25536, which has the same
  // bits.
  r.Sec = static_cast<std::int16_t>(40000 - 65536);
  r.Flags = {1, 2, 4, 128};
  r.Text = "Main";
  r.Key = 'G';
  r.Data = "SUB";
  r.Fg = 3;
  r.Bg = 255;
  std::string b = EncodeMenuRecord(r);
  ASSERT_EQ(b.size(), 167u);
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
  EXPECT_EQ(at(0), 0xFE);
  EXPECT_EQ(at(1), 0x40);  // 40000 = 0x9C40, low byte first
  EXPECT_EQ(at(2), 0x9C);
  EXPECT_EQ(at(3), 1);
  EXPECT_EQ(at(4), 2);
  EXPECT_EQ(at(5), 4);
  EXPECT_EQ(at(6), 128);
  EXPECT_EQ(at(7), 4);
  EXPECT_EQ(b.substr(8, 4), "Main");
  // Text has room for 75 bytes: 4 used and 71 zeros fill offsets 8 to 82, which keeps Key at 83.
  EXPECT_EQ(b.substr(12, 71), std::string(71, '\0'));
  EXPECT_EQ(at(83), 'G');
  EXPECT_EQ(at(84), 3);
  EXPECT_EQ(b.substr(85, 3), "SUB");
  EXPECT_EQ(b.substr(88, 77), std::string(77, '\0'));
  EXPECT_EQ(at(165), 3);
  EXPECT_EQ(at(166), 255);
  EXPECT_EQ(DecodeMenuRecord(b), r);
}

TEST(MenuRecordTest, RoundTripsFullFieldsAndIgnoresBytesBeyondTheLength) {
  MenuRecord r;
  r.Text = std::string(75, '\xB3');
  r.Data = std::string(80, '@');
  r.Key = '\0';
  EXPECT_EQ(DecodeMenuRecord(EncodeMenuRecord(r)), r);

  std::string b = EncodeMenuRecord(MenuRecord{});
  b[7] = 2;
  b[8] = 'h';
  b[9] = 'i';
  b[10] = 'x';                     // beyond the length: not part of Text
  b[84] = static_cast<char>(200);  // a length past the capacity is taken as 80
  MenuRecord d = DecodeMenuRecord(b);
  EXPECT_EQ(d.Text, "hi");
  EXPECT_EQ(d.Data.size(), 80u);
}

TEST(BbsConfigTest, ReadsMenuPathFromTheFirstRecord) {
  struct Case {
    const char* name;
    std::size_t size;
    int exit_code;
  } const cases[] = {
      {"exact", 9711, 0}, {"longer", 20000, 0}, {"short", 9710, 100}, {"empty", 0, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string record(c.size, '\0');
    // The empty case has no byte 355 to set. The short case does get the path, so it fails only
    // for its one missing byte.
    if (c.size > 360) {
      record[355] = 4;
      record.replace(356, 4, "M:\\X");
    }
    Console console;
    MemoryDisk disk;
    disk.AddFile("CONFIG.BBS", record);
    BbsConfig config;
    EXPECT_EQ(
        RunInstalled(console, disk, [&](FileSession& files) { config = ReadBbsConfig(files); }),
        c.exit_code);
    if (c.exit_code == 0) {
      EXPECT_EQ(config.MenuPath, "M:\\X");
    }
  }
}

TEST(BbsConfigTest, MenuFilePathJoinsWithNothingBetween) {
  // The directory has to bring its own trailing backslash; without one the two names run together.
  EXPECT_EQ(MenuFilePath("MENUS\\", "TOP.MNU"), "MENUS\\TOP.MNU");
  EXPECT_EQ(MenuFilePath("", "TOP.MNU"), "TOP.MNU");
  EXPECT_EQ(MenuFilePath("menus", "TOP.MNU"), "menusTOP.MNU");
}

}  // namespace
}  // namespace zent
