#include "compiler/menu_builder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/program.h"
#include "compiler/defaults.h"
#include "compiler/report_error.h"
#include "tests/support/in_process.h"

namespace zent {
namespace {

using Lines = std::vector<std::string>;

using testing::DosLines;
using testing::ReportHeading;
using testing::RowTexts;
using testing::Sandbox;

std::string Heading(int line) { return ReportHeading(line, "MENUS.ZNT"); }

// A record as every slot starts with the starting defaults.
MenuRecord Fresh() {
  MenuRecord record;
  record.Type = 0;
  record.Sec = 10;
  record.Key = '?';
  record.Fg = 7;
  record.Bg = 0;
  return record;
}

class BuilderTest : public ::testing::Test, protected Sandbox {
 protected:
  void SetUp() override {
    Defaults = DefaultValues{};
    ResetExpander();
    LineNumber = 0;
    disk.AddDirectory("MENUS");
    console.SetColor(kGreen);
  }

  int Build(const Lines& dat, std::string_view menu_path = "MENUS\\") {
    disk.AddFile("MENUS.DAT", DosLines(dat));
    BbsConfig config;
    config.MenuPath = menu_path;
    return RunInstalled([&](FileSession& files) { BuildMenuFiles(files, config); });
  }

  std::vector<std::string> Rows() const { return RowTexts(console); }
};

TEST_F(BuilderTest, TopExampleGivesTwoRecordsByteForByte) {
  ASSERT_EQ(Build({"MENU: TOP", "Text=Main", " HiF=15", " HiB=1", "  Fg=7", "  Bg=0", "TYPE=1",
                   "Text=Go", "Data=SUB", " Sec=10", " Key=G", "  Fg=3", "  Bg=0", "ENDMENU"}),
            0)
      << console.ScreenText();
  const std::string bytes = disk.Bytes("MENUS/TOP.MNU");
  ASSERT_EQ(bytes.size(), 334u);
  std::string expected(334, '\0');
  // Header: Type 15, Sec 1, no flags, Text "Main", Key '?', no Data, Fg 7, Bg 0.
  expected[0] = 15;
  expected[1] = 1;
  expected[7] = 4;
  expected.replace(8, 4, "Main");
  expected[83] = '?';
  expected[165] = 7;
  // Item: Type 1, Sec 10, no flags, Text "Go", Key 'G', Data "SUB", Fg 3, Bg 0.
  const std::size_t item = 167;
  expected[item + 0] = 1;
  expected[item + 1] = 10;
  expected[item + 7] = 2;
  expected.replace(item + 8, 2, "Go");
  expected[item + 83] = 'G';
  expected[item + 84] = 3;
  expected.replace(item + 85, 3, "SUB");
  expected[item + 165] = 3;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(bytes[i])),
              static_cast<int>(static_cast<unsigned char>(expected[i])))
        << "record " << i / 167 + 1 << " offset " << i % 167;
  }
  EXPECT_FALSE(disk.HasFile("MENUS.DAT"));
}

TEST_F(BuilderTest, MenuLines) {
  struct Case {
    Lines lines;
    std::uint16_t current;
    std::function<void(MenuRecord&)> change;  // from Fresh() to the expected slot
  } const cases[] = {
      {{"Text=Main"}, 1, [](MenuRecord& r) { r.Text = "Main"; }},
      {{"TEXT= Main=1"}, 1, [](MenuRecord& r) { r.Text = " Main=1"; }},
      {{"TEXT=" + std::string(100, 't')}, 1, [](MenuRecord& r) { r.Text = std::string(75, 't'); }},
      {{"data=" + std::string(100, 'd')}, 1, [](MenuRecord& r) { r.Data = std::string(80, 'd'); }},
      {{"DATA=a A=bad FG=3"}, 1, [](MenuRecord& r) { r.Data = "a A=bad FG=3"; }},
      {{" TEXT=Hello"}, 1, [](MenuRecord&) {}},
      {{"; FG=3", "\t;TYPE=1"}, 1, [](MenuRecord&) {}},
      {{" HiF=15"}, 1, [](MenuRecord& r) { r.Type = 15; }},
      {{"HIF=300"}, 1, [](MenuRecord& r) { r.Type = 44; }},
      {{" HiB=1"}, 1, [](MenuRecord& r) { r.Sec = 1; }},
      {{"SEC=-1"}, 1, [](MenuRecord& r) { r.Sec = -1; }},
      {{"Sec=40000"}, 1, [](MenuRecord& r) { r.Sec = -25536; }},
      {{"FG=7 "}, 1, [](MenuRecord& r) { r.Fg = 0; }},
      {{"Fg=$0E"}, 1, [](MenuRecord& r) { r.Fg = 14; }},
      {{"FG=1 BG=4"}, 1, [](MenuRecord& r) { r.Fg = 0; }},
      {{"  Bg=4"}, 1, [](MenuRecord& r) { r.Bg = 4; }},
      {{" Key=x"}, 1, [](MenuRecord& r) { r.Key = 'x'; }},
      {{"KEY= "}, 1, [](MenuRecord& r) { r.Key = ' '; }},
      {{"KEY="}, 1, [](MenuRecord& r) { r.Key = ' '; }},
      {{"X=1 KEY=q"}, 1, [](MenuRecord& r) { r.Key = '1'; }},
      {{"A=X------- B=-X------ C=--X----- D=-------X"},
       1,
       [](MenuRecord& r) {
         r.Flags = {1, 2, 4, 128};
       }},
      // The first test that holds decides: SEC= before TYPE=.
      {{"TYPE=1 SEC=5"}, 1, [](MenuRecord& r) { r.Sec = 0; }},
      {{"  TYPE=1"}, 1, [](MenuRecord&) {}},
      {{"ENDMENU"}, 1, [](MenuRecord&) {}},
      {{"Text=Main", "type=7"}, 2, [](MenuRecord& r) { r.Type = 7; }},
      {{"TYPE=1", "HIF=9", "HIB=3", "TEXT=Go"},
       2,
       [](MenuRecord& r) {
         r.Type = 9;
         r.Sec = 3;
         r.Text = "Go";
       }},
      {{"TYPE=1", "TYPE=2", "TYPE=$FF"}, 4, [](MenuRecord& r) { r.Type = 255; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front());
    StartMenuRecords();
    for (const std::string& line : c.lines) ApplyMenuLine(line);
    ASSERT_EQ(CurrentRecord, c.current);
    MenuRecord expected = Fresh();
    c.change(expected);
    EXPECT_EQ(RecordTable[CurrentRecord - 1], expected);
    if (c.current > 1) {
      EXPECT_EQ(RecordTable[0].Type, 0) << "the header keeps Type 0";
    }
  }
}

TEST_F(BuilderTest, SlotsStartFromTheDefaults) {
  Defaults.Sec = 5;
  Defaults.Flags = {1, 0, 0, 2};
  Defaults.Text = "t";
  Defaults.Key = 'k';
  Defaults.Data = "d";
  Defaults.Fg = 14;
  Defaults.Bg = 1;
  StartMenuRecords();
  ApplyMenuLine("TYPE=3");
  MenuRecord expected;
  expected.Sec = 5;
  expected.Flags = {1, 0, 0, 2};
  expected.Text = "t";
  expected.Key = 'k';
  expected.Data = "d";
  expected.Fg = 14;
  expected.Bg = 1;
  EXPECT_EQ(RecordTable[0], expected);
  expected.Type = 3;
  EXPECT_EQ(RecordTable[1], expected);
  EXPECT_EQ(RecordTable[99].Type, 0);
}

TEST_F(BuilderTest, InvalidFlagSetsAreReportedShowingTheLine) {
  struct Case {
    std::string line;
    std::string_view message;
  } const cases[] = {
      {" DATA=x", messages::kFlagSetA},
      {"a=XXXXXXXX B=-------- C=-------- D=--------", messages::kFlagSetA},
      {"A=XXXXXXXX", messages::kFlagSetB},
      {"A=-------- B=-------- C=x------- D=--------", messages::kFlagSetC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Console fresh;
    HostScope scope(fresh, disk);
    LineNumber = 6;
    StartMenuRecords();
    EXPECT_EQ(RunInstalled([&] { ApplyMenuLine(c.line); }), kExitSourceError);
    EXPECT_EQ(fresh.RowText(1), Heading(6));
    EXPECT_EQ(fresh.RowText(2), c.message);
    EXPECT_EQ(fresh.RowText(3), c.line);
  }
}

TEST_F(BuilderTest, MenuFileNames) {
  struct Case {
    std::string line;
    std::string file_name;
  } const cases[] = {
      {"MENU: TOP", "TOP.MNU"},
      {"MENU: Main Menu", "MAINMENU.MNU"},
      {"menu:\tfi les\t", "FILES.MNU"},
      {"MENU:ABCDEFGH", "ABCDEFGH.MNU"},
      {"MENU:ABCDEFGHI", "ABCDEFGHI.MN"},
      {"MENU:ABCDEFGHIJ", "ABCDEFGHIJ.M"},
      {"MENU:abcdefghijk", "ABCDEFGHIJK."},
      {"MENU:ABCDEFGHIJKL", "ABCDEFGHIJKL"},
      {"MENU:ABCDEFGHIJKLMNOP", "ABCDEFGHIJKL"},
      {"MENU:", ".MNU"},
      {"MENU:a:b", "A:B.MNU"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(MenuFileNameOf(c.line), c.file_name);
  }
}

TEST_F(BuilderTest, ProgressLineIsRewrittenForEveryMenu) {
  ASSERT_EQ(Build({"; before", "MENU: Main Menu", "ENDMENU", "MENU:ab", "ENDMENU"}), 0);
  EXPECT_EQ(Rows(), (Lines{"Reading  MENUS.DAT", "Creating MENU: AB.MNU", "Deleting MENUS.DAT"}));
  for (int col = 1; col <= 18; ++col) EXPECT_EQ(console.CellAt(col, 1).color, kGreen) << col;
  for (int col = 1; col <= 15; ++col) EXPECT_EQ(console.CellAt(col, 2).color, kCyan) << col;
  for (int col = 16; col <= 21; ++col) EXPECT_EQ(console.CellAt(col, 2).color, kLightCyan) << col;
  for (int col = 1; col <= 18; ++col) EXPECT_EQ(console.CellAt(col, 3).color, kLightCyan) << col;
  EXPECT_EQ(console.color(), kLightCyan);
  EXPECT_EQ(disk.FilePaths(), (std::set<std::string>{"MENUS/AB.MNU", "MENUS/MAINMENU.MNU"}));
}

TEST_F(BuilderTest, WithoutMenusNothingIsBuiltAndTheEndIsCyan) {
  ASSERT_EQ(Build({"; only a comment", "TYPE=1"}), 0);
  EXPECT_EQ(Rows(), (Lines{"Reading  MENUS.DAT", "", "Deleting MENUS.DAT"}));
  for (int col = 1; col <= 18; ++col) EXPECT_EQ(console.CellAt(col, 3).color, kCyan) << col;
  EXPECT_EQ(console.color(), kCyan);
  EXPECT_TRUE(disk.FilePaths().empty());
}

TEST_F(BuilderTest, RecordsWrittenAndWhereAMenuEnds) {
  struct Case {
    const char* what;
    Lines dat;
    std::vector<std::pair<std::string, std::size_t>> records;  // file, records
  } const cases[] = {
      {"no items", {"MENU:A", "ENDMENU"}, {{"A.MNU", 1}}},
      {"three items", {"MENU:A", "TYPE=1", "TYPE=1", "TYPE=1", "ENDMENU"}, {{"A.MNU", 4}}},
      {"end menu in any form",
       {"MENU:A", "TYPE=1", " end Menu ", "TYPE=2", "MENU:B", "ENDMENU"},
       {{"A.MNU", 2}, {"B.MNU", 1}}},
      {"ENDMENU with a comment ends nothing",
       {"MENU:A", "ENDMENU ; end", "TYPE=1", "ENDMENU"},
       {{"A.MNU", 2}}},
      {"MENUS.DAT ends inside a menu", {"MENU:A", "TYPE=1", "TYPE=1"}, {{"A.MNU", 3}}},
      {"MENUS.DAT ends after ENDMENU ; end", {"MENU:A", "TYPE=1", "ENDMENU ; end"}, {{"A.MNU", 2}}},
      {"the later menu of a name wins",
       {"MENU:A", "TYPE=1", "ENDMENU", "MENU: a", "ENDMENU"},
       {{"A.MNU", 1}}},
      {"99 items",
       [] {
         Lines dat{"MENU:A"};
         for (int i = 0; i < 99; ++i) dat.push_back("TYPE=1");
         return dat;
       }(),
       {{"A.MNU", 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDisk fresh;
    fresh.AddDirectory("MENUS");
    HostScope scope(console, fresh);
    fresh.AddFile("MENUS.DAT", DosLines(c.dat));
    BbsConfig config;
    config.MenuPath = "MENUS/";
    ASSERT_EQ(RunInstalled([&](FileSession& files) { BuildMenuFiles(files, config); }), 0);
    std::set<std::string> expected_files;
    for (const auto& [file, records] : c.records) {
      expected_files.insert("MENUS/" + file);
      EXPECT_EQ(fresh.Bytes("MENUS/" + file).size(), records * 167) << file;
    }
    EXPECT_EQ(fresh.FilePaths(), expected_files);
  }
}

TEST_F(BuilderTest, MenuPathIsUsedWholeAsPrefix) {
  struct Case {
    std::string menu_path;
    std::string file;
  } const cases[] = {{"", "TOP.MNU"}, {"MENUS\\", "MENUS/TOP.MNU"}, {"MENUS", "MENUSTOP.MNU"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu_path);
    MemoryDisk fresh;
    fresh.AddDirectory("MENUS");
    HostScope scope(console, fresh);
    fresh.AddFile("MENUS.DAT", DosLines({"MENU:TOP", "ENDMENU"}));
    BbsConfig config;
    config.MenuPath = c.menu_path;
    ASSERT_EQ(RunInstalled([&](FileSession& files) { BuildMenuFiles(files, config); }), 0);
    EXPECT_EQ(fresh.FilePaths(), std::set<std::string>{c.file});
  }
}

// A menu that cannot be completed leaves the earlier file of its name as it
// was and nothing else behind; menus completed before it stay.
TEST_F(BuilderTest, FailedMenuLeavesTheEarlierFileAsItWas) {
  struct Case {
    const char* what;
    Lines dat;
    long write_budget;
    int exit_code;
  } const cases[] = {
      {"invalid flag set", {"MENU:B", "ENDMENU", "MENU:A", "TYPE=1", "A=bad", "ENDMENU"}, -1, 1},
      {"too many items",
       [] {
         Lines dat{"MENU:B", "ENDMENU", "MENU:A"};
         for (int i = 0; i < 100; ++i) dat.push_back("TYPE=1");
         return dat;
       }(),
       -1, 1},
      {"full disk", {"MENU:B", "ENDMENU", "MENU:A", "TYPE=1", "ENDMENU"}, 200, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDisk fresh;
    fresh.AddDirectory("MENUS");
    fresh.AddFile("MENUS/A.MNU", "earlier menu");
    fresh.AddFile("MENUS.DAT", DosLines(c.dat));
    Console screen;
    HostScope scope(screen, fresh);
    fresh.FailWritesAfter(c.write_budget);
    BbsConfig config;
    config.MenuPath = "MENUS\\";
    EXPECT_EQ(RunInstalled([&](FileSession& files) { BuildMenuFiles(files, config); }), c.exit_code)
        << screen.ScreenText();
    EXPECT_EQ(fresh.Bytes("MENUS/A.MNU"), "earlier menu");
    EXPECT_EQ(fresh.Bytes("MENUS/B.MNU").size(), 167u);
    EXPECT_EQ(fresh.FilePaths(),
              (std::set<std::string>{"MENUS.DAT", "MENUS/A.MNU", "MENUS/B.MNU"}));
  }
}

// The menu files still in flight when a report ends the run are put in place
// after it; one of them failing to be made durable is no second report: the
// screen ends with the report, standard error says what failed, and neither
// that file nor any later one is in place.
TEST_F(BuilderTest, MenuFileFailingAfterAReportShowsNoSecondReport) {
  MemoryDisk fresh;
  fresh.AddDirectory("MENUS");
  fresh.AddFile("MENUS.DAT", DosLines({"MENU:B", "ENDMENU", "MENU:A/C", "ENDMENU"}));
  Console screen;
  HostScope scope(screen, fresh);
  fresh.FailSyncsAfter(0);
  MenusDatOrigins = {{4, 1}};
  BbsConfig config;
  config.MenuPath = "MENUS\\";
  EXPECT_EQ(RunInstalled([&](FileSession& files) { BuildMenuFiles(files, config); }),
            kExitSourceError);
  const Lines rows = RowTexts(screen);
  ASSERT_EQ(rows.size(), 5u) << screen.ScreenText();
  EXPECT_EQ(rows[1], "Creating MENU: A/C.MNU       " + Heading(3));
  EXPECT_EQ(rows[2], messages::kUnsafeMenuName);
  EXPECT_EQ(rows[3], "MENU:A/C");
  EXPECT_EQ(rows[4], "");
  EXPECT_EQ(screen.ErrorLines(),
            Lines{"zent: MENUS/B.MNU: cannot write: " + std::string(std::strerror(EIO))});
  EXPECT_EQ(fresh.FilePaths(), std::set<std::string>{"MENUS.DAT"});
}

TEST_F(BuilderTest, MenuFileThatCannotBeCreatedIsARuntimeError) {
  disk.AddFile("MENUS/A.MNU", "kept", /*writable=*/false);
  EXPECT_EQ(Build({"MENU:A", "ENDMENU"}), 5);
  EXPECT_EQ(disk.Bytes("MENUS/A.MNU"), "kept");
  EXPECT_NE(Rows().back().find("Runtime error 005 at "), std::string::npos) << Rows().back();

  MemoryDisk no_directory;
  HostScope scope(console, no_directory);
  no_directory.AddFile("MENUS.DAT", DosLines({"MENU:A", "ENDMENU"}));
  BbsConfig config;
  config.MenuPath = "NOSUCH\\";
  EXPECT_EQ(RunInstalled([&](FileSession& files) { BuildMenuFiles(files, config); }), 3);
  EXPECT_EQ(no_directory.FilePaths(), std::set<std::string>{"MENUS.DAT"});
}

TEST_F(BuilderTest, MenuNameLeavingTheMenuDirectoryIsReported) {
  const std::string lines[] = {"MENU:../X", "MENU:A\\B", "menu:sub/dir", "MENU:A\x1B[2J",
                               "MENU:A\x7F"};
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    MemoryDisk fresh;
    fresh.AddDirectory("MENUS");
    fresh.AddFile("MENUS.DAT", DosLines({"MENU:OK", "ENDMENU", line, "TYPE=1", "ENDMENU"}));
    Console screen;
    HostScope scope(screen, fresh);
    MenusDatOrigins = {{5, 1}};
    BbsConfig config;
    config.MenuPath = "MENUS\\";
    EXPECT_EQ(RunInstalled([&](FileSession& files) { BuildMenuFiles(files, config); }),
              kExitSourceError);
    EXPECT_EQ(screen.RowText(3), messages::kUnsafeMenuName);
    EXPECT_EQ(screen.RowText(4), line);
    EXPECT_NE(screen.RowText(2).find(Heading(3)), std::string::npos) << screen.RowText(2);
    EXPECT_EQ(fresh.FilePaths(), (std::set<std::string>{"MENUS.DAT", "MENUS/OK.MNU"}));
  }
}

// A menu file that would be DEFAULTS.ZNT (twelve characters, so nothing of
// ".MNU" is left after the cut) in the board directory is refused before it
// is created; in a menu directory of its own the same name is a menu.
TEST_F(BuilderTest, MenuFileThatWouldBeABoardFileIsReported) {
  const struct {
    const char* menu_path;
    const char* line;
    bool refused;
  } cases[] = {
      {"", "MENU:DEFAULTS.ZNT", true},         {"", "menu:defaults.znt", true},
      {".\\", "MENU:DEFAULTS.ZNT", true},      {"", "MENU:DEFAULTS.ZNTXY", true},
      {"MENUS\\", "MENU:DEFAULTS.ZNT", false}, {"", "MENU:DEFAULTS", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.menu_path) + " " + c.line);
    MemoryDisk fresh;
    fresh.AddDirectory("MENUS");
    fresh.AddFile("defaults.znt", "the sources");
    fresh.AddFile("MENUS.DAT", DosLines({c.line, "TYPE=1", "ENDMENU"}));
    Console screen;
    HostScope scope(screen, fresh);
    MenusDatOrigins = {{3, 1}};
    BbsConfig config;
    config.MenuPath = c.menu_path;
    const int exit_code = RunInstalled([&](FileSession& files) { BuildMenuFiles(files, config); });
    if (c.refused) {
      EXPECT_EQ(exit_code, kExitSourceError);
      EXPECT_EQ(screen.RowText(3), messages::kUnsafeMenuName);
      EXPECT_EQ(screen.RowText(4), c.line);
      EXPECT_EQ(fresh.FilePaths(), (std::set<std::string>{"MENUS.DAT", "defaults.znt"}));
    } else {
      EXPECT_EQ(exit_code, kExitSuccess) << screen.ScreenText();
      EXPECT_EQ(fresh.FilePaths().size(), 2u);  // the menu file; MENUS.DAT is deleted
    }
    EXPECT_EQ(fresh.Bytes("defaults.znt"), "the sources");
  }
}

TEST_F(BuilderTest, MoreThan99ItemsIsReportedAtTheTypeLineOfThe101stRecord) {
  Lines dat{"MENU:A"};
  for (int i = 0; i < 105; ++i) dat.push_back("TYPE=" + std::to_string(i + 1));
  MenusDatOrigins = {{106, 1}};
  EXPECT_EQ(Build(dat), kExitSourceError);
  const Lines rows = Rows();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1], "Creating MENU: A.MNU       " + Heading(101));
  EXPECT_EQ(rows[2], messages::kTooManyItems);
  EXPECT_EQ(rows[3], "TYPE=100");
  EXPECT_FALSE(disk.HasFile("MENUS/A.MNU"));
  EXPECT_TRUE(disk.HasFile("MENUS.DAT"));
}

TEST_F(BuilderTest, ReportsNameTheMenusZntLineTheDatLineCameFrom) {
  // MENUS.ZNT lines 1 and 2 gave one line each, line 3 none, line 4 three.
  MenusDatOrigins = {{2, 1}, {1, 0}, {1, 3}};
  EXPECT_EQ(Build({"MENU:A", "TYPE=1", "TEXT=x", "KEY=k", "A=bad"}), kExitSourceError);
  EXPECT_EQ(Rows(), (Lines{"Reading  MENUS.DAT", "Creating MENU: A.MNU       " + Heading(4),
                           std::string(messages::kFlagSetA), "A=bad", ""}));
  EXPECT_EQ(console.color(), kGreen);
}

}  // namespace
}  // namespace zent
