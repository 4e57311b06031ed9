#include "compiler/report_error.h"

#include <gtest/gtest.h>

#include "common/host.h"
#include "common/program.h"
#include "platform/memory_disk.h"

namespace zent {
namespace {

// Every row written, with the one colour the row is written in.
void ExpectRows(const Console& console, const std::vector<std::pair<std::string, int>>& rows) {
  ASSERT_EQ(console.RowCount(), static_cast<int>(rows.size())) << console.ScreenText();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    int row = static_cast<int>(i) + 1;
    EXPECT_EQ(console.RowText(row), rows[i].first) << "row " << row;
    for (int col = 1; col <= static_cast<int>(rows[i].first.size()); ++col) {
      EXPECT_EQ(console.CellAt(col, row).color, rows[i].second) << "row " << row << " col " << col;
    }
  }
}

TEST(ReportErrorTest, ShowsHeadingMessagesAndOffendingLine) {
  Console console;
  MemoryDisk disk;
  HostScope host(console, disk);
  LineNumber = 12;
  int rc = RunInstalled([] {
    ReportError(SourceFile::kMenus, {messages::kNoKeyword1, messages::kNoKeyword2},
                "  TEXT=Welcome");
  });
  EXPECT_EQ(rc, 1);
  ExpectRows(console, {{"\xAE-ERROR in line 12 of MENUS.ZNT-\xAF", kLightRed},
                       {"**The following line does not contain a Menu", kLightRed},
                       {" *Ostrin keyword:", kLightRed},
                       {"  TEXT=Welcome", kRed},
                       {"", kLightGrey}});
  EXPECT_EQ(console.color(), kGreen);
  EXPECT_EQ(console.row(), 6);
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
    Console console;
    MemoryDisk disk;
    HostScope host(console, disk);
    LineNumber = 3;
    EXPECT_EQ(RunInstalled([&] { ReportError(c.file, {c.message}, std::nullopt); }), 1);
    ExpectRows(console,
               {{c.heading, kLightRed}, {std::string(c.message), kLightRed}, {"", kLightGrey}});
    EXPECT_EQ(console.color(), kGreen);
  }
}

}  // namespace
}  // namespace zent
