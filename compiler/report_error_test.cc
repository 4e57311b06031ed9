/*
 * Checks that an error reaches the run's sink with all its parts, and that the compile's sink lays
 * it out on the console and ends the run. Each run is built from a file session and a sink, gets
 * its line number set by hand and calls ReportError inside RunInstalled, which hands back the exit
 * code. With the compile's sink the screen rows are then compared with the expected text and
 * colours. With the recording sink the call returns, so the error's fields are compared instead
 * and the screen must stay empty.
 */
#include "compiler/report_error.h"

#include <gtest/gtest.h>

#include "common/file_session.h"
#include "common/program.h"
#include "compiler/compile_run.h"
#include "tests/support/in_process.h"
#include "tests/support/recording_sink.h"

namespace zent {
namespace {

using testing::ExpectRows;
using testing::RecordingSink;
using testing::Sandbox;

TEST(ReportErrorTest, ShowsHeadingMessagesAndOffendingLine) {
  Sandbox box;
  ShowAndEndSink sink(box.console);
  FileSession files(box.console, box.disk);
  CompileRun run(files, sink);
  run.line_number = 12;
  // ShowAndEndSink::Take does not return, so control leaves the lambda through the end of the run
  // and RunInstalled gives the exit code as its result.
  int rc = RunInstalled(box.console, box.disk, [&] {
    ReportError(run, SourceFile::kMenus, {messages::kNoKeyword1, messages::kNoKeyword2},
                "  TEXT=Welcome", NoKeywordProblem(SourceFile::kMenus));
  });
  EXPECT_EQ(rc, 1);
  // 0xAE and 0xAF are the code page 437 bytes of the double angle quotes around the heading.
  ExpectRows(box.console, 1,
             {{"\xAE-ERROR in line 12 of MENUS.ZNT-\xAF", kLightRed},
              {"**The following line does not contain a Menu", kLightRed},
              {" *Ostrin keyword:", kLightRed},
              {"  TEXT=Welcome", kRed},
              {"", kLightGrey}});
  EXPECT_EQ(box.console.color(), kGreen);
  // Heading, two messages, the offending line and the empty line fill rows 1 to 5, so the cursor
  // stands on row 6.
  EXPECT_EQ(box.console.row(), 6);
}

TEST(ReportErrorTest, ReportsWithoutOffendingLineGoStraightToTheEmptyLine) {
  struct Case {
    SourceFile file;
    std::string_view message;
    std::string heading;
  } const cases[] = {
      {SourceFile::kMacros, messages::kNestedMacro, "\xAE-ERROR in line 3 of MACROS.ZNT-\xAF"},
      {SourceFile::kMenus, messages::kNestedMenu, "\xAE-ERROR in line 3 of MENUS.ZNT-\xAF"},
      {SourceFile::kMenus, messages::kStrayEnd, "\xAE-ERROR in line 3 of MENUS.ZNT-\xAF"},
      {SourceFile::kDefaults, messages::kFlagSetC, "\xAE-ERROR in line 3 of DEFAULTS.ZNT-\xAF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.message));
    // A new sandbox for each case lets its report start at row 1.
    Sandbox box;
    ShowAndEndSink sink(box.console);
    FileSession files(box.console, box.disk);
    CompileRun run(files, sink);
    run.line_number = 3;
    EXPECT_EQ(RunInstalled(box.console, box.disk,
                           [&] { ReportError(run, c.file, {c.message}, std::nullopt, {}); }),
              1);
    ExpectRows(box.console, 1,
               {{c.heading, kLightRed}, {std::string(c.message), kLightRed}, {"", kLightGrey}});
    EXPECT_EQ(box.console.color(), kGreen);
  }
}

// A sink that lets the run go on gets the error as a value, with what it
// says for tools, and nothing is shown.
TEST(ReportErrorTest, ASinkThatGoesOnGetsTheErrorAsAValueAndNothingIsShown) {
  Sandbox box;
  const struct {
    std::optional<std::string_view> shown;
    std::int32_t written_line;  // of the problem
    std::int32_t expected_written_line;
  } cases[] = {{"  A=bad", 0, 7}, {std::nullopt, 3, 3}};
  for (const auto& c : cases) {
    RecordingSink recorder;
    FileSession files(box.console, box.disk);
    CompileRun run(files, recorder);
    run.line_number = 7;
    // Take returns here, so ReportError returns too, the lambda ends normally and the exit code is
    // 0.
    EXPECT_EQ(RunInstalled(box.console, box.disk,
                           [&] {
                             ReportError(
                                 run, SourceFile::kDefaults,
                                 {messages::kNoKeyword1, messages::kNoKeyword2}, c.shown,
                                 {ProblemKind::kBadFlagSet, 4, "plain words", c.written_line});
                           }),
              0);
    ASSERT_EQ(recorder.errors.size(), 1u);
    const SourceError& error = recorder.errors[0];
    EXPECT_EQ(error.file, SourceFile::kDefaults);
    EXPECT_EQ(error.line, 7);
    EXPECT_EQ(error.message,
              (std::vector<std::string>{"**The following line does not contain a Menu",
                                        " *Ostrin keyword:"}));
    EXPECT_EQ(error.shown, c.shown ? std::optional<std::string>("  A=bad") : std::nullopt);
    EXPECT_EQ(error.problem.kind, ProblemKind::kBadFlagSet);
    EXPECT_EQ(error.problem.column, 4);
    EXPECT_EQ(error.problem.plain, "plain words");
    EXPECT_EQ(error.written_line(), c.expected_written_line);
  }
  // One console serves both cases, so zero rows here shows that neither wrote anything.
  EXPECT_EQ(box.console.RowCount(), 0);
  // With the compile's sink the same report is shown and ends the run.
  ShowAndEndSink sink(box.console);
  FileSession files(box.console, box.disk);
  CompileRun run(files, sink);
  run.line_number = 7;
  EXPECT_EQ(
      RunInstalled(box.console, box.disk,
                   [&] { ReportError(run, SourceFile::kMenus, {messages::kStrayEnd}, {}, {}); }),
      1);
  EXPECT_EQ(box.console.RowText(1), "\xAE-ERROR in line 7 of MENUS.ZNT-\xAF");
}

}  // namespace
}  // namespace zent
