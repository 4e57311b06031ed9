// unzent as a user starts it: the screen a pipe receives, the exit code, and
// the MENUS.ZNT it leaves in the board's directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/menu_record.h"
#include "tests/support/in_process.h"
#include "tests/support/scratch.h"

namespace zent::testing {
namespace {

using Lines = std::vector<std::string>;

// The banner and the label as a pipe shows them (ƒ and ■ in UTF-8).
const std::string kBanner =
    "\n"
    "UnZENT 1.01\u0192 \u25A0 DeCompiles QuickBBS Menus to ZENT Files\n"
    "Copyright (C) 1992 The ZENT Authors.  All rights reserved.\n"
    "\"Apply only to affected areas\"\n"
    "\n"
    "Working...\n";

// Each flag byte is drawn as eight places, lowest bit on the left, with '-' for a clear bit. So
// 0x01 reads X-------, 0x40 reads ------X-, and this row stands for four zero bytes.
const std::string kNoFlags = "   A=-------- B=-------- C=-------- D=--------";

// One menu file to be laid out on disk. The first record is the menu's header and the rest are its
// items; an empty list gives the file without records that one case below needs.
struct Menu {
  std::string file;  // below the menu directory, e.g. "TOP.MNU"
  std::vector<MenuRecord> records;
};

// A board directory with CONFIG.BBS naming MENUS\ and the given menu files.
void WriteBoard(const ScratchDir& dir, const std::vector<Menu>& menus,
                const std::string& menu_path = "MENUS\\") {
  // `menu_path` changes only what CONFIG.BBS says. The files go into MENUS whatever it holds, so a
  // caller that passes another path must make sure it still leads there.
  dir.WriteConfig(menu_path);
  dir.MakeDirectory("MENUS");
  for (const Menu& menu : menus) dir.Write("MENUS/" + menu.file, MenuFile(menu.records));
}

// The screen rows after the banner.
std::string AfterBanner(const RunResult& run) {
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
  // stand in a function that returns a string.
  EXPECT_EQ(run.output.substr(0, kBanner.size()), kBanner) << run.output;
  // substr throws when its start lies beyond the end, so output shorter than the banner gives an
  // empty string. The check above has then already failed and shows what came instead.
  return run.output.size() < kBanner.size() ? "" : run.output.substr(kBanner.size());
}

TEST(UnzentProgramTest, BannerLabelAndExactMenusZnt) {
  ScratchDir dir;
  // A lone '@' in a text must come out doubled, as "Main @@ menu".
  MenuRecord top = Header("Main @ menu");
  // In a header record Type and Sec are written as HiF and HiB, here 15 and 1; in an item the same
  // two fields become TYPE and Sec.
  top.Type = 15;
  top.Sec = 1;
  top.Fg = 7;
  MenuRecord go = Item(1, "sub", "Go");
  go.Sec = 10;
  go.Key = 'G';
  go.Fg = 3;
  MenuRecord sub = Header("Sub");
  // A negative Sec keeps its sign in the output, while the Bg of 255 below must come out as 255
  // and not as -1.
  sub.Sec = -25536;
  sub.Bg = 255;
  MenuRecord back = Item(2, "TOP", "Back");
  // The doubling of '@' holds for keys as well: Key=@@. An item whose key was not set gets no Key
  // row at all.
  back.Key = '@';
  // One bit in each byte, at places 1, 2, 7 and 8 from the left, so that a reversed bit order or
  // swapped bytes would change the row.
  back.Flags = {0x01, 0x02, 0x40, 0x80};
  // The two type 0 items differ on purpose. The one without text or data shrinks to a bare TYPE=0
  // row; the one with a text gets its full set of rows, but its data "x" is not written.
  WriteBoard(dir, {{"TOP.MNU", {top, go, Item(0, "", "")}},
                   {"SUB.MNU", {sub, back, Item(0, "x", "Line")}}});
  RunResult run = RunProgramIn("unzent", dir.path());
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // Both menus are written, yet only SUB is named: what a pipe receives holds the label of the
  // last menu, not one row for each.
  EXPECT_EQ(AfterBanner(run), "MENU: SUB\n");
  // "Data=sub" keeps the letter case of the record, whereas the block it leads to is headed by the
  // upper-case name SUB.
  EXPECT_EQ(dir.Read("MENUS.ZNT"), DosLines({"MENU: TOP",
                                             "Text=Main @@ menu",
                                             " HiF=15",
                                             " HiB=1",
                                             "  Fg=7",
                                             "  Bg=0",
                                             "",
                                             "; *** START OF MENU TOP ***",
                                             "TYPE=1",
                                             "Text=Go",
                                             "Data=sub",
                                             " Sec=10",
                                             " Key=G",
                                             "  Fg=3",
                                             "  Bg=0",
                                             kNoFlags,
                                             "",
                                             "TYPE=0",
                                             "",
                                             "; *** END OF MENU TOP ***",
                                             "ENDMENU",
                                             "",
                                             "MENU: SUB",
                                             "Text=Sub",
                                             " HiF=0",
                                             " HiB=-25536",
                                             "  Fg=0",
                                             "  Bg=255",
                                             "",
                                             "; *** START OF MENU SUB ***",
                                             "TYPE=2",
                                             "Text=Back",
                                             "Data=TOP",
                                             " Sec=0",
                                             " Key=@@",
                                             "  Fg=0",
                                             "  Bg=0",
                                             "   A=X------- B=-X------ C=------X- D=-------X",
                                             "",
                                             "TYPE=0",
                                             "Text=Line",
                                             " Sec=0",
                                             "  Fg=0",
                                             "  Bg=0",
                                             kNoFlags,
                                             "",
                                             "; *** END OF MENU SUB ***",
                                             "ENDMENU",
                                             ""}));
  // 0x1A is the end-of-file mark of DOS text files; the output must end without it.
  EXPECT_EQ(dir.Read("MENUS.ZNT").find('\x1a'), std::string::npos);
}

// Tests which menus are reached and in what order. Items of type 1 and 2 lead to the menu named in
// their data; the type 5 item naming X is not followed, as no message about X appears.
TEST(UnzentProgramTest, MenusReachedFromTop) {
  struct Case {
    const char* name;
    std::vector<Menu> menus;
    // Menu names in the order their blocks are written, which is depth first. In the shared case
    // TOP leads to S and A, and S to LEAF, so LEAF comes before A and the later references to S
    // add nothing.
    Lines blocks;
    std::string screen;  // after the banner
  } const cases[] = {
      {"cycle",
       {{"TOP.MNU", {Header("t"), Item(1, "A")}},
        {"A.MNU", {Header("a"), Item(1, "B")}},
        {"B.MNU", {Header("b"), Item(2, "TOP"), Item(1, "A")}}},
       {"TOP", "A", "B"},
       "MENU: B\n"},
      {"shared submenus written once",
       {{"TOP.MNU", {Header("t"), Item(1, "S"), Item(2, "A"), Item(1, "S")}},
        {"A.MNU", {Header("a"), Item(1, "S")}},
        {"S.MNU", {Header("s"), Item(1, "LEAF")}},
        {"LEAF.MNU", {Header("l")}}},
       {"TOP", "S", "LEAF", "A"},
       "MENU: A\n"},
      {"lower-case data",
       {{"TOP.MNU", {Header("t"), Item(2, "sub")}}, {"SUB.MNU", {Header("s")}}},
       {"TOP", "SUB"},
       "MENU: SUB\n"},
      {"missing submenu followed by further items",
       {{"TOP.MNU", {Header("t"), Item(1, "GONE"), Item(5, "X"), Item(2, "NEXT")}},
        {"NEXT.MNU", {Header("n")}}},
       {"TOP", "NEXT"},
       "MENU: NEXT\nMenu     GONE.MNU does not exist. Skipping.\n"},
      {"menu file names in any letter case",
       {{"top.mnu", {Header("t"), Item(1, "Sub")}}, {"Sub.Mnu", {Header("s")}}},
       {"TOP", "SUB"},
       "MENU: SUB\n"},
      {"long names recorded whole",
       {{"TOP.MNU", {Header("t"), Item(1, "LONGNAME1"), Item(1, "LONGNAME2")}},
        {"LONGNAME1.MNU", {Header("1"), Item(1, "LONGNAME1"), Item(1, "TOP")}},
        {"LONGNAME2.MNU", {Header("2"), Item(1, "LONGNAME1")}}},
       {"TOP", "LONGNAME1", "LONGNAME2"},
       "MENU: LONGNAME2\n"},
      {"an empty menu file is skipped",
       {{"TOP.MNU", {Header("t"), Item(1, "A"), Item(1, "EMPTY"), Item(1, "B")}},
        {"A.MNU", {Header("a")}},
        {"EMPTY.MNU", {}},
        {"B.MNU", {Header("b")}}},
       {"TOP", "A", "B"},
       "MENU: B\nMenu    EMPTY.MNU has no records. Skipping.\n"},
      {"a name that leaves the menu directory is never opened",
       {{"TOP.MNU", {Header("t"), Item(1, "..\\OUT"), Item(2, "../OUT"), Item(1, "B")}},
        {"B.MNU", {Header("b")}}},
       {"TOP", "B"},
       "MENU: B\nMenu   ../OUT.MNU has a bad name. Skipping.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteBoard(dir, c.menus);
    // A readable menu just above the menu directory, where "..\OUT" and "../OUT" would lead. If
    // either were opened, its block would turn up in the list compared below.
    dir.Write("OUT.MNU", MenuFile({Header("outside")}));
    RunResult run = RunProgramIn("unzent", dir.path());
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(AfterBanner(run), c.screen);
    EXPECT_EQ(MenuBlocks(dir.Read("MENUS.ZNT")), c.blocks);
  }
}

TEST(UnzentProgramTest, NoTopMenuKeepsMenusZntAndEndsWithExitCode2) {
  for (bool earlier : {true, false}) {
    SCOPED_TRACE(earlier ? "earlier MENUS.ZNT" : "none before");
    ScratchDir dir;
    // The menu directory exists and holds a menu, so the run fails for want of TOP.MNU and for no
    // other reason.
    WriteBoard(dir, {{"OTHER.MNU", {Header("o")}}});
    const std::string kOld = DosLines({"MENU: OLD", "ENDMENU"});
    if (earlier) dir.Write("MENUS.ZNT", kOld);
    // Taken after the last write and before the run, so that any difference afterwards is the
    // program's doing.
    const std::vector<std::string> before = dir.List();
    RunResult run = RunProgramIn("unzent", dir.path());
    EXPECT_EQ(run.exit_code, 2);
    // The label has no name after it because no menu was opened before the message.
    EXPECT_EQ(AfterBanner(run), "MENU:\nMenu      TOP.MNU does not exist. Skipping.\n");
    EXPECT_EQ(dir.List(), before);  // nothing created, no temporary file
    // An absent file reads as an empty string here, so the listing compared above is what proves
    // that none was created.
    EXPECT_EQ(dir.Read("MENUS.ZNT"), earlier ? kOld : "");
  }
}

// Runs both failures with and without an earlier MENUS.ZNT: the old source must survive, and where
// there was none a partial one must not appear.
TEST(UnzentProgramTest, RunThatEndsEarlyLeavesMenusZntAsItWas) {
  const std::string kOld = DosLines({"MENU: OLD", "ENDMENU"});
  struct Case {
    const char* name;
    bool config;
    bool short_record;
    int exit_code;
    // Whether the run gets as far as the banner. Without CONFIG.BBS the error report is the first
    // thing on the screen.
    bool banner;
  } const cases[] = {
      {"no CONFIG.BBS", false, false, 2, false},
      {"short last record", true, true, 100, true},
  };
  for (const Case& c : cases) {
    for (bool earlier : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (earlier ? ", earlier MENUS.ZNT" : ", none before"));
      ScratchDir dir;
      std::string top = MenuFile({Header("t"), Item(0, "", "x")});
      // One byte less is enough: two records of 167 bytes make 334, and the file now holds 333.
      if (c.short_record) top.pop_back();
      // No MakeDirectory comes first, as Write makes the missing MENUS directory itself. The case
      // without CONFIG.BBS relies on that.
      dir.Write("MENUS/TOP.MNU", top);
      if (c.config) dir.WriteConfig("MENUS/");
      if (earlier) dir.Write("MENUS.ZNT", kOld);
      std::vector<std::string> before = dir.List();
      RunResult run = RunProgramIn("unzent", dir.path());
      EXPECT_EQ(run.exit_code, c.exit_code);
      std::string report = c.banner ? AfterBanner(run) : run.output;
      // Room for three digits and the closing null. Exit code 2 becomes "002", and 100 stays
      // "100".
      char number[4];
      std::snprintf(number, sizeof number, "%03d", c.exit_code);
      if (c.banner) {
        // The report stands on the row below the label, where the cursor was.
        EXPECT_EQ(report.substr(0, 6), "MENU:\n") << report;
        report = report.substr(6);
      }
      // 21 characters are the fixed part: 14 for "Runtime error ", 3 for the number and 4 for " at
      // ".
      EXPECT_EQ(report.substr(0, 21), std::string("Runtime error ") + number + " at ") << report;
      // The remaining 11 are an address such as 0007:0007, a full stop and the newline. Only the
      // length is checked, so the address may differ between the two failures.
      EXPECT_EQ(report.size(), 32u) << report;
      EXPECT_EQ(dir.List(), before);  // no temporary file left
      EXPECT_EQ(dir.Read("MENUS.ZNT"), earlier ? kOld : "");
    }
  }
}

TEST(UnzentProgramTest, ShortMenuFileIsToldInWordsOnStandardError) {
  // TOP itself, and a menu reached from it: the line names the file and the
  // bytes it holds of its last record.
  for (const std::string file : {"TOP.MNU", "SUB.MNU"}) {
    SCOPED_TRACE(file);
    ScratchDir dir;
    WriteBoard(dir, {{"TOP.MNU", {Header("t"), Item(1, "SUB")}}, {"SUB.MNU", {Header("s")}}});
    std::string bytes = dir.Read("MENUS/" + file);
    // Leaves 167 - 27 = 140 bytes of the last record, the number the message must give. TOP.MNU
    // has a whole record before it, so the count must be of that record and not of the file.
    bytes.resize(bytes.size() - 27);
    dir.Write("MENUS/" + file, bytes);
    RunResult run = RunProgramIn("unzent", dir.path());
    EXPECT_EQ(run.exit_code, 100);
    EXPECT_EQ(run.errors, "unzent: " + ShownOnHost("MENUS/" + file) +
                              ": cannot read a record of 167 bytes: the file ends after 140 of "
                              "them\n");
  }
}

// On POSIX systems a rename over a file needs write permission in the directory, not on the file.
// A program that replaces files that way must look at the file's own mode to refuse here.
TEST(UnzentProgramTest, ReadOnlyMenusZntIsError5AndKept) {
  ScratchDir dir;
  WriteBoard(dir, {{"TOP.MNU", {Header("t")}}});
  dir.Write("MENUS.ZNT", "kept");
  ::chmod(dir.PathOf("MENUS.ZNT").c_str(), 0444);
  RunResult run = RunProgramIn("unzent", dir.path());
  EXPECT_EQ(run.exit_code, 5);
  // The report stands at the very start of the output, so the refusal comes before the banner.
  EXPECT_EQ(run.output.substr(0, 21), "Runtime error 005 at ") << run.output;
  EXPECT_EQ(dir.Read("MENUS.ZNT"), "kept");
  // Neither a backup nor a temporary file may be left behind by the refused run.
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"CONFIG.BBS", "MENUS", "MENUS.ZNT"}));
}

TEST(UnzentProgramTest, MenuOfTwoHundredRecordsIsReadAndALargerOneIsToldAsAShortOne) {
  for (int records : {200, 201}) {
    SCOPED_TRACE(records);
    std::vector<MenuRecord> menu = {Header("big")};
    for (int i = 1; i + 1 < records; ++i) menu.push_back(Item(0, "", "line " + std::to_string(i)));
    // The very last record leads to another menu, so a LAST block in the output proves that record
    // 200 was read and acted on.
    menu.push_back(Item(1, "LAST"));
    ScratchDir dir;
    WriteBoard(dir, {{"TOP.MNU", menu}, {"LAST.MNU", {Header("l")}}});
    RunResult run = RunProgramIn("unzent", dir.path());
    if (records == 200) {
      EXPECT_EQ(run.exit_code, 0) << run.output;
      const std::string written = dir.Read("MENUS.ZNT");
      EXPECT_NE(written.find("\r\nText=line 198\r\n"), std::string::npos);
      EXPECT_EQ(MenuBlocks(written), (Lines{"TOP", "LAST"}));
    } else {
      EXPECT_EQ(run.exit_code, 100);
      EXPECT_EQ(run.errors,
                "unzent: " + ShownOnHost("MENUS/TOP.MNU") +
                    ": cannot read more than 200 records of 167 bytes: the file holds more\n");
      EXPECT_FALSE(dir.Exists("MENUS.ZNT"));
    }
  }
}

TEST(UnzentProgramTest, MenuDirectoryPathLongerThan67Characters) {
  std::string menus = "menus-of-a-board-in-a-directory-with-a-long-name/and-one-level-below/";
  // The directory alone is 69 characters and "TOP.MNU" adds 7, making 76. ASSERT, since with a
  // shorter path the test would prove nothing.
  ASSERT_GT(menus.size() + 7, 67u);
  ScratchDir dir;
  dir.WriteConfig(menus);
  dir.Write(menus + "TOP.MNU", MenuFile({Header("t"), Item(1, "SUBMENU1")}));
  dir.Write(menus + "SUBMENU1.MNU", MenuFile({Header("s")}));
  RunResult run = RunProgramIn("unzent", dir.path());
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(MenuBlocks(dir.Read("MENUS.ZNT")), (Lines{"TOP", "SUBMENU1"}));
}

// A walk that called itself once for each menu would be 20000 calls deep here, so this guards
// against exhausting the stack.
TEST(UnzentProgramTest, ChainOfTwentyThousandMenus) {
  const int kDepth = 20000;
  auto name = [](int i) { return i == 0 ? std::string("TOP") : "M" + std::to_string(i); };
  ScratchDir dir;
  dir.WriteConfig("MENUS/");
  for (int i = 0; i < kDepth; ++i) {
    std::vector<MenuRecord> records = {Header(name(i))};
    if (i + 1 < kDepth) records.push_back(Item(1, name(i + 1)));
    // Every menu also points back to TOP, so the check for menus already written is met at each
    // depth of the chain.
    records.push_back(Item(2, "TOP"));
    dir.Write("MENUS/" + name(i) + ".MNU", MenuFile(records));
  }
  RunResult run = RunProgramIn("unzent", dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(AfterBanner(run), "MENU: " + name(kDepth - 1) + "\n");
  Lines blocks = MenuBlocks(dir.Read("MENUS.ZNT"));
  // ASSERT, because the loop below indexes up to kDepth - 1 and must not run on a shorter list.
  ASSERT_EQ(blocks.size(), static_cast<std::size_t>(kDepth));
  for (int i : {0, 1, 12345, kDepth - 1}) EXPECT_EQ(blocks[static_cast<std::size_t>(i)], name(i));
}

TEST(UnzentProgramTest, OutputCompilesWithoutReport) {
  MenuRecord text = Item(0, "", "Mail@home @@ and @ more");
  MenuRecord key = Item(3, "C:\\DOORS\\GAME.BAT", "Play");
  key.Key = '@';
  // Half-filled, empty and full bytes, which give the rows XXXX----, ----XXXX, -------- and
  // XXXXXXXX.
  key.Flags = {0x0F, 0xF0, 0x00, 0xFF};
  key.Sec = -1;
  ScratchDir dir;
  WriteBoard(dir, {{"TOP.MNU", {Header("Top @ menu"), text, key, Item(0, "", ""), Item(1, "sub")}},
                   {"SUB.MNU", {Header("@"), Item(2, "TOP")}}});
  RunResult decompile = RunProgramIn("unzent", dir.path());
  ASSERT_EQ(decompile.exit_code, 0) << decompile.output;
  // The compiler reads these two sources beside MENUS.ZNT; empty ones add nothing of their own.
  dir.Write("DEFAULTS.ZNT", "");
  dir.Write("MACROS.ZNT", "");
  RunResult compile = RunProgramIn("zent", dir.path());
  EXPECT_EQ(compile.exit_code, 0) << compile.output;
}

// The decompile of a board's menus, as unzent writes it.
std::string DecompiledOnce(const std::vector<Menu>& menus) {
  // Works in a directory of its own, so no earlier MENUS.ZNT or backup plays a part and the result
  // can serve as the expected text elsewhere.
  ScratchDir dir;
  WriteBoard(dir, menus);
  EXPECT_EQ(RunProgramIn("unzent", dir.path()).exit_code, 0);
  return dir.Read("MENUS.ZNT");
}

// Follows one hand-written source through repeated runs: first to MENUS.BAK, then, when that name
// is needed for a newer source, to a numbered file.
TEST(UnzentProgramTest, HandWrittenSourceIsNeverLostAcrossDecompiles) {
  const std::vector<Menu> board = {{"TOP.MNU", {Header("t"), Item(1, "SUB")}},
                                   {"SUB.MNU", {Header("s")}}};
  const std::string decompiled = DecompiledOnce(board);
  const std::string kHand =
      DosLines({"; the operator's own", "MENU: TOP", "@ITEM:(SUB)", "ENDMENU"});
  ScratchDir dir;
  WriteBoard(dir, board);
  dir.Write("MENUS.ZNT", kHand);
  ASSERT_EQ(RunProgramIn("unzent", dir.path()).exit_code, 0);
  EXPECT_EQ(dir.Read("MENUS.BAK"), kHand);
  // Edited and decompiled again: the hand-written MENUS.BAK is kept aside,
  // under the next free number, each time.
  dir.Write("MENUS.B01", "taken");
  for (const std::string edit : {"; first edit", "; second edit"}) {
    SCOPED_TRACE(edit);
    const std::string edited = dir.Read("MENUS.ZNT") + DosLines({edit});
    // Read before the run, which moves this content on to the numbered name and puts `edited` in
    // its place.
    const std::string bak = dir.Read("MENUS.BAK");
    dir.Write("MENUS.ZNT", edited);
    RunResult run = RunProgramIn("unzent", dir.path());
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const std::string numbered = edit == "; first edit" ? "MENUS.B02" : "MENUS.B03";
    EXPECT_EQ(dir.Read(numbered), bak);
    EXPECT_EQ(dir.Read("MENUS.BAK"), edited);
    EXPECT_EQ(dir.Read("MENUS.ZNT"), decompiled);
    // The order of the two lines matters: the old backup is moved aside before MENUS.ZNT takes its
    // name.
    EXPECT_EQ(run.errors, "unzent: MENUS.BAK: kept as " + numbered +
                              ": it holds a source not written by unzent\n"
                              "unzent: MENUS.ZNT: the earlier file differed from the new one: "
                              "kept as MENUS.BAK\n");
  }
  EXPECT_EQ(dir.Read("MENUS.B01"), "taken");
  EXPECT_EQ(dir.Read("MENUS.B02"), kHand);
  // A MENUS.BAK that unzent wrote itself is replaced as before.
  dir.Write("MENUS.BAK", decompiled);
  dir.Write("MENUS.ZNT", DosLines({"; third edit"}));
  RunResult run = RunProgramIn("unzent", dir.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(dir.Read("MENUS.BAK"), DosLines({"; third edit"}));
  EXPECT_FALSE(dir.Exists("MENUS.B04"));
}

TEST(UnzentProgramTest, HandWrittenBackupWithEveryNumberTakenEndsTheRunWithError5) {
  ScratchDir dir;
  WriteBoard(dir, {{"TOP.MNU", {Header("t")}}});
  const std::string kHand = DosLines({"@MENU:(TOP)"});
  dir.Write("MENUS.BAK", kHand);
  dir.Write("MENUS.ZNT", "edited");
  for (int n = 1; n <= 99; ++n) {
    // Two digits with a leading zero: n = 7 gives MENUS.B07 and n = 42 gives MENUS.B42.
    dir.Write(
        std::string("MENUS.B") + static_cast<char>('0' + n / 10) + static_cast<char>('0' + n % 10),
        "taken");
  }
  const std::vector<std::string> before = dir.List();
  RunResult run = RunProgramIn("unzent", dir.path());
  EXPECT_EQ(run.exit_code, 5);
  EXPECT_NE(run.output.find("Runtime error 005 at 0007:0007."), std::string::npos) << run.output;
  EXPECT_EQ(run.errors,
            "unzent: MENUS.BAK: cannot replace: it holds a source not written by unzent, and "
            "MENUS.B01 to MENUS.B99 are all taken\n");
  EXPECT_EQ(dir.List(), before);
  EXPECT_EQ(dir.Read("MENUS.BAK"), kHand);
  EXPECT_EQ(dir.Read("MENUS.ZNT"), "edited");
}

TEST(UnzentProgramTest, OutputOptionLeavesMenusZntUntouched) {
  const std::vector<Menu> board = {{"TOP.MNU", {Header("t"), Item(1, "SUB")}},
                                   {"SUB.MNU", {Header("s")}}};
  const std::string decompiled = DecompiledOnce(board);
  const std::string kHand = DosLines({"; the operator's own", "@ITEM:(SUB)"});
  ScratchDir dir;
  WriteBoard(dir, board);
  dir.Write("MENUS.ZNT", kHand);
  dir.MakeDirectory("out");
  // A file: replaced whole, its earlier form kept as its .BAK, a
  // hand-written .BAK kept aside as MENUS.BAK is.
  dir.Write("out/NEW.ZNT", kHand + DosLines({"; edited"}));
  dir.Write("out/NEW.BAK", kHand);
  // The name is given in lower case although the file is NEW.ZNT. The existing file must be found
  // and replaced; the listing below would show a second one.
  RunResult run = RunProcess(ProgramPath("unzent"), {"-o", "out/new.znt"}, dir.path());
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  // Where the file system ignores letter case the names are shown as given.
#ifdef _WIN32
  const std::string written = "out\\new.znt", backup = "out\\new.BAK";
#else
  const std::string written = "out/NEW.ZNT", backup = "out/NEW.BAK";
#endif
  EXPECT_EQ(run.errors, "unzent: " + backup + ": kept as " + ShownOnHost("out/NEW.B01") +
                            ": it holds a source not written by unzent\n"
                            "unzent: " +
                            written + ": the earlier file differed from the new one: kept as " +
                            ShownOnHost("out/NEW.BAK") + "\n");
  EXPECT_EQ(dir.Read("out/NEW.ZNT"), decompiled);
  EXPECT_EQ(dir.Read("out/NEW.BAK"), kHand + DosLines({"; edited"}));
  EXPECT_EQ(dir.Read("out/NEW.B01"), kHand);
  EXPECT_EQ(dir.List("out"), (std::vector<std::string>{"NEW.B01", "NEW.BAK", "NEW.ZNT"}));
  // Standard output: the source and nothing else; the screen on standard
  // error.
  run = RunProcess(ProgramPath("unzent"), {"-o", "-"}, dir.path());
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  // The expected text was read from a file, so standard output must carry the same bytes, DOS line
  // ends included.
  EXPECT_EQ(run.output, decompiled);
  EXPECT_EQ(run.errors.substr(0, kBanner.size()), kBanner);
  EXPECT_NE(run.errors.find("MENU: SUB"), std::string::npos) << run.errors;
  EXPECT_EQ(dir.Read("MENUS.ZNT"), kHand);
  // No MENUS.BAK appears, as neither run with -o had any reason to touch the board's own source.
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"CONFIG.BBS", "MENUS", "MENUS.ZNT", "out"}));
}

}  // namespace
}  // namespace zent::testing
