/*
 * Runs the macro reader over small library texts and checks the tables, the screen and the reports
 * it leaves behind. A test builds a Sandbox first, since the FileSession and through it the
 * CompileRun rest on its console and disk; ReadLibrary then puts the text on that disk and runs
 * the phase, and the results are read from run.macros. The sink decides what a report does: with
 * ShowAndEndSink the run ends with exit code 1 and the report on the screen, with RecordingSink it
 * goes on and the report is kept in sink.errors.
 */
#include "compiler/macro_library.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/file_session.h"
#include "common/program.h"
#include "compiler/compile_run.h"
#include "compiler/report_error.h"
#include "tests/support/in_process.h"
#include "tests/support/recording_sink.h"

namespace zent {
namespace {

using testing::DosLines;
using testing::ExpectReport;
using testing::RecordingSink;
using testing::Sandbox;

// Reads `file` as MACROS.ZNT into the tables of `run`; returns the exit code.
int ReadLibrary(CompileRun& run, Sandbox& box, const std::string& file) {
  // The phase reads through the disk that the FileSession of `run` was built with, so `run` and
  // `box` must belong together.
  box.disk.AddFile("MACROS.ZNT", file);
  return RunInstalled(box.console, box.disk, [&] { ReadMacroLibrary(run); });
}

// What a test expects of one macro_table entry. The header_line is left out; the test of runs that
// go on after a report compares it separately.
struct Entry {
  std::string name;
  std::uint32_t first_line;
  std::uint32_t line_count;
};

// Copies the body lines of the whole library in stored order, so one comparison covers both their
// text and their order across the borders between macros.
std::vector<std::string> AllLines(const MacroLibrary& library) {
  std::vector<std::string> lines;
  for (const auto& line : library.macro_lines) lines.push_back(line.str());
  return lines;
}

void ExpectEntries(const MacroLibrary& library, const std::vector<Entry>& expected) {
  // The sizes must agree before the loop indexes macro_table by the expected count. A failed
  // ASSERT leaves only this helper; the calling test goes on with its next check.
  ASSERT_EQ(library.macro_table.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE("entry " + std::to_string(k + 1));
    EXPECT_EQ(library.macro_table[k].name.str(), expected[k].name);
    EXPECT_EQ(library.macro_table[k].first_line, expected[k].first_line);
    EXPECT_EQ(library.macro_table[k].line_count, expected[k].line_count);
  }
}

TEST(ReadMacroLibraryTest, EntriesAndBodies) {
  // Five characters more than the 90 that are kept, so the cut shows in the stored line.
  const std::string long_line(95, 'L');
  struct Case {
    std::vector<std::string> lines;
    std::vector<Entry> entries;
    std::vector<std::string> body_lines;
  } const cases[] = {
      {{}, {}, {}},
      {{"; only comments", "", " \t "}, {}, {}},
      {{"MACRO:ONE", "a", "b", "ENDMAC", "MACRO:TWO", "ENDMAC", "MACRO:THREE", "c", "d", "e",
        "ENDMAC"},
       {{"ONE", 1, 2}, {"TWO", 3, 0}, {"THREE", 3, 3}},
       {"a", "b", "c", "d", "e"}},
      {{"MACRO:Menu1", "ENDMAC", "MACRO:VeryLongName", "ENDMAC", "MACRO: menu1", "ENDMAC",
        "MACRO:x  ", "ENDMAC", "HEADER", "ENDMAC", "nocolonverylongheader", "ENDMAC",
        "MACRO:", "ENDMAC", "Mac:ab:cd", "ENDMAC"},
       {{"MENU1", 1, 0},
        {"VERYLONGNA", 1, 0},
        {" MENU1", 1, 0},
        {"X  ", 1, 0},
        {"HEADER", 1, 0},
        {"NOCOLONVER", 1, 0},
        {"", 1, 0},
        {"AB:CD", 1, 0}},
       {}},
      // Between macros only a ";" in column 1 is a comment.
      {{";comment", "", "  \t", "  ; note", "TYPE=1", "endmac"}, {{"  ; NOTE", 1, 1}}, {"TYPE=1"}},
      // Body lines are stored as read, cut to 90; the closing line may hold
      // blanks anywhere, but nothing else.
      {{"MACRO:B", "; inside", "", "  Text=Mixed Case  ", " MACRO:X", "ENDMAC ; done", long_line,
        "End Mac", "MACRO:C", "x", "  endmac  "},
       {{"B", 1, 6}, {"C", 7, 1}},
       {"; inside", "", "  Text=Mixed Case  ", " MACRO:X", "ENDMAC ; done", long_line.substr(0, 90),
        "x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(DosLines(c.lines));
    Sandbox box;
    ShowAndEndSink sink(box.console);
    FileSession files(box.console, box.disk);
    CompileRun run(files, sink);
    // Exit code 0 also shows that nothing was reported, because this sink would have ended the run
    // with 1. The screen text is there to explain a failure.
    ASSERT_EQ(ReadLibrary(run, box, DosLines(c.lines)), 0) << box.console.ScreenText();
    ExpectEntries(run.macros, c.entries);
    EXPECT_EQ(AllLines(run.macros), c.body_lines);
    // No case leaves its last macro unclosed, so nothing may still be open at the end.
    EXPECT_FALSE(run.macros.open_macro.has_value());
  }
}

// "Reading  MACROS.ZNT" is the driver's (driver_test.cc): the phase writes
// nothing but its reports and leaves the colour as it found it.
TEST(ReadMacroLibraryTest, WritesNothingAndLeavesTheColour) {
  Sandbox box;
  // A colour set before the run makes any change that the phase does not undo visible afterwards.
  box.console.SetColor(kCyan);
  ShowAndEndSink sink(box.console);
  FileSession files(box.console, box.disk);
  CompileRun run(files, sink);
  ASSERT_EQ(ReadLibrary(run, box, DosLines({"MACRO:A", "ENDMAC"})), 0);
  EXPECT_EQ(box.console.RowCount(), 0);
  EXPECT_EQ(box.console.color(), kCyan);
}

TEST(ReadMacroLibraryTest, ReportsNamingMacrosZntWithoutTheLine) {
  const std::string nested = "**Attempt to define a macro within a macro.";
  const std::string not_ended = "**Macro definition not ended with ENDMAC.";
  struct Case {
    std::string file;
    int line;
    std::string message;
  } const cases[] = {
      {DosLines({"MACRO:A", "TYPE=1", "Macro:X", "ENDMAC"}), 3, nested},
      {DosLines({";c", "", "MACRO:A", "MACRO:X", "ENDMAC"}), 4, nested},
      {DosLines({"MACRO:A", "TYPE=1"}), 2, not_ended},
      {DosLines({"MACRO:A", "ENDMAC", "", "MACRO:B"}), 4, not_ended},
      {DosLines({"MACRO:A", "x"}) + "\x1A" + DosLines({"ENDMAC"}), 2, not_ended},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Sandbox box;
    box.console.SetColor(kGreen);
    ShowAndEndSink sink(box.console);
    FileSession files(box.console, box.disk);
    CompileRun run(files, sink);
    // The first report ends the run, hence exit code 1.
    EXPECT_EQ(ReadLibrary(run, box, c.file), 1);
    ExpectReport(box.console, 1, "MACROS.ZNT", {c.line, {c.message}, std::nullopt});
  }
}

// When the run goes on after a report: a MACRO: line inside a macro stores
// the macro read so far and starts the next one; a file that ends inside a
// body stores what it has.
TEST(ReadMacroLibraryTest, AfterAReportTheMacrosSoFarAreStored) {
  Sandbox box;
  // This sink lets the run go on, so all three reports come from one pass and the exit code stays
  // 0.
  RecordingSink sink;
  FileSession files(box.console, box.disk);
  CompileRun run(files, sink);
  ASSERT_EQ(ReadLibrary(run, box,
                        DosLines({"MACRO:A", "x", "MACRO:B", "y1", "y2", "ENDMAC", "", "MACRO:C",
                                  "MACRO:D", "z"})),
            0);
  // C is interrupted by MACRO:D before it has a body line, so it gets a count of 0 and shares
  // first_line 4 with D, which owns "z". The interrupting header is not stored as a body line.
  ExpectEntries(run.macros, {{"A", 1, 1}, {"B", 2, 2}, {"C", 4, 0}, {"D", 4, 1}});
  EXPECT_EQ(AllLines(run.macros), (std::vector<std::string>{"x", "y1", "y2", "z"}));
  std::vector<std::int32_t> header_lines;
  for (const MacroEntry& entry : run.macros.macro_table) header_lines.push_back(entry.header_line);
  EXPECT_EQ(header_lines, (std::vector<std::int32_t>{1, 3, 8, 9}));
  EXPECT_FALSE(run.macros.open_macro.has_value());
  for (const char* name : {"A", "B", "C", "D"}) {
    EXPECT_NE(FindMacro(run.macros, name), 0u) << name;
  }

  struct Expected {
    std::int32_t line;
    ProblemKind kind;
  } const expected[] = {{3, ProblemKind::kMacroInMacro},
                        {9, ProblemKind::kMacroInMacro},
                        {10, ProblemKind::kMacroNotEnded}};
  ASSERT_EQ(sink.errors.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(sink.errors[i].file, SourceFile::kMacros) << i;
    EXPECT_EQ(sink.errors[i].line, expected[i].line) << i;
    EXPECT_EQ(sink.errors[i].problem.kind, expected[i].kind) << i;
    EXPECT_FALSE(sink.errors[i].shown.has_value()) << i;
  }
  EXPECT_EQ(box.console.RowCount(), 0);
}

// "Reading  MACROS.ZNT" before it is the driver's (driver_test.cc).
TEST(ReadMacroLibraryTest, MissingFileIsRuntimeError2) {
  Sandbox box;
  ShowAndEndSink sink(box.console);
  FileSession files(box.console, box.disk);
  CompileRun run(files, sink);
  // ReadLibrary would put a MACROS.ZNT on the disk, so the phase is run directly here. The exit
  // code is the number of the runtime error.
  EXPECT_EQ(RunInstalled(box.console, box.disk, [&] { ReadMacroLibrary(run); }), 2);
  // Only the first 21 characters are compared, exactly the fixed text; what follows "at" is left
  // open.
  EXPECT_EQ(box.console.RowText(1).substr(0, 21), "Runtime error 002 at ");
}

// Headers are upper-cased when stored, so "MACRO:a" becomes a second A and the answer 3 shows that
// the later entry wins. The lookup itself changes nothing: "a" finds nothing, and VERYLONGNAME is
// not cut to meet the stored VERYLONGNA.
TEST(FindMacroTest, LatestExactMatchWins) {
  Sandbox box;
  ShowAndEndSink sink(box.console);
  FileSession files(box.console, box.disk);
  CompileRun run(files, sink);
  ASSERT_EQ(ReadLibrary(run, box,
                        DosLines({"MACRO:A", "1", "ENDMAC", "MACRO:B", "2", "ENDMAC", "MACRO:a",
                                  "3", "ENDMAC", "MACRO:B", "ENDMAC", "MACRO: C", "ENDMAC",
                                  "MACRO:VeryLongName", "ENDMAC"})),
            0);
  struct Case {
    std::string name;
    std::size_t entry;
  } const cases[] = {
      {"A", 3},  {"B", 4},  {" C", 5}, {"VERYLONGNA", 6},   {"a", 0}, {"C", 0},
      {"A ", 0}, {" A", 0}, {"", 0},   {"VERYLONGNAME", 0}, {"Z", 0}, {"VeryLongNa", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindMacro(run.macros, c.name), c.entry) << "name \"" << c.name << "\"";
  }
  EXPECT_EQ(BodyOf(run.macros, 3).count, 1u);
  EXPECT_EQ(BodyOf(run.macros, 3).first->str(), "3");
  // The second B has no body and comes after the last of the three stored lines, so only its count
  // is checked and `first` is not read.
  EXPECT_EQ(BodyOf(run.macros, 4).count, 0u);
}

TEST(FindMacroTest, EmptyNameIsAName) {
  Sandbox box;
  ShowAndEndSink sink(box.console);
  FileSession files(box.console, box.disk);
  CompileRun run(files, sink);
  ASSERT_EQ(ReadLibrary(run, box, DosLines({"MACRO:X", "ENDMAC", "MACRO:", "ENDMAC"})), 0);
  // Entry 2 is a real answer, distinct from the 0 given for a name that is not there.
  EXPECT_EQ(FindMacro(run.macros, ""), 2u);
}

// Nothing of one run's library is known to the next run in the process.
TEST(FindMacroTest, ARunKnowsOnlyTheNamesOfItsOwnLibrary) {
  {
    Sandbox box;
    ShowAndEndSink sink(box.console);
    FileSession first_files(box.console, box.disk);
    CompileRun first(first_files, sink);
    ASSERT_EQ(ReadLibrary(first, box, DosLines({"MACRO:OLD", "ENDMAC", "MACRO:BOTH", "ENDMAC"})),
              0);
    // Makes sure that the first run did know the name, as number 2, before the second run is asked
    // for it.
    ASSERT_EQ(FindMacro(first.macros, "BOTH"), 2u);
  }
  Sandbox box;
  ShowAndEndSink sink(box.console);
  FileSession second_files(box.console, box.disk);
  CompileRun second(second_files, sink);
  ASSERT_EQ(ReadLibrary(second, box, DosLines({"MACRO:BOTH", "ENDMAC"})), 0);
  EXPECT_EQ(FindMacro(second.macros, "OLD"), 0u);
  // Numbering starts again with each run: the same name was entry 2 in the first library and is
  // entry 1 here.
  EXPECT_EQ(FindMacro(second.macros, "BOTH"), 1u);
}

// Far past the 8-bit counts and the 700 lines of the original tables.
TEST(FindMacroTest, ThousandMacrosAndLongBodies) {
  std::vector<std::string> lines;
  for (int k = 0; k < 1000; ++k) {
    lines.push_back("MACRO:M" + std::to_string(k));
    lines.push_back("TEXT=" + std::to_string(k));
    lines.push_back("ENDMAC");
  }
  lines.push_back("MACRO:LONG");
  for (int k = 1; k <= 400; ++k) lines.push_back("L" + std::to_string(k));
  lines.push_back("ENDMAC");
  lines.push_back("MACRO:M7");  // shadows entry 8
  lines.push_back("ENDMAC");
  Sandbox box;
  ShowAndEndSink sink(box.console);
  FileSession files(box.console, box.disk);
  CompileRun run(files, sink);
  ASSERT_EQ(ReadLibrary(run, box, DosLines(lines)), 0);
  const MacroLibrary& library = run.macros;
  ASSERT_EQ(library.macro_table.size(), 1002u);
  for (std::size_t k = 0; k < 1000; ++k) {
    const std::size_t entry = FindMacro(library, "M" + std::to_string(k));
    ASSERT_EQ(entry, k == 7 ? 1002 : k + 1) << k;
    // The later M7 is empty, so the check of its one body line does not apply.
    if (k == 7) continue;
    const MacroBody body = BodyOf(library, entry);
    ASSERT_EQ(body.count, 1u);
    EXPECT_EQ(body.first->str(), "TEXT=" + std::to_string(k));
  }
  const MacroBody body = BodyOf(library, FindMacro(library, "LONG"));
  ASSERT_EQ(body.count, 400u);
  EXPECT_EQ(library.macro_table[1000].first_line, 1001u);
  // A body is indexed from 0 through `first`, although line numbers in the library count from 1.
  EXPECT_EQ(body.first[0].str(), "L1");
  EXPECT_EQ(body.first[399].str(), "L400");
  EXPECT_EQ(library.macro_table[1001].first_line, 1401u);
}

}  // namespace
}  // namespace zent
