// unzent --html: the board as one page, to look at rather than read. The
// walk is --graph's (graph.h), and the page goes to standard output in the
// same frame (RunBoardView): nothing else there, no MENUS.ZNT. The page stands
// alone and the same files give the same bytes.
#ifndef ZENT_DECOMPILER_HTML_PAGE_H_
#define ZENT_DECOMPILER_HTML_PAGE_H_

#include <string>
#include <string_view>
#include <vector>

#include "decompiler/decompile_run.h"
#include "decompiler/graph.h"

namespace zent {

// The page of `menus`, walked with their records kept. Its style is inside
// it, it needs no script and fetches nothing, it has a light and a dark look
// (prefers-color-scheme) and a style for print. It holds the tree of menus
// from TOP as nested links, then one section per menu reached, in walk order,
// with the id of MenuElementId: the header's text in the header's colours,
// the two highlight colours (HIF=, HIB=) as swatches, who can reach the menu
// (access.h), and a table of its items: key, text in the item's colours,
// type, Sec, flag sets, Data (for Types 1 and 2 a link to the menu's section,
// red when that menu has no file). An item whose Sec is below the level its
// menu is reached from is marked: every caller who reaches the menu sees it.
// Colours are those of the 16 of the DOS text screen, from the low four bits
// of the colour byte. Texts are shown as code page 437 shows them; with
// `utf8` as --utf8 writes them, that is control bytes as themselves, which
// the page shows as their control pictures (U+2400 onward).
std::string HtmlPage(const std::vector<GraphMenu>& menus, bool utf8);

// "menu-NAME": the id of the section of the menu `name` (bytes of the name
// other than letters, digits, '.', '-' and '_' written as "~HH").
std::string MenuElementId(std::string_view name);

// The whole run of unzent --html in the fresh state `run`.
void RunHtmlPage(DecompileRun& run);

}  // namespace zent

#endif  // ZENT_DECOMPILER_HTML_PAGE_H_
