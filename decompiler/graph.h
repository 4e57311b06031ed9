// unzent --graph: the menu tree as a Graphviz DOT graph on standard output,
// in place of MENUS.ZNT (which is neither created nor changed), and the walk
// and the frame that every view of the board on standard output shares
// (--access, --html). The same files give the same bytes.
#ifndef ZENT_DECOMPILER_GRAPH_H_
#define ZENT_DECOMPILER_GRAPH_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "decompiler/decompile_run.h"

namespace zent {

enum class GraphMenuState { kRead, kMissing, kBadName, kEmpty };

struct GraphItem {
  std::uint8_t type = 0;  // 1 or 2
  char key = ' ';
  std::string text;
  std::string target;  // the menu's name as looked up
  std::int16_t sec = 0;
  std::array<std::uint8_t, 4> flags = {0, 0, 0, 0};
  int record = 0;  // its place in the menu file, from 1
};

struct GraphMenu {
  std::string name;
  GraphMenuState state = GraphMenuState::kRead;
  std::string header;            // the header's Text
  std::vector<GraphItem> items;  // the items of Type 1 and 2, in file order
  // Every record of the file back to back, the header first, when the walk
  // was asked to keep them; empty otherwise.
  std::string records;
};

// The menus reached from TOP in the order reached, with the menu directory
// of CONFIG.BBS as run.config holds it. The walk is the decompiler's
// (menu_walk.h): from TOP, depth first, each item of Type 1 or 2 in file
// order leading to the menu its Data names (MenuLinkName), each menu read
// once. A menu whose name could leave the menu directory is never opened,
// and a menu without a file or with an empty file is not followed
// (GraphMenuState). A menu file of a length that is not a whole number of
// records is run-time error 100, as in a decompile.
std::vector<GraphMenu> WalkMenuTree(DecompileRun& run, bool keep_records = false);

// The place of each menu of `menus` by its name.
std::unordered_map<std::string, std::size_t> MenuIndex(const std::vector<GraphMenu>& menus);

// The frame of a view of the board on standard output (--graph, --access,
// --html): CONFIG.BBS, the walk, `render`'s text of the walked menus on
// standard output and nothing else there; a failure told on standard error
// alone. Without TOP the run ends with exit code 2, as a decompile does,
// after the view of what there is.
// `bytes` on standard output; a failed write ends the run with a write
// fault, told on standard error.
void WriteToStandardOutput(Console& console, std::string_view bytes);

void RunBoardView(DecompileRun& run, bool keep_records,
                  const std::function<std::string(const std::vector<GraphMenu>&)>& render);

// What a link is in the walk: the one that first reaches its menu (the
// walk's tree), one back to a menu above on the way down (an ancestor, or
// the menu itself), or any other.
enum class LinkKind : std::uint8_t { kTree, kBack, kAcross };

// The kind of each item of each menu of `menus`, at the same places.
std::vector<std::vector<LinkKind>> LinkKinds(const std::vector<GraphMenu>& menus);

// The DOT text of the walked tree, ending with a line end. Left to right:
// one node per menu reached, in the order reached, labelled with its name,
// its header's Text and the level it is reached from (access.h), red and
// saying why for a menu not read; one edge per item of Type 1 or 2 (solid
// for Type 1, dashed for Type 2), labelled with the item's key once and its
// Text. An edge back to a menu above on the way down is grey, without a
// label, and does not rank its nodes, so that the ranks are the walk's tree.
// A legend says what the lines and colours mean. Every name and label is
// quoted (DotQuoted), so that any byte yields valid DOT.
std::string MenuTreeDot(const std::vector<GraphMenu>& menus);

// `bytes` (code page 437) as a DOT quoted string, quotes included: quote and
// backslash escaped, control bytes and bytes 128 to 255 as their code page
// 437 glyphs in UTF-8. A label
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
