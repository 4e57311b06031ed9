#include "lsp/features.h"

#include <gtest/gtest.h>

namespace zent::lsp {
namespace {

BoardView ViewOfMenus(const std::string& text) {
  BoardView view;
  SourceText& menus = view.sources[2];
  menus.path = "/b/MENUS.ZNT";
  menus.utf8 = std::make_shared<const std::string>(text);
  menus.lines = SourceLines(text);
  menus.line_starts = ProtocolLineStarts(text);
  for (const std::size_t other : {0, 1}) {
    view.sources[other].utf8 = std::make_shared<const std::string>();
  }
  return view;
}

TEST(FindingRangeTest, AFindingCoversItsTokenOrItsLine) {
  // Line 2 holds "é" (one character of two bytes) before the flag sets:
  // columns count characters, not bytes.
  const BoardView view = ViewOfMenus(
      "MENU:TOP\r\nTEXT=\xC3\xA9 A=X------- B=bad C=-------- D=--------\r\nENDMENU\r\n");
  const struct {
    std::int32_t line;
    std::int32_t column;
    Range range;
  } cases[] = {
      {2, 1, {{1, 0}, {1, 45}}},    // column 1: the whole line
      {2, 19, {{1, 18}, {1, 23}}},  // "B=bad"
      {2, 21, {{1, 20}, {1, 23}}},  // "bad"
      {2, 99, {{1, 0}, {1, 45}}},   // past the end: the line
      {0, 1, {{0, 0}, {0, 0}}},     // the file as a whole
      {7, 1, {{2, 0}, {2, 7}}},     // past the last line: the last one
  };
  for (const auto& c : cases) {
    const Finding finding{true, SourceFile::kMenus, c.line, c.column, "bad-flag-set", "m"};
    EXPECT_EQ(FindingRange(view, finding), c.range) << c.line << ":" << c.column;
  }
}

}  // namespace
}  // namespace zent::lsp
