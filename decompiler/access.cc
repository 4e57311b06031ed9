/*
 * Turns the walked menus into a graph of indexes, hands it to the MenuAccessOf overload that works
 * on such graphs, and prints the result as text. access[m] belongs to menus[m] and the steps index
 * into the same list, so the text functions need the very `menus` the access was made from.
 */
#include "decompiler/access.h"

#include <string_view>

#include "platform/cp437.h"

namespace zent {
namespace {

std::string Glyphs(std::string_view bytes) {
  std::string out;
  for (const char ch : bytes) out += Cp437ToUtf8(static_cast<unsigned char>(ch));
  return out;
}

}  // namespace

std::vector<MenuAccess> MenuAccessOf(const std::vector<GraphMenu>& menus) {
  const auto index = MenuIndex(menus);
  std::vector<AccessMenu> graph(menus.size());
  for (std::size_t m = 0; m < menus.size(); ++m) {
    for (const GraphItem& item : menus[m].items) {
      // An item whose target is not found still gets a link, with kNoMenu, so that links and items
      // keep the same indexes.
      const auto found = index.find(item.target);
      graph[m].links.push_back(
          AccessLink{found == index.end() ? kNoMenu : found->second, item.sec, item.flags});
    }
  }
  return MenuAccessOf(graph);
}

std::string AccessLevelText(const MenuAccess& access) {
  return access.top ? std::string() : std::to_string(access.level);
}

std::string AccessWayText(const std::vector<GraphMenu>& menus, const MenuAccess& access) {
  std::string text;
  for (const AccessStep& step : access.way) {
    const GraphItem& item = menus[step.menu].items[step.item];
    // Only the first step writes the menu it starts from; the later ones continue from the target
    // just written.
    if (text.empty()) text = Glyphs(menus[step.menu].name);
    text += ' ' + Glyphs(std::string_view(&item.key, 1)) + "> " + Glyphs(item.target);
  }
  return text;
}

std::string AccessLines(const std::vector<GraphMenu>& menus) {
  const std::vector<MenuAccess> access = MenuAccessOf(menus);
  std::string text;
  for (std::size_t m = 0; m < menus.size(); ++m) {
    text += Glyphs(menus[m].name) + '\t' + AccessLevelText(access[m]) + '\t' +
            AccessFlagsText(access[m]) + '\t' + AccessWayText(menus, access[m]) + '\n';
  }
  return text;
}

void RunAccess(DecompileRun& run) { RunBoardView(run, false, AccessLines); }

}  // namespace zent
