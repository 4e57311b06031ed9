/*
 * Turns plain values into the bytes the programs read, takes such bytes apart again, and compares
 * the console with expected rows. Header and Item both build on Record, and MenuBlocks filters the
 * lines DosLinesOf has split. ExpectReport lays a Report out as pairs of text and colour and
 * leaves the comparison to ExpectRows. No state is kept between calls; a mismatch is recorded as a
 * failure of the running test.
 */
#include "tests/support/in_process.h"

#include <gtest/gtest.h>

namespace zent::testing {

std::vector<std::string> NamesOf(const NameList& list) {
  std::vector<std::string> names;
  for (std::size_t k = 0; k < list.size(); ++k) names.emplace_back(list[k]);
  return names;
}

std::string DosLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// "A\r\n\r\nB" gives "A" and "", then records a failure and drops "B". Empty input gives no lines
// and no failure.
std::vector<std::string> DosLinesOf(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    EXPECT_NE(end, std::string_view::npos) << "unterminated last line";
    if (end == std::string_view::npos) break;
    lines.emplace_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::vector<std::string> MenuBlocks(std::string_view bytes) {
  std::vector<std::string> names;
  for (const std::string& line : DosLinesOf(bytes)) {
    if (line.rfind("MENU: ", 0) == 0) names.push_back(line.substr(6));
  }
  return names;
}

MenuRecord Record(std::uint8_t type, std::string_view text, std::string_view data) {
  MenuRecord record;
  record.Type = type;
  record.Text = text;
  record.Data = data;
  return record;
}

MenuRecord Header(std::string_view text) { return Record(0, text); }

// Takes data before text, the reverse of Record, so the two must be swapped here.
MenuRecord Item(std::uint8_t type, std::string_view data, std::string_view text) {
  return Record(type, text, data);
}

// Only the pointer reaches MenuRecordBytes, not the length, so the caller must see that all the
// bytes are there.
MenuRecord DecodeMenuRecord(std::string_view bytes) {
  const MenuRecordBytes fields(bytes.data());
  MenuRecord record;
  record.Type = fields.Type();
  record.Sec = fields.Sec();
  for (std::size_t i = 0; i < record.Flags.size(); ++i) record.Flags[i] = fields.Flags(i);
  record.Text = fields.Text();
  record.Key = fields.Key();
  record.Data = fields.Data();
  record.Fg = fields.Fg();
  record.Bg = fields.Bg();
  return record;
}

std::string MenuFile(const std::vector<MenuRecord>& records) {
  std::string bytes;
  for (const MenuRecord& record : records) bytes += EncodeMenuRecord(record);
  return bytes;
}

std::string ConfigRecord(std::string_view menu_path, std::size_t size) {
  std::string record(9711, '\0');
  // The length byte comes just before the text: a path of 6 characters puts 6 at offset 355 and
  // fills 356 to 361.
  record[355] = static_cast<char>(menu_path.size());
  record.replace(356, menu_path.size(), menu_path);
  // Resizing comes last, so a smaller size cuts the finished record short and a larger one adds
  // zeros after it.
  record.resize(size, '\0');
  return record;
}

std::vector<std::string> RowTexts(const Console& console) {
  std::vector<std::string> rows;
  for (int row = 1; row <= console.RowCount(); ++row) rows.push_back(console.RowText(row));
  return rows;
}

void ExpectRows(const Console& console, int first_row,
                const std::vector<std::pair<std::string, int>>& rows) {
  // Checked first, because a wrong count ends this function before a missing row is read. With
  // first_row 3 and two rows, the count must be 4.
  ASSERT_EQ(console.RowCount(), first_row + static_cast<int>(rows.size()) - 1)
      << console.ScreenText();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = first_row + static_cast<int>(i);
    EXPECT_EQ(console.RowText(row), rows[i].first) << "row " << row;
    // Columns count from 1, and an empty row has no cell whose colour is checked.
    for (int col = 1; col <= static_cast<int>(rows[i].first.size()); ++col) {
      EXPECT_EQ(console.CellAt(col, row).color, rows[i].second) << "row " << row << " col " << col;
    }
  }
}

std::string ReportHeading(int line, std::string_view file) {
  return "\xAE-ERROR in line " + std::to_string(line) + " of " + std::string(file) + "-\xAF";
}

void ExpectReport(const Console& console, int first_row, std::string_view file,
                  const Report& report) {
  // A report with two message lines and a shown line makes five rows: heading, two lines, shown
  // line and the empty one.
  std::vector<std::pair<std::string, int>> rows = {{ReportHeading(report.line, file), kLightRed}};
  for (const std::string& line : report.message) rows.push_back({line, kLightRed});
  if (report.shown) rows.push_back({*report.shown, kRed});
  rows.push_back({"", kGreen});
  ExpectRows(console, first_row, rows);
  EXPECT_EQ(console.color(), kGreen);
}

}  // namespace zent::testing
