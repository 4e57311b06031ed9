// unzent --graph: the menu tree as a Graphviz DOT graph on standard output,
// in place of MENUS.ZNT (which is neither created nor changed).
//
// The walk is the decompiler's (menu_walk.h): from TOP, depth first, each
// item of Type 1 or 2 in file order leading to the menu its Data names
// (MenuLinkName), each menu read once.
// A menu whose name could leave the menu directory is never opened, and a
// menu without a file or with an empty file is not followed; all three are
// red nodes that say why. A menu file of a length that is not a whole number
// of records is run-time error 100, as in a decompile.
//
// The graph: one node per menu reached, in the order reached, labelled with
// its name and its header's Text; one edge per item of Type 1 or 2 (solid
// for Type 1, dashed for Type 2, as a legend shows), labelled with the
// item's Key and Text. The same files give the same bytes. Every name and
// label is quoted so that any byte yields valid DOT: quote and backslash
// escaped, control bytes and bytes 128 to 255 as their code page 437 glyphs
// in UTF-8, "&" written so that Graphviz shows it as it stands.
#ifndef ZENT_DECOMPILER_GRAPH_H_
#define ZENT_DECOMPILER_GRAPH_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "decompiler/decompile_run.h"

namespace zent {

enum class GraphMenuState { kRead, kMissing, kBadName, kEmpty };

struct GraphItem {
  std::uint8_t type = 0;  // 1 or 2
  char key = ' ';
  std::string text;
  std::string target;  // the menu's name as looked up
};

struct GraphMenu {
  std::string name;
  GraphMenuState state = GraphMenuState::kRead;
  std::string header;            // the header's Text
  std::vector<GraphItem> items;  // the items of Type 1 and 2, in file order
};

// The menus reached from TOP in the order reached, with the menu directory
// of CONFIG.BBS as run.config holds it.
std::vector<GraphMenu> WalkMenuTree(DecompileRun& run);

// The DOT text of the walked tree, ending with a line end.
std::string MenuTreeDot(const std::vector<GraphMenu>& menus);

// `bytes` (code page 437) as a DOT quoted string, quotes included. A label
// keeps "&" from being read as the start of an entity; a node name shows
// byte 0 as a glyph of its own, so that different names stay different.
enum class DotText { kName, kLabel };
std::string DotQuoted(std::string_view bytes, DotText kind);

// The whole run of unzent --graph in the fresh state `run`: CONFIG.BBS, the
// walk, the graph on standard output. No banner, no progress, nothing on the
// console unless the run fails.
void RunGraph(DecompileRun& run);

}  // namespace zent

#endif  // ZENT_DECOMPILER_GRAPH_H_
