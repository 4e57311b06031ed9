#include "compiler/macro_library.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/program.h"
#include "compiler/report_error.h"
#include "tests/support/in_process.h"

namespace zent {
namespace {

using testing::DosLines;
using testing::ExpectReport;
using testing::Sandbox;

// Reads `file` as MACROS.ZNT into empty tables; returns the exit code.
int ReadLibrary(Sandbox& box, const std::string& file) {
  ClearMacroLibrary();
  box.disk.AddFile("MACROS.ZNT", file);
  return RunInstalled(ReadMacroLibrary);
}

struct Entry {
  std::string name;
  std::uint32_t first_line;
  std::uint32_t line_count;
};

std::vector<std::string> AllLines() {
  std::vector<std::string> lines;
  for (const auto& line : MacroLines) lines.push_back(line.str());
  return lines;
}

void ExpectEntries(const std::vector<Entry>& expected) {
  ASSERT_EQ(MacroTable.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE("entry " + std::to_string(k + 1));
    EXPECT_EQ(MacroTable[k].Name.str(), expected[k].name);
    EXPECT_EQ(MacroTable[k].FirstLine, expected[k].first_line);
    EXPECT_EQ(MacroTable[k].LineCount, expected[k].line_count);
  }
}

TEST(ReadMacroLibraryTest, EntriesAndBodies) {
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
    ASSERT_EQ(ReadLibrary(box, DosLines(c.lines)), 0) << box.console.ScreenText();
    ExpectEntries(c.entries);
    EXPECT_EQ(AllLines(), c.body_lines);
  }
}

TEST(ReadMacroLibraryTest, ShowsItsLineInTheColourLeftBefore) {
  Sandbox box;
  box.console.SetColor(kCyan);
  ASSERT_EQ(ReadLibrary(box, DosLines({"MACRO:A", "ENDMAC"})), 0);
  ASSERT_EQ(box.console.RowCount(), 1);
  EXPECT_EQ(box.console.RowText(1), "Reading  MACROS.ZNT");
  EXPECT_EQ(box.console.CellAt(1, 1).color, kCyan);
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
    EXPECT_EQ(ReadLibrary(box, c.file), 1);
    EXPECT_EQ(box.console.RowText(1), "Reading  MACROS.ZNT");
    ExpectReport(box.console, 2, "MACROS.ZNT", {c.line, {c.message}, std::nullopt});
  }
}

TEST(ReadMacroLibraryTest, MissingFileIsRuntimeError2) {
  Sandbox box;
  EXPECT_EQ(RunInstalled(ReadMacroLibrary), 2);
  EXPECT_EQ(box.console.RowText(1), "Reading  MACROS.ZNT");
  EXPECT_EQ(box.console.RowText(2).substr(0, 21), "Runtime error 002 at ");
}

TEST(FindMacroTest, LatestExactMatchWins) {
  Sandbox box;
  ASSERT_EQ(ReadLibrary(box, DosLines({"MACRO:A", "1", "ENDMAC", "MACRO:B", "2", "ENDMAC",
                                       "MACRO:a", "3", "ENDMAC", "MACRO:B", "ENDMAC", "MACRO: C",
                                       "ENDMAC", "MACRO:VeryLongName", "ENDMAC"})),
            0);
  struct Case {
    std::string name;
    std::size_t entry;
  } const cases[] = {
      {"A", 3},  {"B", 4},  {" C", 5}, {"VERYLONGNA", 6},   {"a", 0}, {"C", 0},
      {"A ", 0}, {" A", 0}, {"", 0},   {"VERYLONGNAME", 0}, {"Z", 0}, {"VeryLongNa", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FindMacro(c.name), c.entry) << "name \"" << c.name << "\"";
  EXPECT_EQ(BodyOf(3).count, 1u);
  EXPECT_EQ(BodyOf(3).first->str(), "3");
  EXPECT_EQ(BodyOf(4).count, 0u);
}

TEST(FindMacroTest, EmptyNameIsAName) {
  Sandbox box;
  ASSERT_EQ(ReadLibrary(box, DosLines({"MACRO:X", "ENDMAC", "MACRO:", "ENDMAC"})), 0);
  EXPECT_EQ(FindMacro(""), 2u);
}

TEST(FindMacroTest, ForgetsTheNamesOfAClearedLibrary) {
  Sandbox box;
  ASSERT_EQ(ReadLibrary(box, DosLines({"MACRO:OLD", "ENDMAC", "MACRO:BOTH", "ENDMAC"})), 0);
  ASSERT_EQ(FindMacro("BOTH"), 2u);
  ASSERT_EQ(ReadLibrary(box, DosLines({"MACRO:BOTH", "ENDMAC"})), 0);
  EXPECT_EQ(FindMacro("OLD"), 0u);
  EXPECT_EQ(FindMacro("BOTH"), 1u);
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
  ASSERT_EQ(ReadLibrary(box, DosLines(lines)), 0);
  ASSERT_EQ(MacroTable.size(), 1002u);
  for (std::size_t k = 0; k < 1000; ++k) {
    const std::size_t entry = FindMacro("M" + std::to_string(k));
    ASSERT_EQ(entry, k == 7 ? 1002 : k + 1) << k;
    if (k == 7) continue;
    const MacroBody body = BodyOf(entry);
    ASSERT_EQ(body.count, 1u);
    EXPECT_EQ(body.first->str(), "TEXT=" + std::to_string(k));
  }
  const MacroBody body = BodyOf(FindMacro("LONG"));
  ASSERT_EQ(body.count, 400u);
  EXPECT_EQ(MacroTable[1000].FirstLine, 1001u);
  EXPECT_EQ(body.first[0].str(), "L1");
  EXPECT_EQ(body.first[399].str(), "L400");
  EXPECT_EQ(MacroTable[1001].FirstLine, 1401u);
}

}  // namespace
}  // namespace zent
