/*
 * Builds boards as compiled menu files on a memory disk, walks them from there and compares the
 * whole text of AccessLines. Lines does the work: LinkItem makes a record of each Link, the
 * records become one file per menu, and the walk reads them back, so reading, search and layout
 * are tested together.
 */
#include "decompiler/access.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/program.h"
#include "tests/support/in_process.h"

namespace zent {
namespace {

using testing::Header;
using testing::MenuFile;

// Filled by position in the cases; flags left out mean that the item asks for none.
struct Link {
  std::uint8_t type;
  std::string target;
  char key;
  std::int16_t sec;
  std::array<std::uint8_t, 4> flags = {0, 0, 0, 0};
};

MenuRecord LinkItem(const Link& link) {
  MenuRecord item = testing::Item(link.type, link.target, "go");
  item.Key = link.key;
  item.Sec = link.sec;
  item.Flags = link.flags;
  return item;
}

struct Menu {
  std::string name;
  std::vector<Link> links;
};

class AccessTest : public ::testing::Test, protected testing::Sandbox {
 protected:
  std::string Lines(const std::vector<Menu>& board) {
    disk.AddDirectory("MENUS");
    for (const Menu& menu : board) {
      std::vector<MenuRecord> records = {Header(menu.name)};
      for (const Link& link : menu.links) records.push_back(LinkItem(link));
      disk.AddFile("MENUS/" + menu.name + ".MNU", MenuFile(records));
    }
    std::string lines;
    EXPECT_EQ(RunInstalled(console, disk,
                           [&](FileSession& files) {
                             DecompileRun run(files);
                             // The run is made directly here, so the menu path is set by hand, to
                             // the directory filled above.
                             run.config.MenuPath = "MENUS\\";
                             lines = AccessLines(WalkMenuTree(run));
                           }),
              0);
    return lines;
  }
};

TEST_F(AccessTest, LowestLevelFlagsAndWayOfEachMenu) {
  // Bit 0 is the first place of a set and bit 7 the last: 0x01 shows as "X-------", 0x04 as
  // "--X-----", 0x80 as "-------X".
  constexpr std::array<std::uint8_t, 4> kA1 = {0x01, 0, 0, 0};
  constexpr std::array<std::uint8_t, 4> kB3C8 = {0, 0x04, 0x80, 0};
  // A way costs the highest level on it. In the first case X needs 50 directly but only 20 by way
  // of Y, the larger of 10 and 20; in the flags case T needs 100, though its own item asks for 20.
  const struct {
    const char* what;
    std::vector<Menu> board;
    std::string lines;
  } cases[] = {
      {"two ways at different levels: the lower one, though the walk met the other first",
       {{"TOP", {{1, "X", 'A', 50}, {1, "Y", 'B', 10}}}, {"X", {}}, {"Y", {{1, "X", 'C', 20}}}},
       "TOP\t\t\t\n"
       "X\t20\t\tTOP B> Y C> X\n"
       "Y\t10\t\tTOP B> Y\n"},
      {"the same level both ways: the shorter way",
       {{"TOP", {{1, "Y", 'B', 10}, {1, "X", 'A', 30}}}, {"X", {}}, {"Y", {{1, "X", 'C', 30}}}},
       "TOP\t\t\t\n"
       "Y\t10\t\tTOP B> Y\n"
       "X\t30\t\tTOP A> X\n"},
      {"a cycle, and a way back to TOP that changes nothing",
       {{"TOP", {{1, "A", 'A', 10}}},
        {"A", {{1, "B", 'B', 30}}},
        {"B", {{1, "A", 'A', 5}, {1, "TOP", 'T', 0}}}},
       "TOP\t\t\t\n"
       "A\t10\t\tTOP A> A\n"
       "B\t30\t\tTOP A> A B> B\n"},
      {"flags on the way, the union of the items'",
       {{"TOP", {{1, "S", 'S', 100, kA1}}}, {"S", {{1, "T", 'T', 20, kB3C8}}}, {"T", {}}},
       "TOP\t\t\t\n"
       "S\t100\tA=X-------\tTOP S> S\n"
       "T\t100\tA=X------- B=--X----- C=-------X\tTOP S> S T> T\n"},
      {"a missing menu, reached as any other",
       {{"TOP", {{1, "GONE", 'G', 15}}}},
       "TOP\t\t\t\n"
       "GONE\t15\t\tTOP G> GONE\n"},
      {"Type 2 leads too, other types do not",
       {{"TOP", {{7, "X", 'D', 0}, {2, "X", 'X', 40}, {2, "Y", 'Y', -5}}}, {"X", {}}, {"Y", {}}},
       "TOP\t\t\t\n"
       "X\t40\t\tTOP X> X\n"
       "Y\t-5\t\tTOP Y> Y\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Lines only adds files, so without a new disk the menus of earlier cases would still be
    // there.
    disk = MemoryDisk();
    EXPECT_EQ(Lines(c.board), c.lines);
  }
}

TEST_F(AccessTest, NamesAndKeysAsTheScreenShowsThem) {
  // Byte 0x82 is é, 0x09 is ○ and 0x01 is ☺ in code page 437. The tab in the name becomes a glyph,
  // so it cannot be taken for a field separator.
  EXPECT_EQ(Lines({{"TOP", {{1, "\x82T\x09", '\x01', 10}}}}),
            "TOP\t\t\t\n"
            "éT○\t10\t\tTOP ☺> éT○\n");
}

}  // namespace
}  // namespace zent
