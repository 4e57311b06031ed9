/*
 * Runs the board check over small boards on an in-memory disk and compares the findings with exact
 * expectations. Each test fills a Sandbox through Install, may then replace or remove single
 * files, and starts the check inside RunInstalled. Tests of the report call RunCheck and compare
 * the console rows and the exit status; tests of single fields call CheckBoard and read the
 * BoardCheck it returns. Where it matters that the check writes nothing, the disk's file paths are
 * taken before the run and compared after it.
 */
#include "compiler/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/program.h"
#include "compiler/driver.h"
#include "compiler/report_error.h"
#include "tests/support/in_process.h"

namespace zent {
namespace {

using Lines = std::vector<std::string>;

using testing::ConfigRecord;
using testing::DosLines;
using testing::ReportHeading;
using testing::RowTexts;
using testing::Sandbox;
using testing::ShownOnHost;

// The lines of the three source files, without line ends; DosLines turns each list into file text.
// Tests fill it by position, so the order defaults, macros, menus must stay. An empty list still
// gives a file that exists, which is not the same to the check as a file that cannot be read.
struct Board {
  Lines defaults;
  Lines macros;
  Lines menus;
};

// Puts a complete board on the disk, so that a test only states what differs. A test that needs
// another CONFIG.BBS or raw bytes in a source adds that file again after this call, and the later
// text is the one the check reads.
void Install(MemoryDisk& disk, const Board& board, bool menu_directory = true) {
  disk.AddFile("CONFIG.BBS", ConfigRecord("MENUS\\"));
  if (menu_directory) disk.AddDirectory("MENUS");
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
    "DEFAULTS.ZNT:3:1: error: line holds no keyword of DEFAULTS.ZNT [no-keyword]",
    "    nonsense",
    "DEFAULTS.ZNT:4:3: error: flag set A 'x-------' is not eight characters of '-' and 'X' "
    "[bad-flag-set]",
    "    A=x------- B=-------- C=-------- D=--------",
    "DEFAULTS.ZNT:5:25: error: flag set C '----x---' is not eight characters of '-' and 'X' "
    "[bad-flag-set]",
    "    A=-------- B=-------- C=----x--- D=--------",
    "MACROS.ZNT:8:1: error: MACRO: line inside macro 'HALF' (begun at line 6), which has no "
    "ENDMAC before it "
    "[macro-in-macro]",
    "MACROS.ZNT:15:1: error: macro 'OPEN' begun at line 14 is not ended with ENDMAC "
    "[macro-not-ended]",
    "MENUS.ZNT:4:1: error: line holds no keyword of MENUS.ZNT [no-keyword]",
    "    bad line",
    "MENUS.ZNT:5:1: error: undefined macro 'MISSING' [undefined-macro]",
    "    @MISSING:",
    // Under the line of the call, not the chunk's last line the compile names.
    "MENUS.ZNT:9:1: error: calls of macro 'LOOP' nest more than 100 deep [macro-recursion]",
    "    @LOOP:",
    "MENUS.ZNT:11:1: error: ENDMENU without a MENU: line before it [end-without-menu]",
    "MENUS.ZNT:12:6: error: menu name BAD/NAME would leave the menu directory [bad-menu-name]",
    "    MENU:BAD/NAME",
    // A=bad comes from the body of the call in line 16: the column is the call's.
    "MENUS.ZNT:16:1: error: flag set A 'bad' is not eight characters of '-' and 'X' "
    "[bad-flag-set]",
    "    A=bad",
    "MENUS.ZNT:15:1: warning: menu FLAGS is not ended with ENDMENU: the compile writes it with "
    "the items it has [menu-not-ended]",
    "MENUS.ZNT:15:1: warning: menu FLAGS is not reached from TOP [unreachable-menu]",
    "MENUS.ZNT:17:1: warning: item leads to menu NOWHERE, which neither MENUS.ZNT nor the menu "
    "directory holds [missing-menu]",
    "11 errors, 3 warnings",
};

TEST(CheckTest, ReportsEveryErrorOfEverySourceFileAndWritesNothing) {
  Sandbox box;
  Install(box.disk, kBadBoard);
  // Taken after Install and before the run, so that the comparison at the end shows files the
  // check added or removed. It compares paths, not contents.
  const std::set<std::string> before = box.disk.FilePaths();
  EXPECT_EQ(RunInstalled(box.console, box.disk, [](FileSession& files) { RunCheck(files, false); }),
            kExitSourceError);
  EXPECT_EQ(RowTexts(box.console), kBadBoardOutput);
  EXPECT_EQ(box.disk.FilePaths(), before);
}

// With the menu files in the board directory, a menu whose file would be
// DEFAULTS.ZNT is an error of the check as it is of the compile.
TEST(CheckTest, MenuFileThatWouldBeABoardFileIsAnError) {
  Sandbox box;
  Install(box.disk,
          {{"SEC=5"}, {}, {"MENU:TOP", "TYPE=0", "ENDMENU", "MENU:Defaults.ZNT", "ENDMENU"}});
  // This has to follow Install, whose own CONFIG.BBS would send the menu files to MENUS, where the
  // name DEFAULTS.ZNT would hit no board file.
  box.disk.AddFile("CONFIG.BBS", ConfigRecord(""));
  const std::set<std::string> before = box.disk.FilePaths();
  EXPECT_EQ(RunInstalled(box.console, box.disk, [](FileSession& files) { RunCheck(files, false); }),
            kExitSourceError);
  // The message gives the name in upper case, as the file would be called, while the line under it
  // is shown as it was typed. Column 6 is the first character after "MENU:". The menu has no items
  // either, but a menu refused for its name gets no further warning.
  EXPECT_EQ(RowTexts(box.console),
            (Lines{"MENUS.ZNT:4:6: error: menu name DEFAULTS.ZNT would be written over the "
                   "board's own file DEFAULTS.ZNT [bad-menu-name]",
                   "    MENU:Defaults.ZNT", "1 error, 0 warnings"}));
  EXPECT_EQ(box.disk.FilePaths(), before);
}

// SUB is reached only through the DATA= line that the call of GO makes. A check that did not
// expand calls before following links would report SUB as unreachable here.
TEST(CheckTest, AGoodBoardHasNoProblemsAndStillGetsNoFiles) {
  Sandbox box;
  Install(box.disk, {{"SEC=5"},
                     {"MACRO:GO", "TYPE=1", "DATA=$0", "ENDMAC"},
                     {"MENU:TOP", "@GO:(SUB)", "ENDMENU", "MENU:SUB", "TYPE=0", "ENDMENU"}});
  const std::set<std::string> before = box.disk.FilePaths();
  EXPECT_EQ(RunInstalled(box.console, box.disk, [](FileSession& files) { RunCheck(files, false); }),
            0);
  EXPECT_EQ(RowTexts(box.console), Lines{"no problems"});
  EXPECT_EQ(box.disk.FilePaths(), before);
}

// The first finding of the check of one small board for each kind of error:
// its line, column and kind.
TEST(CheckTest, EachKindOfErrorWithItsLineAndColumn) {
  // One call of HUGE gives 3000 calls of SEVEN, and these give 3000 * 7 = 21000 lines. The calls
  // nest only two deep, so it is the size of the expansion that is refused and not its depth.
  Lines huge_macros = {"MACRO:HUGE"};
  for (int i = 0; i < 3000; ++i) huge_macros.push_back("@SEVEN:");
  huge_macros.insert(huge_macros.end(), {"ENDMAC", "MACRO:SEVEN"});
  for (int i = 0; i < 7; ++i) huge_macros.push_back("TYPE=0");
  huge_macros.push_back("ENDMAC");
  Lines hundred = {"MENU:TOP"};
  for (int i = 0; i < 100; ++i) hundred.push_back("TYPE=0");
  // The column is where the faulty part starts. Leading blanks count, so "  @HDRX:" gives 3. In
  // the last case "A=-------- " takes 11 columns and "B=" two more, so the bad set of B starts at
  // 14. A flag set that is missing altogether has no place of its own and gives column 1. A macro
  // without ENDMAC is reported at the last line of the file, here 2, not where it began.
  const struct Case {
    Board board;
    const char* file;
    int line;
    int column;
    ProblemKind kind;
  } cases[] = {
      {{{"SEC=1", "oops"}, {}, {}}, "DEFAULTS.ZNT", 2, 1, ProblemKind::kNoKeyword},
      {{{"A=-------- B=-------- C=--------"}, {}, {}},
       "DEFAULTS.ZNT",
       1,
       1,
       ProblemKind::kBadFlagSet},
      {{{}, {"MACRO:A", "MACRO:B", "ENDMAC"}, {}}, "MACROS.ZNT", 2, 1, ProblemKind::kMacroInMacro},
      {{{}, {"MACRO:A", "TYPE=0"}, {}}, "MACROS.ZNT", 2, 1, ProblemKind::kMacroNotEnded},
      {{{}, {}, {"MENU:A", "MENU:B"}}, "MENUS.ZNT", 2, 1, ProblemKind::kMenuInMenu},
      {{{}, {}, {"ENDMENU"}}, "MENUS.ZNT", 1, 1, ProblemKind::kEndWithoutMenu},
      {{{}, {}, {"MENU:TOP", "TEXT=x", "  @HDRX:"}},
       "MENUS.ZNT",
       3,
       3,
       ProblemKind::kUndefinedMacro},
      {{{}, {"MACRO:GO", "TYPE=1", "ENDMAC"}, {"MENU:TOP", "TEXT=x", " @GO:(a,b"}},
       "MENUS.ZNT",
       3,
       2,
       ProblemKind::kBadMacroCall},
      {{{}, {"MACRO:LOOP", "@LOOP:", "ENDMAC"}, {"MENU:TOP", "TEXT=x", "  @LOOP:", "TYPE=0"}},
       "MENUS.ZNT",
       3,
       3,
       ProblemKind::kMacroRecursion},
      {{{}, huge_macros, {"MENU:TOP", "@HUGE:"}},
       "MENUS.ZNT",
       2,
       1,
       ProblemKind::kExpansionTooLarge},
      {{{}, {}, {"MENU:A\\B"}}, "MENUS.ZNT", 1, 6, ProblemKind::kBadMenuName},
      {{{}, {}, hundred}, "MENUS.ZNT", 101, 1, ProblemKind::kTooManyItems},
      {{{}, {}, {"MENU:TOP", "TYPE=0", "A=-------- B=--x----- C=-------- D=--------"}},
       "MENUS.ZNT",
       3,
       14,
       ProblemKind::kBadFlagSet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(KindName(c.kind)) + " in " + c.file);
    Sandbox box;
    Install(box.disk, c.board);
    BoardCheck check;
    // The status is 0 although the board has errors, because the lambda only keeps what CheckBoard
    // returns. The exit status for errors is seen in the tests that call RunCheck.
    EXPECT_EQ(RunInstalled(box.console, box.disk,
                           [&](FileSession& files) { check = CheckBoard(files, false); }),
              0);
    // At least one, not exactly one: several of these boards also leave a menu without ENDMENU,
    // which is a finding of its own. Only the first finding is compared, and the assertion ends
    // the test before front() is called on an empty list.
    ASSERT_GE(check.errors, 1);
    const CheckFinding& first = check.findings.front();
    EXPECT_EQ(first.file, c.file);
    EXPECT_EQ(first.line, c.line);
    EXPECT_EQ(first.column, c.column);
    EXPECT_EQ(first.kind, c.kind);
  }
}

// The bytes E2 82 AC are valid UTF-8 for U+20AC, so that case fails only at the step to code page
// 437. C3 begins a sequence of two bytes, but a carriage return follows it, so that case fails at
// the decoding. Columns count what stands before the fault: "TEXT=" gives 6 and "TEXT=ab" gives 8.
TEST(CheckTest, TheTwoReportsOfUtf8Sources) {
  const struct {
    std::string menus;
    int line;
    int column;
    ProblemKind kind;
    const char* message;
  } cases[] = {
      {"MENU:TOP\r\nTEXT=\xE2\x82\xAC 5\r\n", 2, 6, ProblemKind::kNotCp437,
       "character U+20AC is not in code page 437"},
      {"MENU:TOP\r\nTYPE=0\r\nTEXT=ab\xC3\r\n", 3, 8, ProblemKind::kNotUtf8,
       "byte C3 is not UTF-8"},
  };
  for (const auto& c : cases) {
    Sandbox box;
    Install(box.disk, {});
    // Written as raw text with its own line ends, in place of the empty file from Install.
    box.disk.AddFile("MENUS.ZNT", c.menus);
    BoardCheck check;
    EXPECT_EQ(RunInstalled(box.console, box.disk,
                           [&](FileSession& files) { check = CheckBoard(files, true); }),
              0);
    // Exactly one error: the character or byte that cannot be converted must not bring further
    // errors for the same text.
    ASSERT_EQ(check.errors, 1);
    EXPECT_EQ(check.findings[0].line, c.line);
    EXPECT_EQ(check.findings[0].column, c.column);
    EXPECT_EQ(check.findings[0].kind, c.kind);
    EXPECT_EQ(check.findings[0].message, c.message);
  }
}

TEST(CheckTest, Utf8SourcesWithAByteOrderMarkAreReadAsTheCompileReadsThem) {
  Sandbox box;
  Install(box.disk, {});
  box.disk.AddFile("DEFAULTS.ZNT", "\xEF\xBB\xBFSEC=5\r\n");
  box.disk.AddFile("MENUS.ZNT", "\xEF\xBB\xBFMENU:TOP\r\nTYPE=0\r\nENDMENU\r\n");
  BoardCheck check;
  EXPECT_EQ(RunInstalled(box.console, box.disk,
                         [&](FileSession& files) { check = CheckBoard(files, true); }),
            0);
  EXPECT_EQ(check.errors, 0);
  // Without --utf8 the mark is three bytes of the first line: MENU: is not
  // at its start, and the ENDMENU then ends no menu. (SEC= counts anywhere.)
  EXPECT_EQ(RunInstalled(box.console, box.disk,
                         [&](FileSession& files) { check = CheckBoard(files, false); }),
            0);
  ASSERT_EQ(check.errors, 2);
  EXPECT_EQ(check.findings[0].file, "MENUS.ZNT");
  EXPECT_EQ(check.findings[0].line, 1);
  EXPECT_EQ(check.findings[0].kind, ProblemKind::kNoKeyword);
  EXPECT_EQ(check.findings[1].line, 3);
  EXPECT_EQ(check.findings[1].kind, ProblemKind::kEndWithoutMenu);
}

// Only items of type 1 and 2 are expected to lead to a menu here; TYPE=0 needs no DATA=. Names are
// matched in upper case and without the blank after the colon, so "MENU: later" defines LATER a
// second time and DATA=gone is reported as GONE. Where no TOP is defined, the one warning about
// that stands for all, and no menu is called unreachable. Where a menu is defined twice, the links
// of the later definition count.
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
           "TYPE=1",       // 17: no DATA= at all
           "ENDMENU",      // 18
       },
       {
           "MENUS.ZNT:1:1: warning: no menu TOP is defined, and callers start at TOP [no-top]",
           // The line that set the Data.
           "MENUS.ZNT:5:1: warning: item leads to menu GONE, which neither MENUS.ZNT nor the "
           "menu directory holds [missing-menu]",
           "MENUS.ZNT:9:1: warning: menu EMPTY has no items [empty-menu]",
           "MENUS.ZNT:14:1: warning: menu LATER is defined again and replaces the one of line 11 "
           "[duplicate-menu]",
           // The line that started the item, which has the default Data.
           "MENUS.ZNT:17:1: warning: item of type 1 has no menu name in DATA= [missing-menu]",
           "0 errors, 5 warnings",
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
           "MENUS.ZNT:5:1: warning: menu LOOP is not reached from TOP [unreachable-menu]",
           "MENUS.ZNT:9:1: warning: menu ISLAND is not reached from TOP [unreachable-menu]",
           "MENUS.ZNT:13:1: warning: menu TOP is defined again and replaces the one of line 1 "
           "[duplicate-menu]",
           "0 errors, 3 warnings",
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    Install(box.disk, {{}, {}, c.menus});
    // An empty file is enough, since a target outside MENUS.ZNT only has to exist in the menu
    // directory. The second board does not refer to it.
    box.disk.AddFile("MENUS/ONDISK.MNU", "");
    // Warnings alone leave the exit status at 0.
    EXPECT_EQ(
        RunInstalled(box.console, box.disk, [](FileSession& files) { RunCheck(files, false); }), 0);
    EXPECT_EQ(RowTexts(box.console), c.output);
  }
}

TEST(CheckTest, WarnsAboutAMenuPathWithoutSeparatorAndALoneLineFeed) {
  // TYPE=0 takes six columns, so the lone line feed stands in column 7. The finding on CONFIG.BBS
  // is printed with the file name only, without line and column.
  Sandbox box;
  Install(box.disk, {});
  // The same path as Install writes, but without the separator at its end; the directory MENUS
  // itself exists, so the path is odd but no error.
  box.disk.AddFile("CONFIG.BBS", ConfigRecord("MENUS"));
  // Line 2 holds a line feed without its carriage return: TEXT= and all
  // after it are one line with the TYPE=.
  box.disk.AddFile("MENUS.ZNT", "MENU:TOP\r\nTYPE=0\nTEXT=lost\r\nENDMENU\r\n");
  EXPECT_EQ(RunInstalled(box.console, box.disk, [](FileSession& files) { RunCheck(files, false); }),
            0);
  EXPECT_EQ(RowTexts(box.console),
            (Lines{
                "CONFIG.BBS: warning: MenuPath MENUS does not end in '\\' or '/': the menu files "
                "are named MENUSTOP.MNU and so on, beside the directory [menu-path-separator]",
                "MENUS.ZNT:2:7: warning: line feed without carriage return: the text after it is "
                "read as part of this line [lone-line-feed]",
                "0 errors, 2 warnings",
            }));
}

TEST(CheckTest, GoesOnAfterAMenuWithinAMenuAndAMenuOfTooManyItems) {
  // The MENU: line without the ENDMENU before it still starts SUB, which TOP
  // leads to; the menu of 100 items is passed over to its ENDMENU.
  Lines menus = {"MENU:TOP", "TYPE=1", "DATA=SUB", "MENU:SUB", "TYPE=0", "ENDMENU", "MENU:BIG"};
  for (int i = 0; i < 100; ++i) menus.push_back("TYPE=1");
  menus.insert(menus.end(), {"DATA=NOWHERE", "ENDMENU", "MENU:AFTER", "ENDMENU"});
  Sandbox box;
  Install(box.disk, {{}, {}, menus});
  EXPECT_EQ(RunInstalled(box.console, box.disk, [](FileSession& files) { RunCheck(files, false); }),
            kExitSourceError);
  EXPECT_EQ(RowTexts(box.console),
            (Lines{
                "MENUS.ZNT:4:1: error: MENU: line inside the menu begun at line 1: the ENDMENU "
                "before it is missing [menu-in-menu]",
                "MENUS.ZNT:107:1: error: menu BIG has more than 99 items [too-many-items]",
                "    TYPE=1",
                "MENUS.ZNT:110:1: warning: menu AFTER has no items [empty-menu]",
                "MENUS.ZNT:110:1: warning: menu AFTER is not reached from TOP [unreachable-menu]",
                "2 errors, 2 warnings",
            }));
}

// The item past the 99th came from a call: the check shows the call, as
// MENUS.ZNT holds it; the compile's report still shows the line it made.
// Also when the call's expansion takes more than one pass: the line shown is
// the call in MENUS.ZNT all the same.
TEST(CheckTest, TooManyItemsShowsTheLineOfMenusZnt) {
  const Lines single = {"MACRO:PAIR", "TYPE=0", "TEXT=$0", "ENDMAC"};
  // The item line comes from the first pass and is copied by the second.
  const Lines nested = {"MACRO:PAIR",  "TYPE=0",  "@INNER:($0)", "ENDMAC",
                        "MACRO:INNER", "TEXT=$0", "ENDMAC"};
  for (const Lines& macros : {single, nested}) {
    // The third line is what tells the two sets of macros apart: TEXT=$0 for the single pass, the
    // call of INNER for the nested one.
    SCOPED_TRACE(macros[2]);
    Lines menus = {"MENU:TOP"};
    for (int i = 0; i < 99; ++i) menus.push_back("TYPE=0");
    menus.insert(menus.end(), {"  @PAIR:(x)", "ENDMENU"});
    Sandbox box;
    Install(box.disk, {{}, macros, menus});
    EXPECT_EQ(
        RunInstalled(box.console, box.disk, [](FileSession& files) { RunCheck(files, false); }),
        kExitSourceError);
    EXPECT_EQ(RowTexts(box.console),
              (Lines{"MENUS.ZNT:101:3: error: menu TOP has more than 99 items [too-many-items]",
                     "      @PAIR:(x)",
                     // A menu that is not built is no TOP.
                     "MENUS.ZNT:1:1: warning: no menu TOP is defined, and callers start at TOP "
                     "[no-top]",
                     "1 error, 1 warning"}));

    // The compile gets a board and a console of its own, so that its rows do not mix with those of
    // the check.
    Sandbox compile;
    Install(compile.disk, {{}, macros, menus});
    EXPECT_EQ(RunInstalled(compile.console, compile.disk,
                           [](FileSession& files) { RunCompiler(files, false); }),
              kExitSourceError);
    const Lines rows = RowTexts(compile.console);
    // The compile's report has other rows around the message, so the message is searched for and
    // the row after it is read. Both assertions are needed before message[1] may be used.
    const auto message = std::find(rows.begin(), rows.end(), messages::kTooManyItems);
    ASSERT_NE(message, rows.end());
    ASSERT_NE(message + 1, rows.end());
    EXPECT_EQ(message[1], "TYPE=0");
  }
}

TEST(CheckTest, ReportsEveryBadCallOfAChunkAndBuildsItsGoodLines) {
  Sandbox box;
  Install(box.disk, {{},
                     {"MACRO:A", "TYPE=1", "ENDMAC", "MACRO:B", "@NOPE:", "ENDMAC"},
                     {"MENU:TOP", "@A:(x", "TYPE=0", "@B:", "ENDMENU"}});
  EXPECT_EQ(RunInstalled(box.console, box.disk, [](FileSession& files) { RunCheck(files, false); }),
            kExitSourceError);
  // Each under the line of its call; TOP keeps its one good item, so it is
  // not reported empty.
  EXPECT_EQ(RowTexts(box.console),
            (Lines{
                "MENUS.ZNT:2:1: error: call of macro 'A' has a '(' without a ')' [bad-macro-call]",
                "    @A:(x",
                "MENUS.ZNT:4:1: error: undefined macro 'NOPE' [undefined-macro]",
                "    @NOPE:",
                "2 errors, 0 warnings",
            }));
}

// Where the plain words alone would mislead, the message says what is wrong.
TEST(CheckTest, MessagesSayWhatIsReallyWrong) {
  // Each board holds a line that looks right at first sight: a call with a doubled '@', flag sets
  // whose first letter is in lower case, and a keyword of MENUS.ZNT used in DEFAULTS.ZNT. The full
  // text of the first finding is compared, so a change of wording has to be made here too.
  const struct {
    Board board;
    std::string message;
  } cases[] = {
      {{{}, {}, {"MENU:TOP", "TEXT=x", "@@SYSOP"}},
       "line holds no keyword of MENUS.ZNT: '@@' keeps it from being a macro call and stands for "
       "one '@'"},
      {{{}, {}, {"MENU:TOP", "a=X------- B=-------- C=-------- D=--------"}},
       "flag set A is missing: flag sets are upper-case A= to D="},
      {{{"HIF=15"}, {}, {}},
       "line holds no keyword of DEFAULTS.ZNT: HIF=, HIB= and TYPE= are keywords of MENUS.ZNT "
       "only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Sandbox box;
    Install(box.disk, c.board);
    BoardCheck check;
    EXPECT_EQ(RunInstalled(box.console, box.disk,
                           [&](FileSession& files) { check = CheckBoard(files, false); }),
              0);
    ASSERT_GE(check.errors, 1);
    EXPECT_EQ(check.findings.front().message, c.message);
  }
}

// A chunk of ten lines that are all reported gives no lines, and the check
// still reads on to the end of MENUS.ZNT.
TEST(CheckTest, ReadsOnAfterAChunkWhoseLinesAreAllDropped) {
  // Two ways for a line to be dropped: it holds no keyword, or it is a call that fails to expand.
  for (const char* bad : {"bad line", "@NOPE:"}) {
    SCOPED_TRACE(bad);
    // Ten copies fill the first chunk exactly, so nothing at all is left of it. With fewer, good
    // lines would share the chunk and the case of an empty one would not be tested.
    Lines menus(10, bad);
    menus.insert(menus.end(), {"MENU:TOP", "TYPE=1", "DATA=TWO", "ENDMENU", "MENU:TWO", "TYPE=0",
                               "late line", "ENDMENU"});
    Sandbox box;
    Install(box.disk, {{}, {}, menus});
    BoardCheck check;
    EXPECT_EQ(RunInstalled(box.console, box.disk,
                           [&](FileSession& files) { check = CheckBoard(files, false); }),
              0);
    EXPECT_EQ(check.errors, 11);
    EXPECT_EQ(check.warnings, 0);
    ASSERT_EQ(check.findings.size(), 11u);
    EXPECT_EQ(check.findings.back().line, 17);
    ASSERT_EQ(check.menus.size(), 2u);
    EXPECT_EQ(check.menus[1].file_name, "TWO.MNU");
  }
}

// What the compile's file work would meet is an error of the check, under
// the file, and the check still changes nothing.
TEST(CheckTest, FindsWhatTheCompileWouldMeetAtRunTime) {
  // This board has no problem of its own, so the output of each case comes from the change made to
  // the disk.
  const Board good = {{}, {}, {"MENU:TOP", "TYPE=0", "ENDMENU"}};
  const struct Case {
    const char* what;
    std::function<void(MemoryDisk&)> change;
    Lines output;
    // False only where the directory must be absent from the start; the other cases leave the
    // default and alter the disk through change.
    bool menu_directory = true;
  } cases[] = {
      {"a source that cannot be read",
       [](MemoryDisk& disk) { disk.Remove("MACROS.ZNT"); },
       {"MACROS.ZNT: error: cannot open for reading: No such file or directory [file]",
        "1 error, 0 warnings"}},
      {"no menu directory",
       [](MemoryDisk&) {},
       {"CONFIG.BBS: error: menu directory " + ShownOnHost("MENUS/") +
            " (MenuPath of CONFIG.BBS) does not exist [file]",
        "1 error, 0 warnings"},
       false},
      {"a read-only menu file",
       [](MemoryDisk& disk) { disk.AddFile("MENUS/TOP.MNU", "", false); },
       {ShownOnHost("MENUS/TOP.MNU") + ": error: cannot replace: the file is read-only [file]",
        "1 error, 0 warnings"}},
      {"a read-only stale MENUS.DAT",
       [](MemoryDisk& disk) { disk.AddFile("MENUS.DAT", "old", false); },
       {"MENUS.DAT: error: cannot replace: the file is read-only [file]", "1 error, 0 warnings"}},
      {"a menu directory that refuses new files",
       [](MemoryDisk& disk) { disk.SetDirectoryWritable("MENUS", false); },
       {ShownOnHost("MENUS/TOP.MNU") + ": error: cannot create: Permission denied [file]",
        "1 error, 0 warnings"}},
      {"a board directory that refuses new files",
       [](MemoryDisk& disk) { disk.SetDirectoryWritable("", false); },
       {"MENUS.DAT: error: cannot create: Permission denied [file]", "1 error, 0 warnings"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    Install(box.disk, good, c.menu_directory);
    // Runs after Install, since it alters what that wrote, and before the paths are taken, so that
    // a file removed here does not count as a change made by the check.
    c.change(box.disk);
    const std::set<std::string> before = box.disk.FilePaths();
    // Trouble with files ends with the same exit status as errors in the sources.
    EXPECT_EQ(
        RunInstalled(box.console, box.disk, [](FileSession& files) { RunCheck(files, false); }),
        kExitSourceError);
    EXPECT_EQ(RowTexts(box.console), c.output);
    EXPECT_EQ(box.disk.FilePaths(), before);
  }
}

TEST(CheckTest, ColoursOnlyTheWordsErrorAndWarning) {
  Sandbox box;
  ShowFinding(box.console, {true, "MENUS.ZNT", 4, 2, ProblemKind::kNoKeyword, "message", "shown"});
  // Without a source line the finding takes a single row. The error before it takes two, so this
  // warning stands in row 3.
  ShowFinding(box.console,
              {false, "MENUS.ZNT", 12, 1, ProblemKind::kEmptyMenu, "note", std::nullopt});
  // The cells on both sides of each colour change. In row 1 "MENUS.ZNT:4:2: " takes 15 columns, so
  // "error" and its colon are red from 16 to 21. In row 3 the line number has two digits, which
  // moves "warning" and its colon to 17 to 24. The shown source line in row 2 begins in column 5
  // and keeps the terminal's colour.
  const struct {
    int column;
    int row;
    int color;
  } cells[] = {
      {1, 1, kTerminalColor},  {15, 1, kTerminalColor}, {16, 1, kLightRed},      {21, 1, kLightRed},
      {22, 1, kTerminalColor}, {5, 2, kTerminalColor},  {16, 3, kTerminalColor}, {17, 3, kYellow},
      {24, 3, kYellow},        {25, 3, kTerminalColor},
  };
  // Checked first, and as an assertion, because the columns below mean nothing if the text
  // differs.
  ASSERT_EQ(RowTexts(box.console), (Lines{"MENUS.ZNT:4:2: error: message [no-keyword]", "    shown",
                                          "MENUS.ZNT:12:1: warning: note [empty-menu]"}));
  for (const auto& cell : cells) {
    EXPECT_EQ(box.console.CellAt(cell.column, cell.row).color, cell.color)
        << "column " << cell.column << " row " << cell.row;
  }
}

// Only when both counts are zero does the summary say "no problems"; otherwise both are named,
// also the one that is zero. The singular is used for exactly 1.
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

TEST(CheckTest, EveryKindHasItsOwnName) {
  std::set<std::string_view> names;
  // The loop takes kValueHoldsKeyword as the last kind and the values as running from 0 without
  // gaps. A kind added after it is not tested until this bound and the size below are moved on.
  for (int k = 0; k <= static_cast<int>(ProblemKind::kValueHoldsKeyword); ++k) {
    names.insert(KindName(static_cast<ProblemKind>(k)));
  }
  // Two kinds with the same name would leave the set smaller than the number of kinds.
  EXPECT_EQ(names.size(), static_cast<std::size_t>(ProblemKind::kValueHoldsKeyword) + 1);
  // Each count is 0 or 1, so the sum is 4 only if all four spellings are there. This pins the
  // names themselves, which the report prints in brackets.
  EXPECT_EQ(names.count("no-keyword") + names.count("menu-path-separator") +
                names.count("lone-line-feed") + names.count("file"),
            4u);
}

}  // namespace
}  // namespace zent
