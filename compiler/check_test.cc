#include "compiler/check.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/program.h"
#include "compiler/driver.h"
#include "tests/support/in_process.h"

namespace zent {
namespace {

using Lines = std::vector<std::string>;

using testing::ConfigRecord;
using testing::DosLines;
using testing::ReportHeading;
using testing::RowTexts;
using testing::Sandbox;

struct Board {
  Lines defaults;
  Lines macros;
  Lines menus;
};

void Install(MemoryDisk& disk, const Board& board) {
  disk.AddFile("CONFIG.BBS", ConfigRecord("MENUS\\"));
  disk.AddDirectory("MENUS");
  disk.AddFile("DEFAULTS.ZNT", DosLines(board.defaults));
  disk.AddFile("MACROS.ZNT", DosLines(board.macros));
  disk.AddFile("MENUS.ZNT", DosLines(board.menus));
}

// Errors in every source file; what the check reads after each shows in
// what it finds later (HALF is defined, TOP leads to SUB).
const Board kBadBoard = {
    {
        "; defaults of the test board",
        "SEC=20",
        "nonsense",
        "A=x------- B=-------- C=-------- D=--------",
        "A=-------- B=-------- C=----x--- D=--------",
        "FG=3",
    },
    {
        "MACRO:ITEM",
        "TYPE=$0",
        "TEXT=$1",
        "DATA=$2",
        "ENDMAC",
        "MACRO:HALF",
        "TYPE=0",
        "MACRO:FLAGGED",
        "A=bad",
        "ENDMAC",
        "MACRO:LOOP",
        "@LOOP:",
        "ENDMAC",
        "MACRO:OPEN",
        "TYPE=0",
    },
    {
        "MENU:TOP",                // 1
        "@ITEM:(1,Sub,SUB)",       // 2
        "@HALF:",                  // 3
        "bad line",                // 4
        "@MISSING:",               // 5
        "ENDMENU",                 // 6
        "MENU:SUB",                // 7
        "TYPE=0",                  // 8
        "@LOOP:",                  // 9
        "ENDMENU",                 // 10: the end of the first chunk
        "ENDMENU",                 // 11
        "MENU:BAD/NAME",           // 12
        "TYPE=0",                  // 13
        "ENDMENU",                 // 14
        "MENU:FLAGS",              // 15
        "@FLAGGED:",               // 16
        "@ITEM:(2,Lost,NOWHERE)",  // 17, and no ENDMENU
    },
};

const Lines kBadBoardOutput = {
    "DEFAULTS.ZNT:3: error: **The following line does not contain a Menu *Ostrin keyword:",
    "    nonsense",
    "DEFAULTS.ZNT:4: error: **Flag Set A is invalid in the following line:",
    "    A=x------- B=-------- C=-------- D=--------",
    "DEFAULTS.ZNT:5: error: Flag Set C is invalid in the following line:",
    "    A=-------- B=-------- C=----x--- D=--------",
    "MACROS.ZNT:8: error: **Attempt to define a macro within a macro.",
    "MACROS.ZNT:15: error: **Macro definition not ended with ENDMAC.",
    "MENUS.ZNT:4: error: **The following line does not contain a Menu *Ostrin keyword:",
    "    bad line",
    "MENUS.ZNT:5: error: **Undefined macron in the following line:",
    "    @MISSING:",
    "MENUS.ZNT:10: error: **Macros call each other too deeply in the following line:",
    "    @LOOP:",
    "MENUS.ZNT:11: error: **Attempt to end a menu without starting one.",
    "MENUS.ZNT:12: error: **Menu name would leave the menu directory in the following line:",
    "    MENU:BAD/NAME",
    "MENUS.ZNT:16: error: **Flag Set A is invalid in the following line:",
    "    A=bad",
    "MENUS.ZNT:15: warning: menu FLAGS is not reached from TOP",
    "MENUS.ZNT:17: warning: item leads to menu NOWHERE, which neither MENUS.ZNT nor the menu "
    "directory holds",
    "11 errors, 2 warnings",
};

TEST(CheckTest, ReportsEveryErrorOfEverySourceFileAndWritesNothing) {
  Sandbox box;
  Install(box.disk, kBadBoard);
  const std::set<std::string> before = box.disk.FilePaths();
  EXPECT_EQ(RunInstalled(RunCheck), kExitSourceError);
  EXPECT_EQ(RowTexts(box.console), kBadBoardOutput);
  EXPECT_EQ(box.disk.FilePaths(), before);
}

// With the menu files in the board directory, a menu whose file would be
// DEFAULTS.ZNT is an error of the check as it is of the compile.
TEST(CheckTest, MenuFileThatWouldBeABoardFileIsAnError) {
  Sandbox box;
  Install(box.disk,
          {{"SEC=5"}, {}, {"MENU:TOP", "TYPE=0", "ENDMENU", "MENU:Defaults.ZNT", "ENDMENU"}});
  box.disk.AddFile("CONFIG.BBS", ConfigRecord(""));
  const std::set<std::string> before = box.disk.FilePaths();
  EXPECT_EQ(RunInstalled(RunCheck), kExitSourceError);
  EXPECT_EQ(RowTexts(box.console),
            (Lines{"MENUS.ZNT:4: error: **Menu name would leave the menu directory in the "
                   "following line:",
                   "    MENU:Defaults.ZNT", "1 error, 0 warnings"}));
  EXPECT_EQ(box.disk.FilePaths(), before);
}

TEST(CheckTest, AGoodBoardHasNoProblemsAndStillGetsNoFiles) {
  Sandbox box;
  Install(box.disk, {{"SEC=5"},
                     {"MACRO:GO", "TYPE=1", "DATA=$0", "ENDMAC"},
                     {"MENU:TOP", "@GO:(SUB)", "ENDMENU", "MENU:SUB", "TYPE=0", "ENDMENU"}});
  const std::set<std::string> before = box.disk.FilePaths();
  EXPECT_EQ(RunInstalled(RunCheck), 0);
  EXPECT_EQ(RowTexts(box.console), Lines{"no problems"});
  EXPECT_EQ(box.disk.FilePaths(), before);
}

TEST(CheckTest, WarnsAboutTheTree) {
  struct Case {
    const char* what;
    Lines menus;
    Lines output;
  } const cases[] = {
      {"no TOP, missing target, empty menu, menu defined twice",
       {
           "MENU:MAIN",    // 1
           "TYPE=1",       // 2
           "DATA=ONDISK",  // 3: only its menu file exists
           "TYPE=2",       // 4
           "DATA=gone",    // 5
           "TYPE=1",       // 6
           "DATA=LATER",   // 7: defined further down
           "ENDMENU",      // 8
           "MENU:EMPTY",   // 9
           "ENDMENU",      // 10
           "MENU:LATER",   // 11
           "TYPE=0",       // 12
           "ENDMENU",      // 13
           "MENU: later",  // 14
           "TYPE=1",       // 15
           "DATA=EMPTY",   // 16
           "ENDMENU",      // 17
       },
       {
           "MENUS.ZNT:1: warning: no menu TOP is defined, and callers start at TOP",
           "MENUS.ZNT:4: warning: item leads to menu GONE, which neither MENUS.ZNT nor the menu "
           "directory holds",
           "MENUS.ZNT:9: warning: menu EMPTY has no items",
           "MENUS.ZNT:14: warning: menu LATER is defined again and replaces the one of line 11",
           "0 errors, 4 warnings",
       }},
      {"menus that TOP does not reach, through a cycle and the replacing definition",
       {
           "MENU:TOP",     // 1
           "TYPE=1",       // 2
           "DATA=LOOP",    // 3
           "ENDMENU",      // 4
           "MENU:LOOP",    // 5
           "TYPE=2",       // 6
           "DATA=TOP",     // 7
           "ENDMENU",      // 8
           "MENU:ISLAND",  // 9: leads only to itself
           "TYPE=1",       // 10
           "DATA=ISLAND",  // 11
           "ENDMENU",      // 12
           "MENU:TOP",     // 13: replaces the first TOP, which led to LOOP
           "TYPE=0",       // 14
           "ENDMENU",      // 15
       },
       {
           "MENUS.ZNT:5: warning: menu LOOP is not reached from TOP",
           "MENUS.ZNT:9: warning: menu ISLAND is not reached from TOP",
           "MENUS.ZNT:13: warning: menu TOP is defined again and replaces the one of line 1",
           "0 errors, 3 warnings",
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    Install(box.disk, {{}, {}, c.menus});
    box.disk.AddFile("MENUS/ONDISK.MNU", "");
    EXPECT_EQ(RunInstalled(RunCheck), 0);
    EXPECT_EQ(RowTexts(box.console), c.output);
  }
}

TEST(CheckTest, GoesOnAfterAMenuWithinAMenuAndAMenuOfTooManyItems) {
  // The MENU: line without the ENDMENU before it still starts SUB, which TOP
  // leads to; the menu of 100 items is passed over to its ENDMENU.
  Lines menus = {"MENU:TOP", "TYPE=1", "DATA=SUB", "MENU:SUB", "TYPE=0", "ENDMENU", "MENU:BIG"};
  for (int i = 0; i < 100; ++i) menus.push_back("TYPE=1");
  menus.insert(menus.end(), {"DATA=NOWHERE", "ENDMENU", "MENU:AFTER", "ENDMENU"});
  Sandbox box;
  Install(box.disk, {{}, {}, menus});
  EXPECT_EQ(RunInstalled(RunCheck), kExitSourceError);
  EXPECT_EQ(RowTexts(box.console),
            (Lines{
                "MENUS.ZNT:4: error: **Attempt to define a menu within a menu.",
                "MENUS.ZNT:107: error: **More than 99 items in one menu at the following line:",
                "    TYPE=1",
                "MENUS.ZNT:110: warning: menu AFTER has no items",
                "MENUS.ZNT:110: warning: menu AFTER is not reached from TOP",
                "2 errors, 2 warnings",
            }));
}

TEST(CheckTest, ReportsEveryBadCallOfAChunkAndBuildsItsGoodLines) {
  Sandbox box;
  Install(box.disk, {{},
                     {"MACRO:A", "TYPE=1", "ENDMAC", "MACRO:B", "@NOPE:", "ENDMAC"},
                     {"MENU:TOP", "@A:(x", "TYPE=0", "@B:", "ENDMENU"}});
  EXPECT_EQ(RunInstalled(RunCheck), kExitSourceError);
  // Both under the number of the chunk's last line, as a compile names them;
  // TOP keeps its one good item, so it is not reported empty.
  EXPECT_EQ(RowTexts(box.console), (Lines{
                                       "MENUS.ZNT:5: error: **Error in call to macro in following "
                                       "line:",
                                       "    @A:(x",
                                       "MENUS.ZNT:5: error: **Undefined macron in the following "
                                       "line:",
                                       "    @NOPE:",
                                       "2 errors, 0 warnings",
                                   }));
}

// The first report of a compile, read off its screen.
CheckFinding FirstReportOfCompile(const Board& board) {
  Sandbox box;
  Install(box.disk, board);
  EXPECT_EQ(RunInstalled(RunCompiler), kExitSourceError);
  const Lines rows = RowTexts(box.console);
  CheckFinding report;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (std::string_view file : {"DEFAULTS.ZNT", "MACROS.ZNT", "MENUS.ZNT"}) {
      for (int line = 1; line < 200 && report.file.empty(); ++line) {
        // A report of the build follows the progress text on its row.
        if (rows[row].ends_with(ReportHeading(line, file))) {
          report.file = file;
          report.line = line;
        }
      }
    }
    if (report.file.empty()) continue;
    int r = static_cast<int>(row) + 2;
    for (; box.console.CellAt(1, r).color == kLightRed; ++r) {
      const std::string text = box.console.RowText(r);
      const std::size_t first = text.find_first_not_of(' ');
      report.message += (report.message.empty() ? "" : " ") + text.substr(first);
    }
    if (box.console.CellAt(1, r).color == kRed) report.shown = box.console.RowText(r);
    break;
  }
  return report;
}

TEST(CheckTest, NamesTheFirstErrorThatACompileReports) {
  Lines filler(7, "; filler");
  Lines too_many = {"MENU:TOP"};
  for (int i = 0; i < 100; ++i) too_many.push_back("TYPE=0");
  too_many.push_back("ENDMENU");
  Lines deep_then_bad = {"MENU:TOP", "TYPE=0", "@LOOP:"};
  deep_then_bad.insert(deep_then_bad.end(), filler.begin(), filler.end());
  deep_then_bad.insert(deep_then_bad.end(), {"ENDMENU", "bad line"});
  // A bad flag set that a macro makes in line 2 is found by the build, after
  // the expansion has met the undefined macro of line 11.
  Lines build_after_expansion = {"MENU:TOP", "@FLAGGED:", "ENDMENU"};
  build_after_expansion.insert(build_after_expansion.end(), filler.begin(), filler.end());
  build_after_expansion.push_back("@MISSING:");
  const Lines macros = {"MACRO:LOOP", "@LOOP:", "ENDMAC", "MACRO:FLAGGED", "A=bad", "ENDMAC"};
  const Board boards[] = {
      kBadBoard,
      {{}, {"MACRO:A", "MACRO:B", "ENDMAC"}, {"bad line"}},
      {{}, macros, deep_then_bad},
      {{}, macros, build_after_expansion},
      {{}, {}, too_many},
      {{}, {}, {"MENU:TOP", "MENU:SUB", "ENDMENU", "ENDMENU"}},
  };
  const std::pair<std::string, int> first_errors[] = {
      {"DEFAULTS.ZNT", 3}, {"MACROS.ZNT", 2},  {"MENUS.ZNT", 10},
      {"MENUS.ZNT", 11},   {"MENUS.ZNT", 101}, {"MENUS.ZNT", 2},
  };
  for (std::size_t i = 0; i < std::size(boards); ++i) {
    SCOPED_TRACE("board " + std::to_string(i));
    const CheckFinding compiled = FirstReportOfCompile(boards[i]);
    std::vector<CheckFinding> found;
    {
      Sandbox box;
      Install(box.disk, boards[i]);
      RunInstalled([&](FileSession& files) {
        CheckBoard(files, [&](const CheckFinding& f) { found.push_back(f); });
      });
    }
    ASSERT_FALSE(found.empty());
    EXPECT_TRUE(found[0].is_error);
    EXPECT_EQ(std::make_pair(found[0].file, static_cast<int>(found[0].line)), first_errors[i]);
    EXPECT_EQ(found[0].file, compiled.file);
    EXPECT_EQ(found[0].line, compiled.line);
    EXPECT_EQ(found[0].message, compiled.message);
    EXPECT_EQ(found[0].shown, compiled.shown);
  }
}

TEST(CheckTest, ColoursOnlyTheWordsErrorAndWarning) {
  Sandbox box;
  ShowFinding({true, "MENUS.ZNT", 4, "message", "shown"});
  ShowFinding({false, "MENUS.ZNT", 12, "note", std::nullopt});
  const struct {
    int column;
    int row;
    int color;
  } cells[] = {
      {1, 1, kLightGrey},  {13, 1, kLightGrey}, {14, 1, kLightRed},  {18, 1, kLightRed},
      {19, 1, kLightGrey}, {5, 2, kLightGrey},  {14, 3, kLightGrey}, {15, 3, kYellow},
      {21, 3, kYellow},    {22, 3, kLightGrey},
  };
  ASSERT_EQ(RowTexts(box.console),
            (Lines{"MENUS.ZNT:4: error: message", "    shown", "MENUS.ZNT:12: warning: note"}));
  for (const auto& cell : cells) {
    EXPECT_EQ(box.console.CellAt(cell.column, cell.row).color, cell.color)
        << "column " << cell.column << " row " << cell.row;
  }
}

TEST(CheckTest, SummaryCountsWithSingularForms) {
  const struct {
    int errors;
    int warnings;
    const char* text;
  } cases[] = {
      {0, 0, "no problems"},          {1, 1, "1 error, 1 warning"},  {2, 0, "2 errors, 0 warnings"},
      {0, 3, "0 errors, 3 warnings"}, {1, 2, "1 error, 2 warnings"},
  };
  for (const auto& c : cases) EXPECT_EQ(FindingSummary(c.errors, c.warnings), c.text);
}

TEST(CheckTest, ASourceThatCannotBeReadIsARunTimeFailure) {
  Sandbox box;
  Install(box.disk, {{"nonsense"}, {}, {}});
  box.disk.Remove("MACROS.ZNT");
  EXPECT_EQ(RunInstalled(RunCheck), 2);
  const Lines rows = RowTexts(box.console);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0],
            "DEFAULTS.ZNT:1: error: **The following line does not contain a Menu "
            "*Ostrin keyword:");
  EXPECT_TRUE(rows[2].starts_with("Runtime error 002 at ")) << rows[2];
}

}  // namespace
}  // namespace zent
