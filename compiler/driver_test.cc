/*
 * Compiles small boards in memory and checks what the driver itself adds: the order of the phases,
 * the lines that announce them, and where a run stops. CompileBoard lays out the sources and runs
 * Compile with the sink that ends at the first report. The tests then read the screen by row,
 * counting from the first row below the banner, and look on the disk for what was or was not made.
 */
#include "compiler/driver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/file_session.h"
#include "common/program.h"
#include "compiler/compile_run.h"
#include "tests/support/in_process.h"

namespace zent {
namespace {

using Lines = std::vector<std::string>;

using testing::ConfigRecord;
using testing::DosLines;
using testing::ExpectReport;
using testing::Report;
using testing::RowTexts;
using testing::Sandbox;

// The banner takes rows 1 to 4; the phases' lines start at row 5.
constexpr int kFirstPhaseRow = 5;

// A board in memory, compiled in-process on a fresh run with the compile's
// sink. A source that is nullopt is missing.
int CompileBoard(Sandbox& box, const std::optional<std::string>& defaults,
                 const std::optional<std::string>& macros, const std::string& menus) {
  // The configuration names the menu directory, which must exist on the disk as well, since the
  // tests look for the compiled menu in it.
  box.disk.AddFile("CONFIG.BBS", ConfigRecord("MENUS\\"));
  box.disk.AddDirectory("MENUS");
  if (defaults) box.disk.AddFile("DEFAULTS.ZNT", *defaults);
  if (macros) box.disk.AddFile("MACROS.ZNT", *macros);
  box.disk.AddFile("MENUS.ZNT", menus);
  // Sink and run are made inside the call, on the session it hands over, so each board starts with
  // no macros, defaults or line counts from another.
  return RunInstalled(box.console, box.disk, [](FileSession& files) {
    ShowAndEndSink sink(files.console);
    CompileRun run(files, sink);
    Compile(run);
  });
}

// The line before each phase, in green.
TEST(CompileTest, EachPhaseIsAnnouncedInGreen) {
  Sandbox box;
  // The smallest board that still takes every phase through its work: no defaults, a macro without
  // lines, and a menu that uses it.
  ASSERT_EQ(CompileBoard(box, "", DosLines({"MACRO:A", "ENDMAC"}),
                         DosLines({"MENU:TOP", "@A:", "ENDMENU"})),
            0)
      << box.console.ScreenText();
  const Lines phases = {"Reading  DEFAULTS.ZNT", "Reading  MACROS.ZNT", "Creating MENUS.DAT",
                        "Reading  MENUS.DAT"};
  const Lines rows = RowTexts(box.console);
  // Four phase lines from row 5 on end at row 8, so at least 8 rows are needed before the loop
  // reads them.
  ASSERT_GE(rows.size(), kFirstPhaseRow + phases.size() - 1) << box.console.ScreenText();
  for (std::size_t i = 0; i < phases.size(); ++i) {
    const int row = kFirstPhaseRow + static_cast<int>(i);
    EXPECT_EQ(box.console.RowText(row), phases[i]);
    // Checked cell by cell, so a colour change within a line would be noticed too.
    for (int col = 1; col <= static_cast<int>(phases[i].size()); ++col) {
      EXPECT_EQ(box.console.CellAt(col, row).color, kGreen) << "row " << row << " col " << col;
    }
  }
  EXPECT_EQ(rows.back(), "Deleting MENUS.DAT");
  EXPECT_EQ(box.disk.Bytes("MENUS/TOP.MNU").size(), 167u);
}

// A fault in DEFAULTS.ZNT or MACROS.ZNT shows right after the line of its
// phase, and no later phase starts.
TEST(CompileTest, FaultsOfTheFirstTwoPhasesFollowTheirLine) {
  const std::string nested = "**Attempt to define a macro within a macro.";
  const Lines no_keyword = {"**The following line does not contain a Menu", " *Ostrin keyword:"};
  // Without a `report` the case expects a missing source: `file` is then unused and only the start
  // of the run-time error is compared.
  struct Case {
    const char* what;
    std::optional<std::string> defaults;
    std::optional<std::string> macros;
    Lines before;  // the phase lines shown before the fault
    int exit_code;
    std::string file;
    std::optional<Report> report;  // none: run-time error 2
  } const cases[] = {
      {"bad DEFAULTS.ZNT line",
       DosLines({"SEC=5", "hello"}),
       "",
       {"Reading  DEFAULTS.ZNT"},
       1,
       "DEFAULTS.ZNT",
       Report{2, no_keyword, "hello"}},
      {"no DEFAULTS.ZNT", std::nullopt, "", {"Reading  DEFAULTS.ZNT"}, 2, "", std::nullopt},
      {"macro within a macro",
       "",
       DosLines({"MACRO:A", "MACRO:B", "ENDMAC"}),
       {"Reading  DEFAULTS.ZNT", "Reading  MACROS.ZNT"},
       1,
       "MACROS.ZNT",
       Report{2, {nested}, std::nullopt}},
      {"no MACROS.ZNT",
       "",
       std::nullopt,
       {"Reading  DEFAULTS.ZNT", "Reading  MACROS.ZNT"},
       2,
       "",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    // MENUS.ZNT is sound in every case, so a missing menu can only come from the fault in the
    // earlier source.
    EXPECT_EQ(CompileBoard(box, c.defaults, c.macros, DosLines({"MENU:TOP", "ENDMENU"})),
              c.exit_code);
    for (std::size_t i = 0; i < c.before.size(); ++i) {
      EXPECT_EQ(box.console.RowText(kFirstPhaseRow + static_cast<int>(i)), c.before[i]);
    }
    // The fault takes the very next row: 6 after one phase line, 7 after two. A line from a later
    // phase in between would fail the comparison.
    const int fault_row = kFirstPhaseRow + static_cast<int>(c.before.size());
    if (c.report) {
      ExpectReport(box.console, fault_row, c.file, *c.report);
    } else {
      EXPECT_EQ(box.console.RowText(fault_row).substr(0, 21), "Runtime error 002 at ");
    }
    // Neither the intermediate file nor the menu exists, which shows that the run ended before the
    // third phase left anything on the disk.
    EXPECT_FALSE(box.disk.HasFile("MENUS.DAT"));
    EXPECT_FALSE(box.disk.HasFile("MENUS/TOP.MNU"));
  }
}

}  // namespace
}  // namespace zent
