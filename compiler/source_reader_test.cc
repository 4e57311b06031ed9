/*
 * Checks how compiler sources turn from UTF-8 into code page 437 bytes, and what is reported when
 * a character has no such byte. The first three tests lay out a board on an in-memory disk, run
 * the whole compiler over it, and then read either the finished menu record by record or the error
 * report off the console rows. The last test drives SourceReader directly with a recording sink,
 * so reading goes on past an error and the lines kept, the line count and the reports can be
 * compared.
 */
#include "compiler/source_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/file_session.h"
#include "common/program.h"
#include "compiler/compile_run.h"
#include "compiler/driver.h"
#include "tests/support/in_process.h"
#include "tests/support/recording_sink.h"

namespace zent {
namespace {

using testing::ConfigRecord;
using testing::DosLines;
using testing::ExpectReport;
using testing::RecordingSink;
using testing::Report;
using testing::RowTexts;
using testing::Sandbox;

constexpr std::size_t kRecordSize = 167;

// The Text and Data of record `index` (from 0) of a menu file, read at their
// offsets.
std::string TextOf(const std::string& file, std::size_t index) {
  const std::size_t at = index * kRecordSize;
  // The byte before the text is its length: for record 1, the length stands at 174 and the text
  // starts at 175. The cast keeps a length above 127 from turning negative where char is signed,
  // and at() throws if the file is too short to hold the record.
  return file.substr(at + 8, static_cast<unsigned char>(file.at(at + 7)));
}
std::string DataOf(const std::string& file, std::size_t index) {
  const std::size_t at = index * kRecordSize;
  return file.substr(at + 85, static_cast<unsigned char>(file.at(at + 84)));
}

// A board in memory, compiled in-process.
class SourceEncodingTest : public ::testing::Test, protected Sandbox {
 protected:
  // Must run before Compile, which finds its sources on this disk. The directory named in the
  // configuration record is where the tests then look for TOP.MNU.
  void AddBoard(const std::string& defaults, const std::string& macros, const std::string& menus) {
    disk.AddFile("CONFIG.BBS", ConfigRecord("MENUS\\"));
    disk.AddDirectory("MENUS");
    disk.AddFile("DEFAULTS.ZNT", defaults);
    disk.AddFile("MACROS.ZNT", macros);
    disk.AddFile("MENUS.ZNT", menus);
  }
  int Compile(bool utf8) {
    return RunInstalled(console, disk, [&](FileSession& files) { RunCompiler(files, utf8); });
  }
};

TEST_F(SourceEncodingTest, Utf8SourcesBecomeCodePage437Bytes) {
  std::string eighty;
  // The character takes three bytes in UTF-8, so the 80 of them are 240 bytes in the source and 80
  // after conversion.
  for (int i = 0; i < 80; ++i) eighty += "─";
  AddBoard(DosLines({"\xEF\xBB\xBF; defaults, saved with a byte order mark", "TEXT=·none·"}),
           DosLines({"MACRO:RULE", "TYPE=0", "Text=$0═", "ENDMAC"}),
           DosLines({"MENU: TOP", "Text=┌─ Main ─┐", "TYPE=5", "Text=«Mail» ÄÖÜ", "Data=╔═╗",
                     "@RULE:(─)", "TYPE=5", "Text=" + eighty, "TYPE=6", "ENDMENU"}));
  ASSERT_EQ(Compile(true), 0) << console.ScreenText();
  const std::string top = disk.Bytes("MENUS/TOP.MNU");
  // One record for the menu's own Text, then one for each of the four items, the macro's included.
  ASSERT_EQ(top.size(), 5 * kRecordSize);
  EXPECT_EQ(TextOf(top, 0), "\xDA\xC4 Main \xC4\xBF");
  EXPECT_EQ(TextOf(top, 1), "\xAEMail\xAF \x8E\x99\x9A");
  EXPECT_EQ(DataOf(top, 1), "\xC9\xCD\xBB");
  EXPECT_EQ(TextOf(top, 2), "\xC4\xCD");               // through a macro
  // The cut falls on converted bytes: 75 bytes of the UTF-8 form would have held just 25
  // characters.
  EXPECT_EQ(TextOf(top, 3), std::string(75, '\xC4'));  // the field holds 75 bytes
  EXPECT_EQ(TextOf(top, 4), "\xFAnone\xFA");           // the default
  EXPECT_FALSE(disk.HasFile("MENUS.DAT"));
}

TEST_F(SourceEncodingTest, WithoutTheOptionSourcesAreBytes) {
  AddBoard("", "", DosLines({"MENU: TOP", "Text=─", "ENDMENU"}));
  ASSERT_EQ(Compile(false), 0);
  // The three UTF-8 bytes of the one character arrive unchanged, as three characters of the text.
  EXPECT_EQ(TextOf(disk.Bytes("MENUS/TOP.MNU"), 0), "\xE2\x94\x80");
}

TEST(SourceEncodingReportTest, CharacterWithoutAByteIsReportedAtItsLine) {
  const std::string not_in_code_page = "**Character not in code page 437 in the following line:";
  const std::string not_utf8 = "**Text that is not UTF-8 in the following line:";
  struct Case {
    const char* what;
    std::string defaults, macros, menus;
    std::string file;
    // The line number, the message rows and the source line as shown, with one "?" for what could
    // not be converted. Columns count from 1: in "Text=Price €5" eleven characters stand before
    // the euro sign, so it is at 12. A byte order mark takes no column, and the two bytes of a
    // sequence cut short share one "?".
    Report report;
  } const cases[] = {
      {"MENUS.ZNT, a character beyond code page 437",
       "",
       "",
       DosLines({"MENU: TOP", "; price list", "Text=Price €5", "ENDMENU"}),
       "MENUS.ZNT",
       {3, {not_in_code_page, " *U+20AC at column 12"}, "Text=Price ?5"}},
      {"MENUS.ZNT, the glyph of a control byte",
       "",
       "",
       DosLines({"MENU: TOP", "Text=Go → on"}),
       "MENUS.ZNT",
       {2, {not_in_code_page, " *U+2192 at column 9"}, "Text=Go ? on"}},
      {"DEFAULTS.ZNT, a byte that is not UTF-8",
       DosLines({"SEC=5", "TEXT=\xFF"}),
       "",
       "",
       "DEFAULTS.ZNT",
       {2, {not_utf8, " *byte FF at column 6"}, "TEXT=?"}},
      {"MACROS.ZNT, inside a macro body",
       "",
       DosLines({"MACRO:A", "TYPE=1", "Text=☺", "ENDMAC"}),
       "",
       "MACROS.ZNT",
       {3, {not_in_code_page, " *U+263A at column 6"}, "Text=?"}},
      {"after a byte order mark",
       "",
       "",
       "\xEF\xBB\xBFMENU: T€P\r\n",
       "MENUS.ZNT",
       {1, {not_in_code_page, " *U+20AC at column 8"}, "MENU: T?P"}},
      {"lines ended by line feeds, a sequence cut short",
       "",
       "",
       "MENU: TOP\nText=ok\nText=bad\xE2\x94\nENDMENU\n",
       "MENUS.ZNT",
       {3, {not_utf8, " *bytes E2 94 at column 9"}, "Text=bad?"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new sandbox for each case keeps files and console rows of one case out of the next.
    Sandbox box;
    box.disk.AddFile("CONFIG.BBS", ConfigRecord("MENUS\\"));
    box.disk.AddDirectory("MENUS");
    box.disk.AddFile("DEFAULTS.ZNT", c.defaults);
    box.disk.AddFile("MACROS.ZNT", c.macros);
    box.disk.AddFile("MENUS.ZNT", c.menus);
    EXPECT_EQ(
        RunInstalled(box.console, box.disk, [](FileSession& files) { RunCompiler(files, true); }),
        1);
    const std::vector<std::string> rows = RowTexts(box.console);
    // Row numbers count from 1, so 0 can mean that no error row was found; it also ends the search
    // at the first match.
    int first = 0;
    for (std::size_t i = 0; i < rows.size() && first == 0; ++i) {
      if (rows[i].starts_with("\xAE-ERROR")) first = static_cast<int>(i + 1);
    }
    ASSERT_GT(first, 0);
    ExpectReport(box.console, first, c.file, c.report);
    // An error must leave no menu content behind, even where the MENU: line was read before the
    // bad one.
    EXPECT_TRUE(box.disk.Bytes("MENUS/TOP.MNU").empty());
  }
}

// When the run goes on after a report, a line that is not read as UTF-8
// counts as not written, and the lines after it are read and counted; a lone
// line feed is a warning and stays in its line.
TEST(SourceReaderTest, AfterAReportTheLineCountsAsNotWritten) {
  Sandbox box;
  box.disk.AddFile(
      "MENUS.ZNT",
      "MENU:A\r\nText=\xE2\x82\xAC\r\nText=ok\r\nTEXT=a\nb\r\nKEY=\xFF\r\nENDMENU\r\n");
  RecordingSink recorder;
  FileSession files(box.console, box.disk);
  CompileRun run(files, recorder, /*read_utf8=*/true);
  std::vector<std::string> lines;
  EXPECT_EQ(RunInstalled(box.console, box.disk,
                         [&] {
                           SourceReader reader(run, SourceFile::kMenus);
                           std::string line;
                           while (reader.Next(line, 90)) lines.push_back(line);
                           reader.Close();
                         }),
            0);
  EXPECT_EQ(lines, (std::vector<std::string>{"MENU:A", "Text=ok", "TEXT=a\nb", "ENDMENU"}));
  EXPECT_EQ(run.line_number, 6);
  struct Expected {
    std::int32_t line;
    ProblemKind kind;
    std::int32_t column;
  };
  const auto expect = [](const std::vector<SourceError>& found,
                         const std::vector<Expected>& expected) {
    // Guards the indexing below. A failure here returns from the lambda alone, so the checks after
    // the call still run.
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(found[i].file, SourceFile::kMenus) << i;
      EXPECT_EQ(found[i].line, expected[i].line) << i;
      EXPECT_EQ(found[i].problem.kind, expected[i].kind) << i;
      EXPECT_EQ(found[i].problem.column, expected[i].column) << i;
    }
  };
  // Reports are compared in the order they were made. The columns follow from the five characters
  // of "Text=" and the four of "KEY=" before the bad one.
  expect(recorder.errors, {{2, ProblemKind::kNotCp437, 6}, {5, ProblemKind::kNotUtf8, 5}});
  expect(recorder.warnings, {{4, ProblemKind::kLoneLineFeed, 7}});
  EXPECT_EQ(box.console.RowCount(), 0);
}

}  // namespace
}  // namespace zent
