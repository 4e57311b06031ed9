#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program.h"
#include "compiler/check.h"
#include "tests/support/in_process.h"
#include "tests/support/menu_tree.h"

namespace zent {
namespace {

using Lines = std::vector<std::string>;

using testing::ConfigRecord;
using testing::DosLines;
using testing::Random;
using testing::Sandbox;

// All that a check found and saw, one line each.
Lines Seen(const BoardCheck& check) {
  Lines seen;
  for (const CheckFinding& finding : check.findings) {
    seen.push_back(finding.file + ":" + std::to_string(finding.line) + ":" +
                   std::to_string(finding.column) + ": " + std::string(KindName(finding.kind)) +
                   ": " + finding.message);
  }
  for (const MenuSeen& menu : check.menus) {
    std::string line = menu.file_name + " at " + std::to_string(menu.line) + ", " +
                       std::to_string(menu.items) + " items, \"" + menu.text + "\"";
    for (const MenuLink& link : menu.links) {
      line += " -> " + link.target + "@" + std::to_string(link.line);
    }
    seen.push_back(line);
  }
  return seen;
}

BoardCheck Check(const Lines& macros, const Lines& menus, CheckMemo* memo,
                 const Lines& defaults = {"SEC=5"}) {
  Sandbox box;
  box.disk.AddFile("CONFIG.BBS", ConfigRecord("MENUS\\"));
  box.disk.AddDirectory("MENUS");
  box.disk.AddFile("DEFAULTS.ZNT", DosLines(defaults));
  box.disk.AddFile("MACROS.ZNT", DosLines(macros));
  box.disk.AddFile("MENUS.ZNT", DosLines(menus));
  BoardCheck check;
  EXPECT_EQ(RunInstalled([&](FileSession& files) { check = CheckBoard(files, false, memo); }), 0);
  return check;
}

// Macros whose expansions depend on the arguments that earlier calls left
// (a call without "(" takes them), that call one another, and that fail.
Lines RandomMacros(Random& random) {
  return {
      "MACRO:ITEM",
      "TYPE=$0",
      random.Chance(30) ? "TEXT=[$1]" : "TEXT=$1",
      "DATA=$2",
      "ENDMAC",
      "MACRO:TWO",
      "@ITEM:($1,$0,SUB)",
      random.Chance(30) ? "KEY=Q" : "KEY=T",
      "ENDMAC",
      "MACRO:LOOP",
      "@LOOP:",
      "ENDMAC",
      "MACRO:BAD",
      "@MISSING:",
      "ENDMAC",
      "MACRO:FLAGGED",
      "TYPE=0",
      random.Chance(50) ? "A=bad" : "A=X-------",
      "ENDMAC",
      "MACRO:DEEP",
      "@TWO:(1,Deep)",
      "ENDMAC",
  };
}

std::string RandomMenuLine(Random& random) {
  static const char* const kLines[] = {
      "MENU:TOP",
      "MENU:SUB",
      "ENDMENU",
      "@ITEM:(1,Sub,SUB)",
      "@ITEM:",
      "@TWO:",
      "@TWO:(2,Top,TOP)",
      "@TWO:(x,y",
      "@ITEM:(2,Back $0,TOP)",
      "TYPE=0",
      "TEXT=plain",
      "DATA=SUB",
      "@NONE:",
      "@BAD:",
      "@LOOP:",
      "oops",
      "; note",
      "",
      "@FLAGGED:",
      "@DEEP:",
      "TEXT=me@@home (x)",
      "TEXT=a@@@@b",
  };
  return kLines[random.Below(std::size(kLines))];
}

TEST(CheckMemoTest, ACheckWithTheMemoOfTheCheckBeforeFindsWhatAFreshOneFinds) {
  std::size_t taken = 0;
  std::size_t menus_taken = 0;
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    Random random{seed};
    SCOPED_TRACE("seed " + std::to_string(seed));
    Lines macros = RandomMacros(random);
    Lines menus = {"MENU:TOP"};
    for (std::uint32_t k = random.Below(60); k > 0; --k) menus.push_back(RandomMenuLine(random));
    CheckMemo memo;
    Check(macros, menus, &memo);
    // Edits as an editor makes them, one check after each.
    for (int edit = 0; edit < 5; ++edit) {
      const std::uint32_t roll = random.Below(10);
      const std::size_t at = random.Below(static_cast<std::uint32_t>(menus.size()) + 1);
      if (roll < 2) {
        macros = RandomMacros(random);
      } else if (roll < 5 || at == menus.size()) {
        menus.insert(menus.begin() + static_cast<std::ptrdiff_t>(at), RandomMenuLine(random));
      } else if (roll < 8) {
        menus[at] = RandomMenuLine(random);
      } else {
        menus.erase(menus.begin() + static_cast<std::ptrdiff_t>(at));
      }
      const Lines with_memo = Seen(Check(macros, menus, &memo));
      taken += memo.expansions.taken();
      menus_taken += memo.menus.taken();
      ASSERT_EQ(with_memo, Seen(Check(macros, menus, nullptr))) << "after edit " << edit;
    }
  }
  // Chunks were put together and menus taken, not only worked out.
  EXPECT_GT(taken, 300u);
  EXPECT_GT(menus_taken, 100u);
}

TEST(CheckMemoTest, ErrorsAreFoundAgainAndChangedMacrosExpandAnew) {
  const Lines macros = {"MACRO:ITEM", "TYPE=1", "TEXT=$0", "DATA=SUB", "ENDMAC"};
  // Ten lines to a chunk: two chunks, each with calls.
  const Lines menus = {
      "MENU:TOP", "@ITEM:(One)",   "@ITEM:(Two)", "",         "",       "",       "", "", "",
      "",         "@ITEM:(Three)", "ENDMENU",     "MENU:SUB", "TYPE=0", "ENDMENU"};
  CheckMemo memo;
  const Lines first = Seen(Check(macros, menus, &memo));
  // The two menus, and no finding.
  ASSERT_EQ(first.size(), 2u) << first.front();
  // A call of a macro that does not exist, made by a body, fails each call.
  const Lines failing = {"MACRO:ITEM", "TYPE=1", "TEXT=$0", "DATA=SUB", "@NONE:", "ENDMAC"};
  const Lines fresh = Seen(Check(failing, menus, nullptr));
  ASSERT_GT(fresh.size(), 2u);
  EXPECT_EQ(Seen(Check(failing, menus, &memo)), fresh);
  EXPECT_EQ(memo.expansions.taken(), 0u);
  // The same text again: every chunk that failed fails again.
  EXPECT_EQ(Seen(Check(failing, menus, &memo)), fresh);
  EXPECT_EQ(memo.expansions.taken(), 0u);
  // Back to the first macros: the chunks are put together from what they
  // give, not from what was kept for the failing ones.
  EXPECT_EQ(Seen(Check(macros, menus, &memo)), first);
  EXPECT_EQ(memo.expansions.taken(), 2u);
  // A line added at the top moves every line into another chunk: they are
  // still put together.
  Lines moved = menus;
  moved.insert(moved.begin(), "; a new first line");
  const Lines fresh_moved = Seen(Check(macros, moved, nullptr));
  EXPECT_EQ(Seen(Check(macros, moved, &memo)), fresh_moved);
  EXPECT_EQ(memo.expansions.taken(), 2u);
}

TEST(CheckMemoTest, TheArgumentsLeftAfterAChunkAreThoseOfItsPassesLastCall) {
  const Lines macros = {"MACRO:T", "TEXT=$0", "ENDMAC", "MACRO:W", "@T:($1)", "ENDMAC"};
  // The second chunk's call without "(" shows the arguments the first left.
  const Lines second = {"MENU:SUB", "@T:", "TYPE=0", "ENDMENU"};
  const struct {
    const char* what;
    Lines first;
    const char* left;
  } cases[] = {
      {"of two calls in the same pass, the later", {"@T:(a)", "@T:(c)"}, "c"},
      {"a call of a later pass after one further down", {"@W:(x,b)", "@T:(c)"}, "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Lines menus = {"MENU:TOP", "TYPE=1", "DATA=SUB"};
    menus.insert(menus.end(), c.first.begin(), c.first.end());
    menus.push_back("ENDMENU");
    menus.resize(10);
    menus.insert(menus.end(), second.begin(), second.end());
    CheckMemo memo;
    for (int run = 0; run < 2; ++run) {
      const BoardCheck check = Check(macros, menus, &memo);
      EXPECT_EQ(memo.expansions.taken(), 1u);
      ASSERT_EQ(check.menus.size(), 2u);
      EXPECT_EQ(check.menus[1].text, c.left);
    }
  }
}

TEST(CheckMemoTest, AMenuThatMovedIsTakenAtItsNewPlaceAndNewDefaultsBuildAnew) {
  const Lines macros = {"MACRO:ITEM", "TYPE=$0", "DATA=$1", "ENDMAC"};
  const Lines menus = {"MENU:TOP", "@ITEM:(1,SUB)", "DATA=OTHER", "", "@ITEM:(2,TOP)", "ENDMENU",
                       "MENU:SUB", "TYPE=0", "ENDMENU",
                       // The same lines as SUB's would be built once for both.
                       "MENU:OTHER", "TYPE=0", "TEXT=x", "ENDMENU"};
  CheckMemo memo;
  Check(macros, menus, &memo, {"TEXT=Plain"});
  Lines moved = menus;
  moved.insert(moved.begin(), {"; two lines", "; more"});
  const BoardCheck check = Check(macros, moved, &memo, {"TEXT=Plain"});
  EXPECT_EQ(memo.menus.taken(), 3u);
  EXPECT_EQ(Seen(check), Seen(Check(macros, moved, nullptr, {"TEXT=Plain"})));
  // The links are named at their lines in the moved text: the second item's
  // Data line, the third item's call.
  ASSERT_EQ(check.menus.size(), 3u);
  EXPECT_EQ(check.menus[0].line, 3);
  ASSERT_EQ(check.menus[0].links.size(), 2u);
  EXPECT_EQ(check.menus[0].links[0].line, 5);
  EXPECT_EQ(check.menus[0].links[1].line, 7);
  EXPECT_EQ(check.menus[0].text, "Plain");
  // Other defaults give other menus.
  const BoardCheck other = Check(macros, moved, &memo, {"TEXT=Other"});
  EXPECT_EQ(memo.menus.taken(), 0u);
  ASSERT_EQ(other.menus.size(), 3u);
  EXPECT_EQ(other.menus[0].text, "Other");
}

}  // namespace
}  // namespace zent
