/*
 * Puts small boards through the check and, in the table test, through the compiler too, all on a
 * disk held in memory. Install writes a board's source lines to the disk, CheckBoard gathers the
 * findings, and RunCompiler writes menu files that RecordsOf splits back into records. The table
 * test looks at the first finding and at the compiled bytes; tests that go through Messages
 * compare the entire list, so one finding too many fails them as well. Each run gets a fresh
 * Sandbox, so no board sees the files of another.
 */
#include "compiler/traps.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/menu_record.h"
#include "common/program.h"
#include "compiler/check.h"
#include "compiler/compile_run.h"
#include "compiler/driver.h"
#include "tests/support/in_process.h"

namespace zent {
namespace {

using Lines = std::vector<std::string>;
using Records = std::vector<MenuRecord>;

using testing::ConfigRecord;
using testing::DosLines;
using testing::Sandbox;

// The rows fill this by position: default lines first, then macros, then menus. An empty pair of
// braces in front therefore stands for a source without lines, not for a missing one.
struct Board {
  Lines defaults;
  Lines macros;
  Lines menus;
};

// All three sources are put on the disk even when their list is empty. CONFIG.BBS names the menu
// directory in DOS form, while the tests read the compiled files back under "MENUS/".
void Install(MemoryDisk& disk, const Board& board) {
  disk.AddFile("CONFIG.BBS", ConfigRecord("MENUS\\"));
  disk.AddDirectory("MENUS");
  disk.AddFile("DEFAULTS.ZNT", DosLines(board.defaults));
  disk.AddFile("MACROS.ZNT", DosLines(board.macros));
  disk.AddFile("MENUS.ZNT", DosLines(board.menus));
}

Records RecordsOf(const std::string& bytes) {
  Records records;
  // Only whole records are taken: bytes left over after the last one are dropped, and input
  // shorter than one record gives an empty list.
  for (std::size_t at = 0; at + kMenuRecordSize <= bytes.size(); at += kMenuRecordSize) {
    records.push_back(
        testing::DecodeMenuRecord(std::string_view(bytes).substr(at, kMenuRecordSize)));
  }
  return records;
}

// Longer than both fields that the rows fill with it. TEXT= takes columns 1 to 5 and 75 characters
// are kept, so the first one lost stands in column 81; DATA= keeps 80, which moves it to column
// 86.
const std::string k85(85, 'x');
const std::string k90(90, 'y');

// One row per trap: the first warning of its board, and what the compile
// writes, as the DOS rules give it (the check changes nothing of that).
struct Row {
  const char* what;
  Board board;
  const char* file;
  // Line and column count from 1, and a blank in front counts too: in " FG=300" the value begins
  // in column 5, in "BG=256" in column 4.
  int line;
  int column;
  ProblemKind kind;
  const char* menu_file;  // as compiled
  // Gets the records of menu_file: the header at 0, the items from 1 on. The rows use at(), so a
  // record that was not written fails the test instead of being read past the end.
  std::function<void(const Records&)> bytes;
};

// Numbers too large for a field keep their low bits: 40000 - 65536 = -25536 in the 16 bits of Sec,
// and in a byte 300 - 256 = 44, 257 gives 1 and 256 gives 0. A value that cannot be read as a
// number leaves 0. BULLETINS.MNU has 13 characters, of which the file name keeps 12, hence
// BULLETINS.MN.
const Row kRows[] = {
    {"a blank after a security level",
     {{}, {}, {"MENU:TOP", "TYPE=0", "SEC=200 ", "ENDMENU"}},
     "MENUS.ZNT",
     3,
     5,
     ProblemKind::kNumberNotRead,
     "TOP.MNU",
     [](const Records& r) { EXPECT_EQ(r.at(1).Sec, 0); }},
    {"letters for a security level",
     {{}, {}, {"MENU:TOP", "TYPE=0", "SEC=high", "ENDMENU"}},
     "MENUS.ZNT",
     3,
     5,
     ProblemKind::kNumberNotRead,
     "TOP.MNU",
     [](const Records& r) { EXPECT_EQ(r.at(1).Sec, 0); }},
    {"a tab before a security level",
     {{}, {}, {"MENU:TOP", "TYPE=0", "SEC=\t200", "ENDMENU"}},
     "MENUS.ZNT",
     3,
     5,
     ProblemKind::kNumberNotRead,
     "TOP.MNU",
     [](const Records& r) { EXPECT_EQ(r.at(1).Sec, 0); }},
    {"an empty HIB=",
     {{}, {}, {"MENU:TOP", "HIB=", "TYPE=0", "ENDMENU"}},
     "MENUS.ZNT",
     2,
     5,
     ProblemKind::kNumberNotRead,
     "TOP.MNU",
     [](const Records& r) { EXPECT_EQ(r.at(0).Sec, 0); }},
    {"a security level that wraps",
     {{}, {}, {"MENU:TOP", "TYPE=0", "SEC=40000", "ENDMENU"}},
     "MENUS.ZNT",
     3,
     5,
     ProblemKind::kNumberOutOfRange,
     "TOP.MNU",
     [](const Records& r) { EXPECT_EQ(r.at(1).Sec, -25536); }},
    {"a number past what is read",
     {{}, {}, {"MENU:TOP", "TYPE=0", "SEC=99999999999", "ENDMENU"}},
     "MENUS.ZNT",
     3,
     5,
     ProblemKind::kNumberOutOfRange,
     "TOP.MNU",
     [](const Records& r) { EXPECT_EQ(r.at(1).Sec, 0); }},
    {"a colour past 255",
     {{}, {}, {"MENU:TOP", "TYPE=0", " FG=300", "ENDMENU"}},
     "MENUS.ZNT",
     3,
     5,
     ProblemKind::kNumberOutOfRange,
     "TOP.MNU",
     [](const Records& r) { EXPECT_EQ(r.at(1).Fg, 44); }},
    {"a Type past 255",
     {{}, {}, {"MENU:TOP", "TYPE=257", "ENDMENU"}},
     "MENUS.ZNT",
     2,
     6,
     ProblemKind::kNumberOutOfRange,
     "TOP.MNU",
     [](const Records& r) { EXPECT_EQ(r.at(1).Type, 1); }},
    {"a default security level with a blank after it",
     {{"SEC=20 "}, {}, {"MENU:TOP", "TYPE=0", "ENDMENU"}},
     "DEFAULTS.ZNT",
     1,
     5,
     ProblemKind::kNumberNotRead,
     "TOP.MNU",
     [](const Records& r) { EXPECT_EQ(r.at(1).Sec, 0); }},
    {"a default colour past 255",
     {{"BG=256"}, {}, {"MENU:TOP", "TYPE=0", "ENDMENU"}},
     "DEFAULTS.ZNT",
     1,
     4,
     ProblemKind::kNumberOutOfRange,
     "TOP.MNU",
     [](const Records& r) { EXPECT_EQ(r.at(1).Bg, 0); }},
    {"a call that leaves the security level out",
     {{},
      {"MACRO:SUBLINK", "TYPE=1", "TEXT=$1", "DATA=$2", "SEC=$3", "ENDMAC"},
      {"MENU:TOP", "@SUBLINK:(!,[!] Sysop menu,SYSOP)", "ENDMENU"}},
     "MENUS.ZNT",
     2,
     1,
     ProblemKind::kMissingArgument,
     "TOP.MNU",
     [](const Records& r) {
       // The call gives $0 to $2 only, so "SEC=$3" becomes "SEC=" and is stored as 0, while $2
       // still reaches Data.
       EXPECT_EQ(r.at(1).Sec, 0);
       EXPECT_EQ(r.at(1).Data.str(), "SYSOP");
     }},
    {"a parameter used by a call inside the body",
     {{},
      {"MACRO:INNER", "SEC=$1", "ENDMAC", "MACRO:OUTER", "TYPE=0", "@INNER:", "ENDMAC"},
      {"MENU:TOP", "  @OUTER:(a)", "ENDMENU"}},
     "MENUS.ZNT",
     2,
     3,
     ProblemKind::kMissingArgument,
     "TOP.MNU",
     [](const Records& r) { EXPECT_EQ(r.at(1).Sec, 0); }},
    {"a misspelt keyword in a body",
     {{}, {"MACRO:ITEM", "TYPE=1", "TXET=$0", "ENDMAC"}, {"MENU:TOP", "@ITEM:(Files)", "ENDMENU"}},
     "MACROS.ZNT",
     3,
     1,
     ProblemKind::kIgnoredLine,
     "TOP.MNU",
     [](const Records& r) { EXPECT_EQ(r.at(1).Text.str(), ""); }},
    {"TYPE= after a blank",
     {{}, {}, {"MENU:TOP", "TYPE=0", "  TYPE=0", "ENDMENU"}},
     "MENUS.ZNT",
     3,
     1,
     ProblemKind::kIgnoredLine,
     "TOP.MNU",
     [](const Records& r) { EXPECT_EQ(r.size(), 2u); }},
    {"a text of 85 characters",
     {{}, {}, {"MENU:TOP", "TYPE=0", "TEXT=" + k85, "ENDMENU"}},
     "MENUS.ZNT",
     3,
     81,
     ProblemKind::kTextCut,
     "TOP.MNU",
     [](const Records& r) { EXPECT_EQ(r.at(1).Text.str(), std::string(75, 'x')); }},
    {"a DATA= of 85 characters",
     {{}, {}, {"MENU:TOP", "TYPE=0", "DATA=" + k85, "ENDMENU"}},
     "MENUS.ZNT",
     3,
     86,
     ProblemKind::kTextCut,
     "TOP.MNU",
     [](const Records& r) { EXPECT_EQ(r.at(1).Data.str(), std::string(80, 'x')); }},
    {"two keywords on one line",
     {{}, {}, {"MENU:TOP", "TYPE=0", "TYPE=31 KEY=D", "ENDMENU"}},
     "MENUS.ZNT",
     3,
     1,
     ProblemKind::kValueHoldsKeyword,
     "TOP.MNU",
     [](const Records& r) {
       // The header and the item of the first TYPE=0: the TYPE= on the doubled line starts no item
       // of its own.
       ASSERT_EQ(r.size(), 2u);
       // The line counts as KEY=, but its value begins after the first '=', so the key is the '3'
       // of "31" and not 'D'.
       EXPECT_EQ(r.at(1).Key, '3');
     }},
    {"a menu name of nine characters",
     {{},
      {},
      {"MENU:TOP", "TYPE=1", "DATA=BULLETINS", "ENDMENU", "MENU:BULLETINS", "TYPE=0", "ENDMENU"}},
     "MENUS.ZNT",
     5,
     6,
     ProblemKind::kMenuNameCut,
     "BULLETINS.MN",
     [](const Records& r) { EXPECT_EQ(r.size(), 2u); }},
    {"the last menu without ENDMENU",
     {{}, {}, {"MENU:TOP", "TYPE=0", "TEXT=last"}},
     "MENUS.ZNT",
     1,
     1,
     ProblemKind::kMenuNotEnded,
     "TOP.MNU",
     [](const Records& r) {
       // The item still open at the end of the source is written all the same.
       ASSERT_EQ(r.size(), 2u);
       EXPECT_EQ(r.at(1).Text.str(), "last");
     }},
};

TEST(TrapsTest, EachTrapIsFoundWhereItIsWrittenAndTheCompileIsUnchanged) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.what);
    {
      // The check has its own sandbox in an inner block, so the files read further down can only
      // come from the compile.
      Sandbox box;
      Install(box.disk, row.board);
      BoardCheck check;
      EXPECT_EQ(RunInstalled(box.console, box.disk,
                             [&](FileSession& files) { check = CheckBoard(files, false); }),
                0);
      EXPECT_EQ(check.errors, 0);
      // Guards front() below. A failed ASSERT leaves the whole test, so the rows after it do not
      // run; further warnings of the same board are not compared.
      ASSERT_GE(check.warnings, 1);
      const CheckFinding& first = check.findings.front();
      EXPECT_FALSE(first.is_error);
      EXPECT_EQ(first.file, row.file);
      EXPECT_EQ(first.line, row.line);
      EXPECT_EQ(first.column, row.column);
      // Names are compared instead of enum values so that a failure can be read.
      EXPECT_EQ(KindName(first.kind), KindName(row.kind)) << first.message;
    }
    Sandbox box;
    Install(box.disk, row.board);
    // An ASSERT, since after a failed run there may be no menu file to read.
    ASSERT_EQ(
        RunInstalled(box.console, box.disk, [](FileSession& files) { RunCompiler(files, false); }),
        0);
    row.bytes(RecordsOf(box.disk.Bytes(std::string("MENUS/") + row.menu_file)));
  }
}

// Checks a board in a sandbox of its own. The exit code is tested with EXPECT because ASSERT
// cannot be used in a function that returns a value; after a failure the caller gets whatever the
// check had filled in.
BoardCheck Checked(const Board& board) {
  Sandbox box;
  Install(box.disk, board);
  BoardCheck check;
  EXPECT_EQ(RunInstalled(box.console, box.disk,
                         [&](FileSession& files) { check = CheckBoard(files, false); }),
            0);
  return check;
}

// Keeps kind, wording, order and number of the findings; file, line and column are left out, so a
// test that needs those must look at the findings themselves.
std::vector<std::string> Messages(const BoardCheck& check) {
  std::vector<std::string> messages;
  for (const CheckFinding& finding : check.findings) {
    messages.push_back(std::string(KindName(finding.kind)) + ": " + finding.message);
  }
  return messages;
}

TEST(TrapsTest, MessagesSayWhatTheCompileWrites) {
  // Two SEC= lines in one item are judged separately and told in source order, though both set the
  // same field.
  EXPECT_EQ(Messages(Checked({{}, {}, {"MENU:TOP", "TYPE=0", "SEC=200 ", "SEC=40000", "ENDMENU"}})),
            (Lines{"number-not-read: SEC= '200 ' is read as 0: the blank after the number ends it",
                   "number-out-of-range: SEC= '40000' does not fit the field (-32768 to 32767) "
                   "and is stored as -25536"}));
  // MENU:SYSOP is on the board so that DATA=SYSOP names a menu that exists and the missing
  // argument stays the only finding.
  EXPECT_EQ(
      Messages(Checked({{},
                        {"MACRO:SUBLINK", "TYPE=1", "DATA=$2", "SEC=$3", "ENDMAC"},
                        {"MENU:TOP", "@SUBLINK:(!,Sysop,SYSOP)", "ENDMENU", "MENU:SYSOP", "TYPE=0",
                         "ENDMENU"}})),
      (Lines{"missing-argument: call of macro 'SUBLINK' gives 3 arguments ($0 to $2), and $3 in "
             "'SEC=$3' (MACROS.ZNT line 4) becomes empty"}));
  EXPECT_EQ(Messages(Checked({{}, {}, {"MENU:TOP", "TYPE=0", "TYPE=31 KEY=D", "ENDMENU"}})),
            (Lines{"value-holds-keyword: KEY= takes '3', the character after the line's first "
                   "'=': a line holds one keyword, and TYPE= in it is lost"}));
}

// A call without "(" takes the arguments set last, and in an earlier chunk
// those may come from a call that a body made: here ITEM's three, not
// BACK's one, so nothing becomes empty.
TEST(TrapsTest, ArgumentsThatABodysCallSetHoldInTheChunksAfter) {
  Lines menus = {"MENU:TOP", "@BACK:(SUB)"};
  // Comment lines that keep the two calls in different chunks; with fewer of them both could fall
  // into one, and nothing would be carried over.
  for (int k = 0; k < 10; ++k) menus.push_back("; the next chunk");
  menus.insert(menus.end(), {"@ITEM:", "ENDMENU", "MENU:SUB", "TYPE=0", "ENDMENU"});
  // "@BACK:(SUB)" makes $0 SUB, so the body calls ITEM with 1, Back and SUB. The bare "@ITEM:"
  // later takes the same three and gives TYPE=1, TEXT=Back, DATA=SUB.
  const Board board = {{},
                       {"MACRO:BACK", "@ITEM:(1,Back,$0)", "ENDMAC", "MACRO:ITEM", "TYPE=$0",
                        "TEXT=$1", "DATA=$2", "ENDMAC"},
                       menus};
  EXPECT_EQ(Messages(Checked(board)), Lines{});
  // The compile agrees: the second item leads to SUB as well.
  Sandbox box;
  Install(box.disk, board);
  ASSERT_EQ(
      RunInstalled(box.console, box.disk, [](FileSession& files) { RunCompiler(files, false); }),
      0);
  const std::vector<MenuRecord> records = RecordsOf(box.disk.Bytes("MENUS/TOP.MNU"));
  // The header, the item that came through BACK, and the item of the bare call, which is the one
  // looked at below.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2].Text.view(), "Back");
  EXPECT_EQ(records[2].Data.view(), "SUB");
}

TEST(TrapsTest, ACutMenuNameIsToldOnceAndNotAsMissingOrUnreached) {
  // TOP leads to the long name and the menu exists under it, so a search by the cut name could
  // report both a missing target and an unreached menu.
  const BoardCheck check = Checked(
      {{},
       {},
       {"MENU:TOP", "TYPE=1", "DATA=BULLETINS", "ENDMENU", "MENU:BULLETINS", "TYPE=0", "ENDMENU"}});
  EXPECT_EQ(Messages(check),
            (Lines{"menu-name-cut: menu name BULLETINS is longer than 8 characters: the compile "
                   "writes it as BULLETINS.MN, which an item with DATA=BULLETINS does not open"}));
}

TEST(TrapsTest, ADroppedBodyLineIsToldOnceForEveryCall) {
  const BoardCheck check = Checked({{},
                                    {"MACRO:ITEM", "TYPE=1", "DATA=$0", "TXET=$0", "ENDMAC"},
                                    {"MENU:TOP", "@ITEM:(A)", "@ITEM:(B)", "ENDMENU", "MENU:A",
                                     "TYPE=0", "ENDMENU", "MENU:B", "TYPE=0", "ENDMENU"}});
  EXPECT_EQ(Messages(check),
            (Lines{"ignored-line: line of macro 'ITEM' is dropped by the menu builder: it holds "
                   "no keyword of MENUS.ZNT (first brought by the call in MENUS.ZNT line 2)"}));
}

// Bodies that call each other ten times over, seventeen deep, would give
// 10^16 lines: the expansion refuses the call, and the look at its bodies
// stops well before.
TEST(TrapsTest, BodiesThatMultiplyAreLookedAtOnlySoFar) {
  Lines macros;
  // 'A' to 'Q' give 17 macros, each calling the next letter ten times.
  for (char level = 'A'; level < 'R'; ++level) {
    macros.push_back(std::string("MACRO:") + level);
    // The sum is an int, so the cast is needed to get a letter again: level 'A' gives "@B:".
    for (int k = 0; k < 10; ++k) macros.push_back(std::string("@") + char(level + 1) + ":");
    macros.emplace_back("ENDMAC");
  }
  // 'Q' calls R, which the loop does not define; its empty body ends the nesting.
  macros.insert(macros.end(), {"MACRO:R", "ENDMAC"});
  const BoardCheck check = Checked({{}, macros, {"MENU:TOP", "TYPE=0", "@A:", "ENDMENU"}});
  ASSERT_EQ(check.errors, 1);
  EXPECT_EQ(check.findings.front().kind, ProblemKind::kExpansionTooLarge);
}

// Values that the compile reads as written give nothing.
TEST(TrapsTest, AGoodBoardHasNoTraps) {
  // Values at the edge of what is accepted: 75 characters of TEXT= and 80 of DATA= just fill their
  // fields, a blank before a number does no harm, unlike one after it, and negative and
  // hexadecimal numbers are read. The comment line holds two keywords but is no item line, and the
  // call gives all of $0 to $3.
  const BoardCheck check =
      Checked({{"SEC=10", "FG=7", "BG=0", "KEY=?", "TEXT=" + std::string(75, 't')},
               {"MACRO:GO", "TYPE=1", "TEXT=$0", "DATA=$1", "SEC=$2", "KEY=$3", "ENDMAC"},
               {"MENU:TOP", "HIF=15", "HIB= 1", "@GO:(Go,SUB,-1,G)", "TYPE=0", "SEC=$FFFF",
                "FG=$0E", "; TYPE=1 SEC=5", "", "ENDMENU", "MENU:SUB", "TYPE=0", "SEC=0",
                "DATA=" + std::string(80, 'd'), "ENDMENU"}});
  EXPECT_EQ(Messages(check), Lines{});
}

}  // namespace
}  // namespace zent
