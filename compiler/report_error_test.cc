#include "compiler/report_error.h"

#include <gtest/gtest.h>

#include "common/program.h"
#include "tests/support/in_process.h"

namespace zent {
namespace {

using testing::ExpectRows;
using testing::Sandbox;

TEST(ReportErrorTest, ShowsHeadingMessagesAndOffendingLine) {
  Sandbox box;
  LineNumber = 12;
  int rc = RunInstalled([] {
    ReportError(SourceFile::kMenus, {messages::kNoKeyword1, messages::kNoKeyword2},
                "  TEXT=Welcome");
  });
  EXPECT_EQ(rc, 1);
  ExpectRows(box.console, 1,
             {{"\xAE-ERROR in line 12 of MENUS.ZNT-\xAF", kLightRed},
              {"**The following line does not contain a Menu", kLightRed},
              {" *Ostrin keyword:", kLightRed},
              {"  TEXT=Welcome", kRed},
              {"", kLightGrey}});
  EXPECT_EQ(box.console.color(), kGreen);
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
    Sandbox box;
    LineNumber = 3;
    EXPECT_EQ(RunInstalled([&] { ReportError(c.file, {c.message}, std::nullopt); }), 1);
    ExpectRows(box.console, 1,
               {{c.heading, kLightRed}, {std::string(c.message), kLightRed}, {"", kLightGrey}});
    EXPECT_EQ(box.console.color(), kGreen);
  }
}

TEST(ReportErrorTest, WhileCaughtTheErrorIsAValueAndNothingIsShown) {
  Sandbox box;
  LineNumber = 7;
  const struct { std::optional<std::string_view> shown; } cases[] = {{"  A=bad"}, {std::nullopt}};
  for (const auto& c : cases) {
    std::optional<SourceError> caught;
    EXPECT_EQ(RunInstalled([&] {
                SourceErrorCatcher catcher;
                try {
                  ReportError(SourceFile::kDefaults, {messages::kNoKeyword1, messages::kNoKeyword2},
                              c.shown);
                } catch (const SourceError& error) {
                  caught = error;
                }
              }),
              0);
    ASSERT_TRUE(caught.has_value());
    EXPECT_EQ(caught->file, SourceFile::kDefaults);
    EXPECT_EQ(caught->line, 7);
    EXPECT_EQ(caught->message,
              (std::vector<std::string>{"**The following line does not contain a Menu",
                                        " *Ostrin keyword:"}));
    EXPECT_EQ(caught->shown, c.shown ? std::optional<std::string>("  A=bad") : std::nullopt);
  }
  EXPECT_EQ(box.console.RowCount(), 0);
  // Once the catcher is gone the report is shown and ends the run again.
  EXPECT_EQ(RunInstalled([] { ReportError(SourceFile::kMenus, {messages::kStrayEnd}, {}); }), 1);
  EXPECT_EQ(box.console.RowText(1), "\xAE-ERROR in line 7 of MENUS.ZNT-\xAF");
}

}  // namespace
}  // namespace zent
