/*
 * Checks the HTML page against a small board: TOP with a link to SUB, a link to a menu without a
 * file and a plain text, and SUB with a link back. Page() walks the board with records kept and
 * returns the page, which the tests search for exact pieces of markup. The ids of MenuElementId
 * are tested on their own, without a disk.
 */
#include "decompiler/html_page.h"

#include <gtest/gtest.h>

#include <string>

#include "common/program.h"
#include "tests/support/in_process.h"

namespace zent {
namespace {

// Works for headers as well as items, but `sec` means something else in a header: there the page
// shows it as the HIB colour.
MenuRecord Coloured(MenuRecord record, std::int16_t sec, std::uint8_t fg, std::uint8_t bg) {
  record.Sec = sec;
  record.Fg = fg;
  record.Bg = bg;
  return record;
}

class HtmlPageTest : public ::testing::Test, protected testing::Sandbox {
 protected:
  void SetUp() override {
    disk.AddDirectory("MENUS");
    // Foreground 14 on background 1 gives the class c14-1, and the 4 in the Sec field gives the
    // swatch "HIB=4 (red)". The 28 of GONE below is there to show the masking to 12.
    MenuRecord header = Coloured(testing::Header("Main <menu> & more"), 4, 14, 1);
    header.Type = 15;  // HIF; Sec above is HIB
    disk.AddFile("MENUS/TOP.MNU",
                 testing::MenuFile({header, Coloured(testing::Item(1, "SUB", "Sub"), 10, 3, 0),
                                    Coloured(testing::Item(2, "GONE", "Gone"), 20, 28, 0),
                                    Coloured(testing::Item(0, "", "Bell\a\x82"), 0, 7, 0)}));
    disk.AddFile("MENUS/SUB.MNU",
                 testing::MenuFile({testing::Header("Sub"),
                                    Coloured(testing::Item(7, "RUN.BAT", "Low"), 5, 7, 0),
                                    Coloured(testing::Item(1, "TOP", "Back"), 10, 7, 0)}));
  }

  // Each call makes a new run, so two pages can be compared without state carried over.
  std::string Page(bool utf8) {
    std::string page;
    EXPECT_EQ(RunInstalled(console, disk,
                           [&](FileSession& files) {
                             DecompileRun run(files);
                             run.config.MenuPath = "MENUS\\";
                             page = HtmlPage(WalkMenuTree(run, true), utf8);
                           }),
              0);
    return page;
  }
};

TEST_F(HtmlPageTest, MenusTheirColoursLinksAndMarks) {
  const std::string page = Page(false);
  for (const char* part : {
           // The tree: TOP, below it SUB and the missing GONE.
           "<ul class=\"tree\">\n<li><a href=\"#menu-TOP\">TOP</a> <span class=\"note\">Main "
           "&lt;menu&gt; &amp; more</span><ul>\n<li><a href=\"#menu-SUB\">SUB</a>",
           "<li><a href=\"#menu-GONE\" class=\"missing\">GONE</a></li>\n</ul></li>\n</ul>\n",
           // The header in its colours, the highlight colours as swatches.
           "<section id=\"menu-TOP\">",
           "<span class=\"scr c14-1\">Main &lt;menu&gt; &amp; more</span>",
           "<span class=\"sw h15\"></span>HIF=15 (white) <span class=\"sw h4\"></span>HIB=4 (red)",
           // Items: colours from the low four bits, links, red where missing.
           "<td class=\"c3-0\">Sub<td>1<td>10<td><td><a href=\"#menu-SUB\">SUB</a>\n",
           "<td class=\"c12-0\">Gone<td>2<td>20<td><td><a href=\"#menu-GONE\" "
           "class=\"missing\">GONE</a>\n",
           "<td class=\"c7-0\">Bell•é<td>0",
           "<section id=\"menu-GONE\">\n<h2>GONE</h2>\n<p>Reached from level <b>20</b>: ",
           "<p class=\"missing\">no menu file</p>",
           // SUB is reached from 10: its item of Sec 5 is marked, the other not.
           "<td>7<td class=\"low\" title=\"below level 10, from which the menu is reached: every "
           "caller here sees it\">5<td><td>RUN.BAT\n",
           "<td>1<td>10<td><td><a href=\"#menu-TOP\">TOP</a>\n",
       }) {
    // Each piece is searched from the start of the page, so the list proves that the pieces are
    // there, not their order.
    EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
  }
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n"));
  EXPECT_TRUE(page.ends_with("</body>\n</html>\n"));
  // Nothing is fetched: no script, no address of anywhere.
  for (const char* absent : {"<script", "http:", "https:", "src=", "@import", "url("}) {
    EXPECT_EQ(page.find(absent), std::string::npos) << absent;
  }
  // The same files must give the same bytes on a second walk.
  EXPECT_EQ(Page(false), page);
}

// The byte 0x07 is a bullet in the screen's characters and the picture U+2407 with utf8. The byte
// 0x82 is é in both, as the switch touches control bytes only.
TEST_F(HtmlPageTest, ControlBytesAsTheScreenOrAsUtf8ShowsThem) {
  EXPECT_NE(Page(false).find(">Bell•é<"), std::string::npos);
  EXPECT_NE(Page(true).find(">Bell␇é<"), std::string::npos);
}

TEST(MenuElementIdTest, EveryNameGivesAnIdOfItsOwn) {
  EXPECT_EQ(MenuElementId("TOP"), "menu-TOP");
  EXPECT_EQ(MenuElementId("A-B_C.1"), "menu-A-B_C.1");
  // Space, '~', a byte above 0x7F and a quote each become '~' and two capital hex digits.
  EXPECT_EQ(MenuElementId("A B~\x82\""), "menu-A~20B~7E~82~22");
}

}  // namespace
}  // namespace zent
