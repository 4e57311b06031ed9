// Whole runs of zent on small boards in scratch directories: the screen a
// user sees (as a pipe receives it), the exit code, the menu files written
// and what is left of MENUS.DAT.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/in_process.h"
#include "tests/support/scratch.h"

namespace zent::testing {
namespace {

using Lines = std::vector<std::string>;

// The size of a menu record in bytes. The last field, bg, is at offset 166, and the size of a file
// divided by this gives its number of records, header included.
constexpr std::size_t kRecord = 167;
// Rows the program prints before its first phase line.
constexpr std::size_t kBannerRows = 4;

// The rows of the first three phases. A report made while MENUS.DAT is being created follows
// directly below them.
const Lines kPhaseLines = {"Reading  DEFAULTS.ZNT", "Reading  MACROS.ZNT", "Creating MENUS.DAT"};

// The fields of one menu record, read at their offsets.
struct Record {
  // In the header, which is record 0, this is 0 unless the source sets it; in an item it is the
  // number after TYPE=.
  int type;
  int sec;
  // Sets A to D in that order, one byte per set.
  std::vector<int> flags;
  std::string text;
  char key;
  std::string data;
  int fg;
  int bg;
};

// The cast keeps bytes from 0x80 up positive, so 0xFF gives 255 and not -1. at() throws past the
// end, which turns a file that is too short into a failed test.
int Byte(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes.at(at));
}

// Takes record `index` apart, counted from 0, so index 2 starts at byte 334. Text and Data are
// stored as a length byte followed by a field of fixed size: Text has its length at 7 and its
// characters from 8, Data at 84 and from 85. What lies beyond the length is not returned.
Record RecordAt(const std::string& file, std::size_t index) {
  const std::size_t at = index * kRecord;
  Record r;
  r.type = Byte(file, at);
  // Low byte first. The cast restores the sign: FF FF is 65535 as an int and becomes -1.
  r.sec = static_cast<std::int16_t>(Byte(file, at + 1) | Byte(file, at + 2) << 8);
  r.flags = {Byte(file, at + 3), Byte(file, at + 4), Byte(file, at + 5), Byte(file, at + 6)};
  r.text = file.substr(at + 8, static_cast<std::size_t>(Byte(file, at + 7)));
  r.key = file.at(at + 83);
  r.data = file.substr(at + 85, static_cast<std::size_t>(Byte(file, at + 84)));
  r.fg = Byte(file, at + 165);
  r.bg = Byte(file, at + 166);
  return r;
}

// A board: CONFIG.BBS with MenuPath MENUS\, an empty menu directory and the
// three sources.
void WriteBoard(const ScratchDir& dir, const Lines& menus, const Lines& macros = {},
                const Lines& defaults = {}) {
  dir.WriteConfig("MENUS\\");
  // zent does not make this directory itself; without it the run ends with error 3.
  dir.MakeDirectory("MENUS");
  dir.Write("DEFAULTS.ZNT", DosLines(defaults));
  dir.Write("MACROS.ZNT", DosLines(macros));
  dir.Write("MENUS.ZNT", DosLines(menus));
}

// The screen rows after the banner.
Lines AfterBanner(const RunResult& run) {
  const Lines rows = ScreenRows(run.output);
  // Without this check a run that printed too little would move the iterator past the end of the
  // rows. An empty result fails the caller's comparison instead.
  if (rows.size() < kBannerRows) return {};
  return Lines(rows.begin() + kBannerRows, rows.end());
}

// `line` counts from 1 and refers to MENUS.ZNT, even when the faulty text came out of a macro.
std::string Heading(int line) {
  return "\u00AB-ERROR in line " + std::to_string(line) + " of MENUS.ZNT-\u00BB";
}

// Numbers from 1, so "; x " with count 3 gives "; x 1", "; x 2" and "; x 3".
Lines Numbered(const std::string& prefix, int count) {
  Lines lines;
  for (int i = 1; i <= count; ++i) lines.push_back(prefix + std::to_string(i));
  return lines;
}

// The call @ITEM:(1,Go on,NEXT) becomes the lines TYPE=1, TEXT=Go on and DATA=NEXT.
const Lines kItemMacro = {"MACRO:ITEM", "TYPE=$0", "TEXT=$1", "DATA=$2", "ENDMAC"};

// A 20- or 25-line menu source with a call that lacks its ")" at `bad_line`.
Lines SourceWithBadCall(int length, int bad_line) {
  // The fill stops one line short to leave room for ENDMENU, so the result has exactly `length`
  // lines.
  Lines menus = {"MENU:A"};
  while (static_cast<int>(menus.size()) < length - 1) menus.push_back("TYPE=1");
  menus.push_back("ENDMENU");
  // `bad_line` counts from 1. It has to lie between the first and the last line, or it would
  // replace MENU:A or ENDMENU.
  menus[static_cast<std::size_t>(bad_line - 1)] = "@ITEM:(1,Go on";
  return menus;
}

// `a` is taken by value, so a shared constant such as kItemMacro stays unchanged.
Lines Concat(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One faulty source per report, with the whole screen compared. Reports come from two places: the
// phase that copies MENUS.ZNT to MENUS.DAT while expanding macros, and the menu builder that reads
// MENUS.DAT afterwards.
TEST(ZentProgramTest, EveryReportOfPhasesThreeAndFour) {
  struct Case {
    const char* what;
    Lines menus;
    Lines macros;
    // The line named in the heading, which is not in every case the line at fault.
    int line;
    Lines message;
    // The offending line as quoted below the message, after macro expansion; unset for the two
    // reports that quote nothing.
    std::optional<std::string> shown;
    // Set for a report of the menu builder: the file name on the progress line.
    std::optional<std::string> building;
  };
  const Lines no_keyword = {"**The following line does not contain a Menu", " *Ostrin keyword:"};
  const Case cases[] = {
      {"line without keyword",
       {"MENU:A", "; 2", "", "TEXT=x", "TYPE=1", " KEY=k", "HELLO THERE", "ENDMENU"},
       {},
       7,
       no_keyword,
       "HELLO THERE",
       {}},
      {"indented TEXT=", {"MENU:A", "  TEXT=Welcome"}, {}, 2, no_keyword, "  TEXT=Welcome", {}},
      {"menu within a menu",
       {"MENU:A", "TYPE=1", "MENU:B"},
       {},
       3,
       {"**Attempt to define a menu within a menu."},
       {},
       {}},
      {"end without menu",
       {"; c", "ENDMENU"},
       {},
       2,
       {"**Attempt to end a menu without starting one."},
       {},
       {}},
      {"undefined macro",
       {"MENU:A", "@NOPE:(1)"},
       kItemMacro,
       2,
       {"**Undefined macron in the following line:"},
       "@NOPE:(1)",
       {}},
      {"flag set A",
       {"MENU:A", "A=bad"},
       {},
       2,
       {"**Flag Set A is invalid in the following line:"},
       "A=bad",
       {}},
      {"flag set B",
       {"MENU:A", "A=XXXXXXXX"},
       {},
       2,
       {"**Flag Set B is invalid in the following line:"},
       "A=XXXXXXXX",
       {}},
      {"flag set C",
       {"MENU:A", "TYPE=1", "A=-------- B=-------- C=--x----- D=--------"},
       {},
       3,
       {"  Flag Set C is invalid in the following line:"},
       "A=-------- B=-------- C=--x----- D=--------",
       {}},
      {"flag set D",
       {"A=-------- B=-------- C=-------- D=-------"},
       {},
       1,
       {"**Flag Set D is invalid in the following line:"},
       "A=-------- B=-------- C=-------- D=-------",
       {}},
      {"call without ) in line 7 of 20: the last line of its chunk",
       SourceWithBadCall(20, 7),
       kItemMacro,
       10,
       {"**Error in call to macro in following line:"},
       "@ITEM:(1,Go on",
       {}},
      {"call without ) in line 23 of 25",
       SourceWithBadCall(25, 23),
       kItemMacro,
       25,
       {"**Error in call to macro in following line:"},
       "@ITEM:(1,Go on",
       {}},
      {"call without ) made by a macro",
       {"MENU:A", "@BAD:(x)", "ENDMENU"},
       Concat(kItemMacro, {"MACRO:BAD", "@ITEM:($0", "ENDMAC"}),
       3,
       {"**Error in call to macro in following line:"},
       "@ITEM:(x",
       {}},
      {"undefined macro called by a macro: the last line of its chunk",
       {"MENU:A", "@OUTER:", "ENDMENU"},
       {"MACRO:OUTER", "TEXT=ok", "@INNR:(1)", "ENDMAC"},
       3,
       {"**Undefined macron in the following line:"},
       "@INNR:(1)",
       {}},
      {"macro calling itself",
       {"MENU:A", "@LOOP:", "ENDMENU"},
       {"MACRO:LOOP", "TYPE=1", "@LOOP:", "ENDMAC"},
       3,
       {"**Macros call each other too deeply in the following line:"},
       "@LOOP:",
       {}},
      {"macro calling itself twice",
       {"MENU:A", "@TWICE:", "ENDMENU"},
       {"MACRO:TWICE", "@TWICE:", "@TWICE:", "ENDMAC"},
       3,
       {"**Macro expansion grows too large in the following line:"},
       "@TWICE:",
       {}},
      {"flag set that only the builder reads",
       {"MENU:A", "TYPE=1", "TEXT=x", "TYPE=2 A=bad", "ENDMENU"},
       {},
       4,
       {"**Flag Set A is invalid in the following line:"},
       "TYPE=2 A=bad",
       "A.MNU"},
      {"flag set made by a macro: the line of the call",
       {"MENU:B", "; x", "@FLAGS:", "TEXT=after", "; 5", "; 6", "; 7", "ENDMENU"},
       {"MACRO:FLAGS", "TYPE=1", "A=X", "ENDMAC"},
       3,
       {"**Flag Set A is invalid in the following line:"},
       "A=X",
       "B.MNU"},
      {"menu name leaving the menu directory",
       {"MENU:OK", "ENDMENU", "MENU:../UP", "ENDMENU"},
       {},
       3,
       {"**Menu name would leave the menu directory in the following line:"},
       "MENU:../UP",
       "../UP.MNU"},
      {"menu name with a backslash, made by a macro",
       {"; a", "@SUB:"},
       {"MACRO:SUB", "MENU:SUB\\X", "TYPE=1", "ENDMENU", "ENDMAC"},
       2,
       {"**Menu name would leave the menu directory in the following line:"},
       "MENU:SUB\\X",
       "SUB\\X.MNU"},
      {"more than 99 items",
       Concat(Concat({"MENU:BIG"}, Lines(100, "TYPE=1")), {"ENDMENU"}),
       {},
       101,
       {"**More than 99 items in one menu at the following line:"},
       "TYPE=1",
       "BIG.MNU"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    WriteBoard(dir, c.menus, c.macros);
    const RunResult run = RunProgramIn("zent", dir.path());
    EXPECT_EQ(run.exit_code, 1);
    Lines expected = kPhaseLines;
    // The builder has already printed its progress row when it finds the fault, so the heading
    // continues that row. A report of the earlier phase starts on a row of its own.
    if (c.building) {
      expected.push_back("Reading  MENUS.DAT");
      expected.push_back("Creating MENU: " + *c.building + "       " + Heading(c.line));
    } else {
      expected.push_back(Heading(c.line));
    }
    expected.insert(expected.end(), c.message.begin(), c.message.end());
    if (c.shown) expected.push_back(*c.shown);
    expected.push_back("");
    EXPECT_EQ(AfterBanner(run), expected) << run.output;
    // MENUS.DAT is deleted at the end of a complete run, so after a report it is still there.
    EXPECT_TRUE(dir.Exists("MENUS.DAT"));
    // Only menus completed before the report are there; nothing half made.
    for (const std::string& name : dir.List("MENUS")) EXPECT_EQ(name, "OK.MNU");
    // MENUS lies directly in the board directory, so this is where MENU:../UP would have landed.
    EXPECT_FALSE(dir.Exists("UP.MNU"));
  }
}

// Two menus without a fault. The first name also shows how a file name is made: blanks are dropped
// and letters raised, so "Main Menu" becomes MAINMENU.MNU.
TEST(ZentProgramTest, CompleteRunShowsEachPhaseAndDeletesMenusDat) {
  ScratchDir dir;
  WriteBoard(dir, {"MENU: Main Menu", "ENDMENU", "MENU:b", "TYPE=1", "ENDMENU"});
  const RunResult run = RunProgramIn("zent", dir.path());
  EXPECT_EQ(run.exit_code, 0);
  // Both menus were created, but the progress row holds just the last name, since one name is
  // written over the other.
  EXPECT_EQ(AfterBanner(run), Concat(kPhaseLines, {"Reading  MENUS.DAT", "Creating MENU: B.MNU",
                                                   "Deleting MENUS.DAT"}));
  EXPECT_FALSE(dir.Exists("MENUS.DAT"));
  EXPECT_EQ(dir.List("MENUS"), (Lines{"B.MNU", "MAINMENU.MNU"}));
  // A menu without items is still a file of one record, its header.
  EXPECT_EQ(dir.Read("MENUS/MAINMENU.MNU").size(), kRecord);
  EXPECT_EQ(dir.Read("MENUS/B.MNU").size(), 2 * kRecord);
}

// Follows the values of DEFAULTS.ZNT through a header and two items. A record starts from the
// defaults, and lines after it in the source replace single fields.
TEST(ZentProgramTest, MenuWithMacrosAndDefaultsByteForByte) {
  ScratchDir dir;
  WriteBoard(dir,
             {"; the main menu", "MENU:MAIN", "Text=Welcome", "@ITEM:(1,Go on,NEXT)",
              "@ITEM:(7,Mail the sysop,DOOR.BAT)", "TEXT=Mail sysop@@board", "Key=@@", " FG=12",
              "ENDMENU"},
             kItemMacro,
             {"; board defaults", "SEC=20", "A=X------- B=-X------ C=-------- D=-------X", "KEY=!",
              "TEXT=none", "DATA=nothing", "FG=3", "BG=1"});
  ASSERT_EQ(RunProgramIn("zent", dir.path()).exit_code, 0);
  const std::string file = dir.Read("MENUS/MAIN.MNU");
  ASSERT_EQ(file.size(), 3 * kRecord);

  const Record header = RecordAt(file, 0);
  EXPECT_EQ(header.type, 0);
  EXPECT_EQ(header.sec, 20);
  // The places count from the lowest bit: X------- is 1, -X------ is 2 and -------X is 128.
  EXPECT_EQ(header.flags, (std::vector<int>{1, 2, 0, 128}));
  EXPECT_EQ(header.text, "Welcome");
  EXPECT_EQ(header.key, '!');
  // The header has no DATA= line of its own, so the default shows through here as well.
  EXPECT_EQ(header.data, "nothing");
  EXPECT_EQ(header.fg, 3);
  EXPECT_EQ(header.bg, 1);

  const Record go = RecordAt(file, 1);
  EXPECT_EQ(go.type, 1);
  EXPECT_EQ(go.sec, 20);
  EXPECT_EQ(go.text, "Go on");
  EXPECT_EQ(go.key, '!');
  EXPECT_EQ(go.data, "NEXT");
  EXPECT_EQ(go.fg, 3);

  // The lines after the second call still belong to the item that the call opened. TEXT= replaces
  // the macro's "Mail the sysop", while TYPE and DATA keep what the call gave them.
  const Record mail = RecordAt(file, 2);
  EXPECT_EQ(mail.type, 7);
  EXPECT_EQ(mail.text, "Mail sysop@board");
  EXPECT_EQ(mail.data, "DOOR.BAT");
  EXPECT_EQ(mail.key, '@');
  EXPECT_EQ(mail.fg, 12);
  EXPECT_EQ(mail.flags, (std::vector<int>{1, 2, 0, 128}));
  // Bytes past the length of Text and Data are zeros.
  for (std::size_t i = 2 * kRecord + 8 + mail.text.size(); i < 2 * kRecord + 83; ++i) {
    // Text runs from byte 8 to byte 82 of the record. With 16 characters in it, the bytes from 24
    // on must be zero and not remains of the longer text that stood there before.
    EXPECT_EQ(file[i], '\0') << i;
  }
}

// The limit of twelve counts the extension: ABCDEFGH.MNU just fits, nine letters leave room for
// .MN, and twelve leave none. In the last name the blanks go first and the cut comes after, so its
// twelve letters all survive.
TEST(ZentProgramTest, MenuFileNamesAreCutToTwelveCharacters) {
  ScratchDir dir;
  WriteBoard(dir, {"MENU:ABCDEFGH", "ENDMENU", "MENU:BCDEFGHIJ", "ENDMENU", "MENU:CDEFGHIJKL",
                   "ENDMENU", "MENU:DEFGHIJKLMN", "ENDMENU", "MENU:EFGHIJKLMNOP", "ENDMENU",
                   "MENU:f g h i j k l m n o p q", "ENDMENU"});
  ASSERT_EQ(RunProgramIn("zent", dir.path()).exit_code, 0);
#ifdef _WIN32
  // Windows drops the dot at the end of a file name.
  const std::string cut_at_the_dot = "DEFGHIJKLMN";
#else
  // Eleven letters and the dot make twelve, so the name ends in its dot.
  const std::string cut_at_the_dot = "DEFGHIJKLMN.";
#endif
  EXPECT_EQ(dir.List("MENUS"), (Lines{"ABCDEFGH.MNU", "BCDEFGHIJ.MN", "CDEFGHIJKL.M",
                                      cut_at_the_dot, "EFGHIJKLMNOP", "FGHIJKLMNOPQ"}));
}

// A menu file is replaced once its menu is complete. FIRST is finished before the fault in TOP is
// met and is new; TOP has a good item before the bad one, yet its old file must not be touched.
TEST(ZentProgramTest, MenuThatFailsLeavesItsEarlierFileAsItWas) {
  ScratchDir dir;
  WriteBoard(dir,
             {"MENU:FIRST", "TYPE=1", "ENDMENU", "MENU:TOP", "TYPE=1", "TYPE=1 A=bad", "ENDMENU"});
  dir.Write("MENUS/TOP.MNU", "the working menu");
  dir.Write("MENUS/FIRST.MNU", "replaced");
  EXPECT_EQ(RunProgramIn("zent", dir.path()).exit_code, 1);
  EXPECT_EQ(dir.Read("MENUS/TOP.MNU"), "the working menu");
  EXPECT_EQ(dir.Read("MENUS/FIRST.MNU").size(), 2 * kRecord);
  // The exact listing shows that no half-written file was left behind.
  EXPECT_EQ(dir.List("MENUS"), (Lines{"FIRST.MNU", "TOP.MNU"}));
}

// Failures of the file system end the run with the DOS error number as exit code: 3 for a path
// that does not exist and 5 for access denied.
TEST(ZentProgramTest, MenuFilesThatCannotBeWrittenAreRuntimeErrors) {
  struct Case {
    const char* what;
    bool make_menu_directory;
    bool read_only_top;
    int exit_code;
  } const cases[] = {
      {"no menu directory", false, false, 3},
      {"read-only menu file", true, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    // The board is set up by hand because WriteBoard would make the menu directory that the first
    // case must lack.
    dir.WriteConfig("MENUS\\");
    for (const char* name : {"DEFAULTS.ZNT", "MACROS.ZNT"}) dir.Write(name, "");
    dir.Write("MENUS.ZNT", DosLines({"MENU:TOP", "TYPE=1", "ENDMENU"}));
    if (c.make_menu_directory) dir.MakeDirectory("MENUS");
    if (c.read_only_top) {
      dir.Write("MENUS/TOP.MNU", "kept");
      // The default option of permissions() replaces the mode, so the owner's right to write is
      // gone afterwards.
      std::filesystem::permissions(dir.PathOf("MENUS/TOP.MNU"), std::filesystem::perms::owner_read);
    }
    const RunResult run = RunProgramIn("zent", dir.path());
    EXPECT_EQ(run.exit_code, c.exit_code);
    const Lines rows = AfterBanner(run);
    ASSERT_FALSE(rows.empty());
    // Two zeros in front suffice because both codes have one digit.
    const std::string error = "Runtime error 00" + std::to_string(c.exit_code) + " at ";
    // rfind with position 0 tests whether the row starts with this text; what follows "at " is
    // left open.
    EXPECT_EQ(rows.back().rfind("Creating MENU: TOP.MNU       " + error, 0), 0u) << run.output;
    EXPECT_TRUE(dir.Exists("MENUS.DAT"));
    if (c.read_only_top) {
      EXPECT_EQ(dir.Read("MENUS/TOP.MNU"), "kept");
      EXPECT_EQ(dir.List("MENUS"), Lines{"TOP.MNU"});
    }
  }
}

// The end of the source also ends an open menu, without a report. ENDMENU with a comment behind it
// gives the same result as no ENDMENU: a header and two items.
TEST(ZentProgramTest, LastMenuWithoutItsEndIsWrittenWithWhatItHas) {
  struct Case {
    const char* what;
    Lines menus;
  } const cases[] = {
      {"no ENDMENU", {"MENU:A", "TYPE=1", "TYPE=2"}},
      {"ENDMENU with a comment", {"MENU:A", "TYPE=1", "TYPE=2", "ENDMENU ; done"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    WriteBoard(dir, c.menus);
    ASSERT_EQ(RunProgramIn("zent", dir.path()).exit_code, 0);
    const std::string file = dir.Read("MENUS/A.MNU");
    ASSERT_EQ(file.size(), 3 * kRecord);
    EXPECT_EQ(RecordAt(file, 2).type, 2);
    EXPECT_FALSE(dir.Exists("MENUS.DAT"));
  }
}

// An at sign that calls no macro is ordinary text. A doubled one becomes single, though not
// throughout a line, as Data shows.
TEST(ZentProgramTest, LiteralAtSignsAndCallsOfNoMacroAreCopied) {
  ScratchDir dir;
  WriteBoard(dir, {"MENU:A", "TEXT=mail me@home", "TYPE=1", "TEXT=sysop@@board.example",
                   "DATA=a@@b@@c", "KEY=@@", "ENDMENU"});
  ASSERT_EQ(RunProgramIn("zent", dir.path()).exit_code, 0);
  const std::string file = dir.Read("MENUS/A.MNU");
  ASSERT_EQ(file.size(), 2 * kRecord);
  EXPECT_EQ(RecordAt(file, 0).text, "mail me@home");
  EXPECT_EQ(RecordAt(file, 1).text, "sysop@board.example");
  // Just the first pair is reduced: a@@b@@c becomes a@b@@c.
  EXPECT_EQ(RecordAt(file, 1).data, "a@b@@c");
  EXPECT_EQ(RecordAt(file, 1).key, '@');
}

// Twelve arguments for the ten placeholders $0 to $9. The expected Data ends in 10, which is what
// $1 followed by a plain 0 gives.
TEST(ZentProgramTest, ArgumentsPastTheTenthAreIgnored) {
  ScratchDir dir;
  WriteBoard(dir, {"MENU:A", "@ARGS:(0,1,2,3,4,5,6,7,8,9,10,11)", "ENDMENU"},
             {"MACRO:ARGS", "TYPE=1", "TEXT=$0$1$2$3$4$5$6$7$8$9", "DATA=$9 $10", "ENDMAC"});
  ASSERT_EQ(RunProgramIn("zent", dir.path()).exit_code, 0);
  const Record item = RecordAt(dir.Read("MENUS/A.MNU"), 1);
  EXPECT_EQ(item.text, "0123456789");
  EXPECT_EQ(item.data, "9 10");
}

// A chunk that grows to thousands of lines is written whole, and a report of
// the builder after it still names the right MENUS.ZNT line.
TEST(ZentProgramTest, LargeExpansionKeepsLineNumbers) {
  Lines macros = {"MACRO:BIG"};
  // The body is comment lines, so the expansion becomes large without adding items to a menu.
  for (const std::string& line : Numbered("; $0 ", 500)) macros.push_back(line);
  macros.push_back("ENDMAC");
  Lines menus = {"MENU:A"};
  for (int i = 1; i <= 10; ++i) menus.push_back("@BIG:(" + std::to_string(i) + ")");
  menus.back() = "ENDMENU";
  menus.push_back("@BIG:(x)");
  menus.push_back("; 13");
  menus.push_back("MENU:B");
  menus.push_back("TYPE=1 A=-------- B=-------- C=-------- D=bad");  // line 15
  ScratchDir dir;
  WriteBoard(dir, menus, macros);
  const RunResult run = RunProgramIn("zent", dir.path());
  EXPECT_EQ(run.exit_code, 1);
  // The newline between heading and message makes sure that number and fault belong to the same
  // report.
  EXPECT_NE(run.output.find(Heading(15) + "\n**Flag Set D is invalid in the following line:"),
            std::string::npos)
      << run.output;

  // MENUS.DAT is left behind, complete.
  const std::string dat = dir.Read("MENUS.DAT");
  Lines expected = {"MENU:A"};
  for (int i = 1; i <= 9; ++i) {
    for (const std::string& line : Numbered("; " + std::to_string(i) + " ", 500)) {
      expected.push_back(line);
    }
  }
  expected.push_back("ENDMENU");
  for (const std::string& line : Numbered("; x ", 500)) expected.push_back(line);
  expected.insert(expected.end(), menus.begin() + 12, menus.end());
  EXPECT_EQ(dat, DosLines(expected));
  EXPECT_EQ(dir.Read("MENUS/A.MNU").size(), kRecord);
}

// Compiles the example board from the source tree and checks that its menus link up.
TEST(ZentProgramTest, ExampleBoardCompiles) {
  const std::filesystem::path example = SourcePath("examples/bbs");
  ScratchDir dir;
  // The run writes into the board directory, so it works on a copy and leaves the source tree as
  // it is.
  std::filesystem::copy(example, dir.path(), std::filesystem::copy_options::recursive);

  // DOS files as they ship: CR LF line ends, a CONFIG.BBS record with MENUS\.
  for (const char* name : {"DEFAULTS.ZNT", "MACROS.ZNT", "MENUS.ZNT"}) {
    const std::string text = dir.Read(name);
    ASSERT_FALSE(text.empty()) << name;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << name << " byte " << i;
      }
    }
  }
  const std::string config = dir.Read("CONFIG.BBS");
  ASSERT_EQ(config.size(), 9711u);
  // MenuPath is a length byte of 6 followed by the six characters of MENUS\, which makes 7 bytes.
  EXPECT_EQ(config.substr(355, 7), std::string("\x06MENUS\\", 7));

  const RunResult run = RunProgramIn("zent", dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_FALSE(dir.Exists("MENUS.DAT"));
  // README.TXT came with the copied directory; the run leaves it beside the menus.
  EXPECT_EQ(dir.List("MENUS"), (Lines{"DOORS.MNU", "FILES.MNU", "MESSAGES.MNU", "README.TXT",
                                      "SYSOP.MNU", "TOP.MNU"}));
  // Every menu below TOP leads back to it; TOP leads to each of them.
  const std::string top = dir.Read("MENUS/TOP.MNU");
  Lines linked;
  // Starts at 1 because record 0 is the header and links to nothing.
  for (std::size_t i = 1; i < top.size() / kRecord; ++i) {
    const Record item = RecordAt(top, i);
    if (item.type == 1 || item.type == 2) linked.push_back(item.data);
    if (item.text.find('@') != std::string::npos) {
      // A single at sign is fine in the finished text; a pair would mean that the source's @@ was
      // not reduced.
      EXPECT_EQ(item.text.find("@@"), std::string::npos) << item.text;
    }
  }
  EXPECT_EQ(linked, (Lines{"MESSAGES", "FILES", "DOORS", "SYSOP"}));
  for (const char* name : {"DOORS", "FILES", "MESSAGES", "SYSOP"}) {
    const std::string menu = dir.Read("MENUS/" + std::string(name) + ".MNU");
    // At least two records, so that the last one read below is an item and not the header.
    ASSERT_GE(menu.size(), 2 * kRecord) << name;
    const Record back = RecordAt(menu, menu.size() / kRecord - 1);
    EXPECT_EQ(back.type, 1) << name;
    EXPECT_EQ(back.data, "TOP") << name;
    EXPECT_EQ(back.key, 'Q') << name;
  }
}

}  // namespace
}  // namespace zent::testing
