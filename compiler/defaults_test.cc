/*
 * Checks how the lines of DEFAULTS.ZNT become default values, from a whole source in memory down
 * to a single number. The tests of whole sources put lines on a Sandbox disk, run ReadDefaults
 * through Read, then compare either the resulting fields or the report. The sink decides what a
 * bad line does: ShowAndEndSink shows the report and ends the run with exit code 1, while
 * RecordingSink keeps it and lets reading go on. ParseFlagSets and TextToNumber are also called
 * directly, for forms that need no source on disk.
 */
#include "compiler/defaults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_session.h"
#include "common/program.h"
#include "compiler/compile_run.h"
#include "tests/support/in_process.h"
#include "tests/support/recording_sink.h"

namespace zent {
namespace {

using testing::DosLines;
using testing::ExpectReport;
using testing::RecordingSink;
using testing::Report;
using testing::Sandbox;

// The report texts, as the users see them.
const std::vector<std::string> kNoKeyword = {"**The following line does not contain a Menu",
                                             " *Ostrin keyword:"};
const std::string kFlagSetA = "**Flag Set A is invalid in the following line:";
const std::string kFlagSetB = "**Flag Set B is invalid in the following line:";
const std::string kFlagSetC = "  Flag Set C is invalid in the following line:";
const std::string kFlagSetD = "**Flag Set D is invalid in the following line:";

// Compares field by field instead of using the operator== of DefaultValues, so a failure names the
// field that differs.
void ExpectDefaults(const DefaultValues& actual, const DefaultValues& expected) {
  EXPECT_EQ(actual.sec, expected.sec);
  EXPECT_EQ(actual.flags, expected.flags);
  EXPECT_EQ(actual.text.str(), expected.text.str());
  EXPECT_EQ(actual.key, expected.key);
  EXPECT_EQ(actual.data.str(), expected.data.str());
  EXPECT_EQ(actual.fg, expected.fg);
  EXPECT_EQ(actual.bg, expected.bg);
}

// ReadDefaults on `run` as a compile runs it; the exit code.
int Read(CompileRun& run) {
  // A run that ends early still comes back here as an exit code: 1 after a report through
  // ShowAndEndSink, 2 when the source is missing, 0 when ReadDefaults returns normally.
  return RunInstalled(run.files.console, run.files.disk, [&] { ReadDefaults(run); });
}

// The line "Reading  DEFAULTS.ZNT" is the driver's (driver_test.cc): the
// phase itself writes nothing but its reports.
TEST(ReadDefaultsTest, EmptyFileGivesTheStartingValuesWhateverWasThereBefore) {
  Sandbox box;
  box.disk.AddFile("DEFAULTS.ZNT", "");
  ShowAndEndSink sink(box.console);
  FileSession files(box.console, box.disk);
  CompileRun run(files, sink);
  // Every field gets a value other than its starting one, so a field that ReadDefaults left alone
  // would show up.
  run.defaults = {
      .sec = 99, .flags = {1, 2, 3, 4}, .text = "t", .key = 'k', .data = "d", .fg = 1, .bg = 2};
  EXPECT_EQ(Read(run), 0);
  ExpectDefaults(
      run.defaults,
      {.sec = 10, .flags = {0, 0, 0, 0}, .text = "", .key = '?', .data = "", .fg = 7, .bg = 0});
  EXPECT_EQ(box.console.RowCount(), 0) << box.console.ScreenText();
}

TEST(ReadDefaultsTest, SettingsFromTheLines) {
  const std::string blanks90(90, ' ');
  // `expected` names only the fields that leave their starting values. Numbers are narrowed to
  // their field: 40000 wraps to -25536 in the 16-bit sec, 300 keeps its low byte 44 in fg, and -1
  // becomes 255 in bg. With two keywords on a line the first in precedence wins and takes all the
  // text after the first "=": "FG=1 BG=4" hands "1 BG=4" to TextToNumber, which gives fg 0, and bg
  // keeps the 5 of the line before. In a flag set the leftmost character is the lowest bit, so
  // "X-------" is 1 and "-------X" is 128.
  struct Case {
    std::vector<std::string> lines;
    DefaultValues expected;
  } const cases[] = {
      {{"; comment", "   ; indented", "", " \t "}, {}},
      {{"text=Hello"}, {.text = "Hello"}},
      {{"key=q"}, {.key = 'q'}},
      {{"KEY=Qx"}, {.key = 'Q'}},
      {{"KEY=x", "KEY="}, {.key = ' '}},
      {{"TEXT= Main=1"}, {.text = " Main=1"}},
      {{"TEXT=" + std::string(85, 't')}, {.text = std::string(75, 't')}},
      {{"DATA=menu x=1"}, {.data = "menu x=1"}},
      {{"Data=" + std::string(85, 'd')}, {.data = std::string(80, 'd')}},
      {{"SEC= 25"}, {.sec = 25}},
      {{"SEC=\t25"}, {.sec = 0}},
      {{"SEC=25 "}, {.sec = 0}},
      {{"SEC=abc"}, {.sec = 0}},
      {{"SEC=-1"}, {.sec = -1}},
      {{"sec=40000"}, {.sec = 40000 - 65536}},
      {{"SEC=5", "SEC=6"}, {.sec = 6}},
      {{"FG=$0E"}, {.fg = 14}},
      {{"FG=300"}, {.fg = 44}},
      {{"bg=-1"}, {.bg = 255}},
      {{"BG=5", "FG=1 BG=4"}, {.fg = 0, .bg = 5}},
      {{"SEC=3 FG=4"}, {.sec = 0}},
      {{"A=X------- B=-X------ C=--X----- D=-------X"}, {.flags = {1, 2, 4, 128}}},
      {{"x a=X------- A=XXXXXXXX B=-------- C=-------- D=--------"}, {.flags = {255, 0, 0, 0}}},
      // Cut to 90 characters, the line is blank.
      {{blanks90 + "KEY=z"}, {.key = '?'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(DosLines(c.lines));
    Sandbox box;
    // The TEXT= and DATA= cases with 85 characters fill the 90 of a line exactly, so what cuts
    // them to 75 and 80 is the size of the field and not the reader.
    box.disk.AddFile("DEFAULTS.ZNT", DosLines(c.lines));
    ShowAndEndSink sink(box.console);
    FileSession files(box.console, box.disk);
    CompileRun run(files, sink);
    // Exit code 0 also proves that no line was reported, since this sink would have ended the run
    // with 1.
    EXPECT_EQ(Read(run), 0) << box.console.ScreenText();
    ExpectDefaults(run.defaults, c.expected);
  }
}

// The sink ends the run at the first report, so each case expects just one, with the number of its
// line. Comments and blank lines count, and a comment of 202 characters still counts as one line.
// " DATA=x" shows the effect of a leading blank: DATA= no longer stands at the start, but the "A="
// inside it is found as a keyword, so "x" is read as flag set A and refused.
TEST(ReadDefaultsTest, BadLinesAreReportedNamingDefaultsZnt) {
  struct Case {
    std::vector<std::string> lines;
    Report report;
  } const cases[] = {
      {{"; comment", "", "hello"}, {3, kNoKeyword, "hello"}},
      {{" TEXT=Hello"}, {1, kNoKeyword, " TEXT=Hello"}},
      {{"TYPE=1"}, {1, kNoKeyword, "TYPE=1"}},
      {{"; " + std::string(200, 'c'), "bad"}, {2, kNoKeyword, "bad"}},
      {{"A=XXXXXXXX"}, {1, {kFlagSetB}, "A=XXXXXXXX"}},
      {{"a=XXXXXXXX B=-------- C=-------- D=--------"},
       {1, {kFlagSetA}, "a=XXXXXXXX B=-------- C=-------- D=--------"}},
      {{"A=-------- B=-------- C=-------x D=--------"},
       {1, {kFlagSetC}, "A=-------- B=-------- C=-------x D=--------"}},
      {{"A=-------- B=-------- C=-------- D=-------"},
       {1, {kFlagSetD}, "A=-------- B=-------- C=-------- D=-------"}},
      {{"SEC=1", "A=-------- B=-------- C=-------- D="},
       {2, {kFlagSetD}, "A=-------- B=-------- C=-------- D="}},
      {{" DATA=x"}, {1, {kFlagSetA}, " DATA=x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(DosLines(c.lines));
    Sandbox box;
    box.disk.AddFile("DEFAULTS.ZNT", DosLines(c.lines));
    ShowAndEndSink sink(box.console);
    FileSession files(box.console, box.disk);
    CompileRun run(files, sink);
    EXPECT_EQ(Read(run), 1);
    ExpectReport(box.console, 1, "DEFAULTS.ZNT", c.report);
  }
}

// When the run goes on after a report, a bad line counts as not written:
// the flags stay as the lines before set them, and the lines after it apply.
TEST(ReadDefaultsTest, AfterAReportTheBadLineCountsAsNotWritten) {
  Sandbox box;
  box.disk.AddFile("DEFAULTS.ZNT", DosLines({"A=X------- B=-X------ C=-------- D=--------", "SEC=5",
                                             "A=XXXXXXXX B=XXXXXXXX C=XXXXXXXX D=XXXXXXX", "hello",
                                             "A=XXXXXXXX B=XX", "KEY=k"}));
  // This sink returns after each report, so ReadDefaults reaches the last line and the exit code
  // is 0. The third line has three good sets and a bad D; as ParseFlagSets gives no result then,
  // none of the four is stored and the flags stay {1, 2, 0, 0}.
  RecordingSink sink;
  FileSession files(box.console, box.disk);
  CompileRun run(files, sink);
  EXPECT_EQ(Read(run), 0);
  ExpectDefaults(run.defaults, {.sec = 5, .flags = {1, 2, 0, 0}, .key = 'k'});
  // Columns count from 1 and point at the first character of the bad set, not at its keyword. In
  // the third line "D=" stands at 34, so the set begins at 36; in the fifth "B=" stands at 12,
  // which gives 14.
  struct Expected {
    std::int32_t line;
    ProblemKind kind;
    std::int32_t column;
    std::vector<std::string> message;
  } const expected[] = {
      {3, ProblemKind::kBadFlagSet, 36, {kFlagSetD}},
      {4, ProblemKind::kNoKeyword, 1, kNoKeyword},
      {5, ProblemKind::kBadFlagSet, 14, {kFlagSetB}},
  };
  // An assertion that stops the test, because the loop indexes sink.errors by the expected count.
  ASSERT_EQ(sink.errors.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE("error " + std::to_string(i + 1));
    const SourceError& error = sink.errors[i];
    EXPECT_EQ(error.file, SourceFile::kDefaults);
    EXPECT_EQ(error.line, expected[i].line);
    EXPECT_EQ(error.problem.kind, expected[i].kind);
    EXPECT_EQ(error.problem.column, expected[i].column);
    EXPECT_EQ(error.message, expected[i].message);
  }
  EXPECT_EQ(box.console.RowCount(), 0);
}

// "Reading  DEFAULTS.ZNT" before it is the driver's (driver_test.cc).
TEST(ReadDefaultsTest, MissingFileIsRuntimeError2) {
  Sandbox box;
  ShowAndEndSink sink(box.console);
  FileSession files(box.console, box.disk);
  CompileRun run(files, sink);
  // No DEFAULTS.ZNT was put on the disk. The end comes from opening it and not from the sink,
  // hence 2 and not 1.
  EXPECT_EQ(Read(run), 2);
  EXPECT_EQ(box.console.RowText(1).substr(0, 21), "Runtime error 002 at ");
}

// The sets may stand in any order, the first of a repeated keyword counts, and only eight
// characters are taken, so "X-------Z" still gives 1.
TEST(ParseFlagSetsTest, ReadsEachSetAfterItsFirstKeyword) {
  struct Case {
    std::string line;
    std::array<std::uint8_t, 4> flags;
  } const cases[] = {
      {"A=X------- B=-X------ C=--X----- D=XXXXXXXX", {1, 2, 4, 255}},
      {"D=-------X C=------X- B=-----X-- A=----X---", {16, 32, 64, 128}},
      {"A=-------- B=-------- C=-------- D=-------- A=XXXXXXXX", {0, 0, 0, 0}},
      {"A=X-------Z B=--------zz C=-------- D=--------", {1, 0, 0, 0}},
      // Without "A=" the set is read from position 2.
      {"-XXXXXXXX B=-------- C=-------- D=--------", {255, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Sandbox box;
    ShowAndEndSink sink(box.console);
    FileSession files(box.console, box.disk);
    CompileRun run(files, sink);
    std::optional<FlagSets> flags;
    // The result is carried out through a captured variable, as RunInstalled returns only the exit
    // code.
    EXPECT_EQ(RunInstalled(box.console, box.disk,
                           [&] { flags = ParseFlagSets(run, c.line, SourceFile::kMenus); }),
              0);
    EXPECT_EQ(flags, std::optional<FlagSets>(c.flags));
  }
}

// Both sets of the line are bad, A for its lower-case x and B for being empty, but the report
// names A alone because parsing stops at the first bad set.
TEST(ParseFlagSetsTest, ReportNamesTheFileTheCallerChose) {
  for (SourceFile file : {SourceFile::kDefaults, SourceFile::kMenus}) {
    SCOPED_TRACE(std::string(SourceFileName(file)));
    Sandbox box;
    ShowAndEndSink sink(box.console);
    FileSession files(box.console, box.disk);
    CompileRun run(files, sink);
    // No reader runs here to count lines, so the number the report must show is set by hand.
    run.line_number = 7;
    EXPECT_EQ(
        RunInstalled(box.console, box.disk, [&] { ParseFlagSets(run, "A=x------- B=", file); }), 1);
    ExpectReport(box.console, 1, SourceFileName(file), {7, {kFlagSetA}, "A=x------- B="});
  }
}

// The limits differ by base: decimal stops at 2147483647 and one more gives 0, while hexadecimal
// fills all 32 bits, so "$FFFFFFFF" is the pattern of -1. A sign is applied after the digits are
// read, which turns "-$ff" into -255. Blanks are accepted only before the sign, so "- 5" and "25 "
// both give 0.
TEST(TextToNumberTest, Values) {
  struct Case {
    std::string text;
    std::int32_t value;
  } const cases[] = {
      {"25", 25},
      {"   25", 25},
      {"+7", 7},
      {"-1", -1},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483647", -2147483647},
      {"$0E", 14},
      {"$0e", 14},
      {"  -$ff", -255},
      {"$FFFFFFFF", -1},
      {"$7FFFFFFF", 2147483647},
      // Invalid, so 0.
      {"", 0},
      {"   ", 0},
      {"\t25", 0},
      {"25 ", 0},
      {"2 5", 0},
      {"abc", 0},
      {"12a", 0},
      {"+", 0},
      {"-", 0},
      {"- 5", 0},
      {"+-1", 0},
      {"$", 0},
      {"$G", 0},
      {"0x1F", 0},
      {"2147483648", 0},
      {"99999999999", 0},
      {"$100000000", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextToNumber(c.text), c.value) << "text \"" << c.text << "\"";
  }
}

}  // namespace
}  // namespace zent
