#include "compiler/menu_builder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/file_session.h"
#include "common/program.h"
#include "compiler/compile_run.h"
#include "compiler/defaults.h"
#include "compiler/report_error.h"
#include "tests/support/in_process.h"
#include "tests/support/recording_sink.h"

namespace zent {
namespace {

using Lines = std::vector<std::string>;

using testing::DosLines;
using testing::RecordingSink;
using testing::ReportHeading;
using testing::RowTexts;
using testing::ShownOnHost;
using testing::Sandbox;

std::string Heading(int line) { return ReportHeading(line, "MENUS.ZNT"); }

// A record as every slot starts with the starting defaults.
MenuRecord Fresh() {
  // Must agree with what a new CompileRun holds in Defaults, or the MenuLines cases fail; Flags,
  // Text and Data stay at MenuRecord's initial values.
  MenuRecord record;
  record.Type = 0;
  record.Sec = 10;
  record.Key = '?';
  record.Fg = 7;
  record.Bg = 0;
  return record;
}

// BuildMenuFiles as a compile runs it, with the menu directory `menu_path`:
// on a fresh run of the file session the program's run makes (a run keeps
// the menu directory it found at its first menu), whose menus_dat_origins are
// `origins`, on `console` and `disk`. The exit code.
int BuildIn(Console& console, Disk& disk, std::string_view menu_path,
            const std::vector<OriginRun>& origins = {}) {
  BbsConfig config;
  config.MenuPath = menu_path;
  return RunInstalled(console, disk, [&](FileSession& files) {
    ShowAndEndSink sink(console);
    CompileRun run(files, sink);
    for (const OriginRun& origin : origins) run.menus_dat_origins.push_back(origin);
    BuildMenuFiles(run, config);
  });
}

// `run` is a fresh one for each test, whose reports end it as a compile's
// do; each build makes a run of its own.
class BuilderTest : public ::testing::Test, protected Sandbox {
 protected:
  void SetUp() override {
    disk.AddDirectory("MENUS");
    // Green is the colour the first progress line is written in and the one a report leaves
    // behind, so the colour checks need it set before a build.
    console.SetColor(kGreen);
  }

  int Build(const Lines& dat, std::string_view menu_path = "MENUS\\",
            const std::vector<OriginRun>& origins = {}) {
    disk.AddFile("MENUS.DAT", DosLines(dat));
    return BuildIn(console, disk, menu_path, origins);
  }

  std::vector<std::string> Rows() const { return RowTexts(console); }

  // ApplyLine and StartRecords never reach the output.
  struct NoOutput final : MenuOutput {
    std::optional<std::string> MenuFileOf(CompileRun&, std::string_view) override {
      return std::nullopt;
    }
    void MenuOpens(CompileRun&, const MenuBuilder&, const std::string&) override {}
    void MenuEnds(CompileRun&, const MenuBuilder&) override {}
  };

  FileSession files{console, disk};
  ShowAndEndSink sink{console};
  CompileRun run{files, sink};
  NoOutput no_output;
  MenuBuilder builder{run, no_output};
};

TEST_F(BuilderTest, TopExampleGivesTwoRecordsByteForByte) {
  ASSERT_EQ(Build({"MENU: TOP", "Text=Main", " HiF=15", " HiB=1", "  Fg=7", "  Bg=0", "TYPE=1",
                   "Text=Go", "Data=SUB", " Sec=10", " Key=G", "  Fg=3", "  Bg=0", "ENDMENU"}),
            0)
      << console.ScreenText();
  const std::string bytes = disk.Bytes("MENUS/TOP.MNU");
  // Two records of 167 bytes: Type 1, Sec 2 with the low byte first, flags 4, Text a length byte
  // and 75, Key 1, Data a length byte and 80, Fg 1, Bg 1.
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
    // Byte by byte, so that a failure names its place: i = 250 is record 2, offset 83, the item's
    // Key. The casts print values from 0 to 255.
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
    builder.StartRecords();
    for (const std::string& line : c.lines) EXPECT_TRUE(builder.ApplyLine(line)) << line;
    ASSERT_EQ(builder.record_count(), c.current);
    MenuRecord expected = Fresh();
    c.change(expected);
    EXPECT_EQ(builder.records()[builder.record_count() - 1], expected);
    if (c.current > 1) {
      EXPECT_EQ(builder.records()[0].Type, 0) << "the header keeps Type 0";
    }
  }
}

TEST_F(BuilderTest, SlotsStartFromTheDefaults) {
  run.defaults.sec = 5;
  run.defaults.flags = {1, 0, 0, 2};
  run.defaults.text = "t";
  run.defaults.key = 'k';
  run.defaults.data = "d";
  run.defaults.fg = 14;
  run.defaults.bg = 1;
  builder.StartRecords();
  EXPECT_TRUE(builder.ApplyLine("TYPE=3"));
  MenuRecord expected;
  expected.Sec = 5;
  expected.Flags = {1, 0, 0, 2};
  expected.Text = "t";
  expected.Key = 'k';
  expected.Data = "d";
  expected.Fg = 14;
  expected.Bg = 1;
  EXPECT_EQ(builder.records()[0], expected);
  expected.Type = 3;
  EXPECT_EQ(builder.records()[1], expected);
  EXPECT_EQ(builder.records()[99].Type, 0);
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
    ShowAndEndSink fresh_sink(fresh);
    FileSession fresh_files(fresh, disk);
    CompileRun fresh_run(fresh_files, fresh_sink);
    MenuBuilder fresh_builder(fresh_run, no_output);
    fresh_run.line_number = 6;
    fresh_builder.StartRecords();
    EXPECT_EQ(RunInstalled(fresh, disk, [&] { fresh_builder.ApplyLine(c.line); }),
              kExitSourceError);
    EXPECT_EQ(fresh.RowText(1), Heading(6));
    EXPECT_EQ(fresh.RowText(2), c.message);
    EXPECT_EQ(fresh.RowText(3), c.line);
  }
}

TEST_F(BuilderTest, MenuFileNames) {
  // With n letters n + 4 characters reach the second cut: 8 letters make exactly 12, 9 lose the U,
  // 11 keep only the dot and 12 leave no room for an extension. Only the first colon ends the
  // keyword, so "a:b" keeps its own.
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
  // Both menus write to row 2. The longer name comes first, so letters of MAINMENU.MNU left after
  // AB.MNU would show here.
  EXPECT_EQ(Rows(), (Lines{"Reading  MENUS.DAT", "Creating MENU: AB.MNU", "Deleting MENUS.DAT"}));
  // The columns follow the text: "Creating MENU: " is 15 long and AB.MNU takes 16 to 21. The last
  // row is written in the light cyan that the menu's name left set.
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
  // No menu name has been shown to switch the colour to light cyan, so the last row is cyan.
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
    fresh.AddFile("MENUS.DAT", DosLines(c.dat));
    ASSERT_EQ(BuildIn(console, fresh, "MENUS/"), 0);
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
    fresh.AddFile("MENUS.DAT", DosLines({"MENU:TOP", "ENDMENU"}));
    ASSERT_EQ(BuildIn(console, fresh, c.menu_path), 0);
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
    fresh.FailWritesAfter(c.write_budget);
    EXPECT_EQ(BuildIn(screen, fresh, "MENUS\\"), c.exit_code) << screen.ScreenText();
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
  fresh.FailSyncsAfter(0);
  EXPECT_EQ(BuildIn(screen, fresh, "MENUS\\", {{4, 1}}), kExitSourceError);
  const Lines rows = RowTexts(screen);
  ASSERT_EQ(rows.size(), 5u) << screen.ScreenText();
  EXPECT_EQ(rows[1], "Creating MENU: A/C.MNU       " + Heading(3));
  EXPECT_EQ(rows[2], messages::kUnsafeMenuName);
  EXPECT_EQ(rows[3], "MENU:A/C");
  EXPECT_EQ(rows[4], "");
  EXPECT_EQ(screen.ErrorLines(), Lines{"zent: " + ShownOnHost("MENUS/B.MNU") +
                                       ": cannot write: " + std::string(std::strerror(EIO))});
  EXPECT_EQ(fresh.FilePaths(), std::set<std::string>{"MENUS.DAT"});
}

TEST_F(BuilderTest, MenuFileThatCannotBeCreatedIsARuntimeError) {
  disk.AddFile("MENUS/A.MNU", "kept", /*writable=*/false);
  EXPECT_EQ(Build({"MENU:A", "ENDMENU"}), 5);
  EXPECT_EQ(disk.Bytes("MENUS/A.MNU"), "kept");
  EXPECT_NE(Rows().back().find("Runtime error 005 at "), std::string::npos) << Rows().back();

  MemoryDisk no_directory;
  no_directory.AddFile("MENUS.DAT", DosLines({"MENU:A", "ENDMENU"}));
  EXPECT_EQ(BuildIn(console, no_directory, "NOSUCH\\"), 3);
  EXPECT_EQ(no_directory.FilePaths(), std::set<std::string>{"MENUS.DAT"});
}

// A device name would open the device on DOS and Windows instead of a file
// in the menu directory: refused on every host.
// A device name is refused as one, whatever the host: it would open the
// device on DOS and Windows.
TEST_F(BuilderTest, MenuNameLeavingTheMenuDirectoryIsReported) {
  const struct {
    std::string line;
    std::string_view message;
  } cases[] = {
      {"MENU:../X", messages::kUnsafeMenuName},    {"MENU:A\\B", messages::kUnsafeMenuName},
      {"menu:sub/dir", messages::kUnsafeMenuName}, {"MENU:A\x1B[2J", messages::kUnsafeMenuName},
      {"MENU:A\x7F", messages::kUnsafeMenuName},   {"MENU:CON", messages::kDeviceMenuName},
      {"menu:lpt1", messages::kDeviceMenuName},    {"MENU:Nul", messages::kDeviceMenuName},
      {"MENU:aux.txt", messages::kDeviceMenuName},
  };
  for (const auto& [line, message] : cases) {
    SCOPED_TRACE(line);
    MemoryDisk fresh;
    fresh.AddDirectory("MENUS");
    fresh.AddFile("MENUS.DAT", DosLines({"MENU:OK", "ENDMENU", line, "TYPE=1", "ENDMENU"}));
    Console screen;
    EXPECT_EQ(BuildIn(screen, fresh, "MENUS\\", {{5, 1}}), kExitSourceError);
    EXPECT_EQ(screen.RowText(3), message);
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
    const int exit_code = BuildIn(screen, fresh, c.menu_path, {{3, 1}});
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
  EXPECT_EQ(Build(dat, "MENUS\\", {{106, 1}}), kExitSourceError);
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
  EXPECT_EQ(
      Build({"MENU:A", "TYPE=1", "TEXT=x", "KEY=k", "A=bad"}, "MENUS\\", {{2, 1}, {1, 0}, {1, 3}}),
      kExitSourceError);
  EXPECT_EQ(Rows(), (Lines{"Reading  MENUS.DAT", "Creating MENU: A.MNU       " + Heading(4),
                           std::string(messages::kFlagSetA), "A=bad", ""}));
  // The menu's name was shown in light cyan; the report puts back the colour the console had
  // before the build.
  EXPECT_EQ(console.color(), kGreen);
}

// What becomes of the menus fed to the builder, as plain events.
struct RecordingOutput final : MenuOutput {
  void MenuStarts(CompileRun& /*run*/, std::string_view file_name) override {
    events.push_back("starts " + std::string(file_name));
  }
  // No menu directory: the menu opens with its bare file name.
  std::optional<std::string> MenuFileOf(CompileRun& /*run*/,
                                        std::string_view /*file_name*/) override {
    return std::nullopt;
  }
  void MenuOpens(CompileRun& /*run*/, const MenuBuilder& /*menu*/,
                 const std::string& path) override {
    events.push_back("opens " + path);
  }
  void MenuEnds(CompileRun& /*run*/, const MenuBuilder& menu) override {
    events.push_back("ends " + menu.menu_file_name() + " " + std::to_string(menu.record_count()));
    last_records.assign(menu.records().begin(), menu.records().begin() + menu.record_count());
  }
  void MenuPassedOver(CompileRun& /*run*/, const MenuBuilder& menu) override {
    events.push_back("passed over " + menu.menu_file_name());
  }

  Lines events;
  std::vector<MenuRecord> last_records;  // of the latest menu that ended
};

// When the run goes on after a report: a menu with too many items or a name
// that is refused is passed over to its ENDMENU and the next menu is built;
// a bad flag set leaves its record's flags as they were.
TEST(MenuBuilderFeedTest, AfterAReportTheBuildGoesOn) {
  const std::string flags_a = "A=X------- B=-------- C=-------- D=--------";
  struct Case {
    const char* what;
    Lines dat;  // MENUS.DAT, line k from MENUS.ZNT line k
    Lines events;
    std::int32_t error_line;
    ProblemKind kind;
    std::array<std::uint8_t, 4> last_flags;  // of the last record of the last menu built
  } const cases[] = {
      {"too many items",
       [&] {
         Lines dat{"MENU:A"};
         for (int i = 0; i < 100; ++i) dat.push_back("TYPE=1");
         for (const char* line :
              {"TEXT=late", "A=bad", "MENU:C", "ENDMENU", "MENU:B", "TYPE=2", "ENDMENU"}) {
           dat.push_back(line);
         }
         return dat;
       }(),
       {"starts A.MNU", "opens A.MNU", "passed over A.MNU", "starts B.MNU", "opens B.MNU",
        "ends B.MNU 2"},
       101,
       ProblemKind::kTooManyItems,
       {0, 0, 0, 0}},
      {"name leaving the menu directory",
       {"MENU:../X", "TYPE=1", flags_a, "ENDMENU", "MENU:B", "ENDMENU"},
       {"starts ../X.MNU", "passed over ../X.MNU", "starts B.MNU", "opens B.MNU", "ends B.MNU 1"},
       1,
       ProblemKind::kBadMenuName,
       {0, 0, 0, 0}},
      {"bad flag set",
       {"MENU:A", "TYPE=1", flags_a, "A=X------- B=bad", "KEY=k", "ENDMENU"},
       {"starts A.MNU", "opens A.MNU", "ends A.MNU 2"},
       4,
       ProblemKind::kBadFlagSet,
       {1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    RecordingSink recorder;
    FileSession files(box.console, box.disk);
    CompileRun run(files, recorder);
    RecordingOutput output;
    MenuBuilder builder(run, output);
    for (std::size_t i = 0; i < c.dat.size(); ++i) {
      run.line_number = static_cast<std::int32_t>(i + 1);
      builder.Feed(c.dat[i]);
    }
    builder.End();
    EXPECT_EQ(output.events, c.events);
    ASSERT_FALSE(output.last_records.empty());
    EXPECT_EQ(output.last_records.back().Flags, c.last_flags);
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_EQ(recorder.errors[0].line, c.error_line);
    EXPECT_EQ(recorder.errors[0].problem.kind, c.kind);
    EXPECT_EQ(box.console.RowCount(), 0);
  }
}

}  // namespace
}  // namespace zent
