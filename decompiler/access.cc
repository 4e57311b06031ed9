#include "decompiler/access.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <queue>
#include <string_view>
#include <tuple>

#include "platform/cp437.h"
#include "common/flag_set.h"

namespace zent {
namespace {

// Below every Sec: the level of TOP while the ways are worked out.
constexpr int kTopLevel = std::numeric_limits<int>::min();

std::string Glyphs(std::string_view bytes) {
  std::string out;
  for (const char ch : bytes) out += Cp437ToUtf8(static_cast<unsigned char>(ch));
  return out;
}

}  // namespace

std::vector<MenuAccess> MenuAccessOf(const std::vector<GraphMenu>& menus) {
  std::vector<MenuAccess> access(menus.size());
  if (menus.empty()) return access;
  const auto index = MenuIndex(menus);
  // A best-first search over (level, steps, walk order): the level of a way
  // only grows with its steps, so the first time a menu is taken its way is
  // the best.
  struct Best {
    int level = std::numeric_limits<int>::max();
    std::size_t steps = 0;
    bool done = false;
    AccessStep from;  // the step into the menu
  };
  std::vector<Best> best(menus.size());
  using Entry = std::tuple<int, std::size_t, std::size_t>;  // level, steps, menu
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
  best[0].level = kTopLevel;
  queue.emplace(kTopLevel, 0, 0);
  while (!queue.empty()) {
    const auto [level, steps, menu] = queue.top();
    queue.pop();
    if (best[menu].done) continue;
    best[menu].done = true;
    const std::vector<GraphItem>& items = menus[menu].items;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const auto found = index.find(items[i].target);
      if (found == index.end()) continue;
      const std::size_t next = found->second;
      const int way_level = std::max(level, static_cast<int>(items[i].sec));
      Best& b = best[next];
      if (b.done) continue;
      if (way_level < b.level || (way_level == b.level && steps + 1 < b.steps)) {
        b.level = way_level;
        b.steps = steps + 1;
        b.from = AccessStep{menu, i};
        queue.emplace(way_level, steps + 1, next);
      }
    }
  }
  for (std::size_t m = 0; m < menus.size(); ++m) {
    MenuAccess& a = access[m];
    if (m == 0 || !best[m].done) {
      a.top = m == 0;
      continue;
    }
    a.level = best[m].level;
    for (std::size_t at = m; at != 0; at = best[at].from.menu) a.way.push_back(best[at].from);
    std::reverse(a.way.begin(), a.way.end());
    for (const AccessStep& step : a.way) {
      const GraphItem& item = menus[step.menu].items[step.item];
      for (std::size_t set = 0; set < a.flags.size(); ++set) a.flags[set] |= item.flags[set];
    }
  }
  return access;
}

std::string AccessLevelText(const MenuAccess& access) {
  return access.top ? std::string() : std::to_string(access.level);
}

std::string FlagSetsText(const std::array<std::uint8_t, 4>& flags) {
  std::string text;
  for (std::size_t set = 0; set < flags.size(); ++set) {
    if (flags[set] == 0) continue;
    if (!text.empty()) text += ' ';
    text += static_cast<char>('A' + set);
    text += '=';
    text += FlagSetText(flags[set]);
  }
  return text;
}

std::string AccessWayText(const std::vector<GraphMenu>& menus, const MenuAccess& access) {
  std::string text;
  for (const AccessStep& step : access.way) {
    const GraphItem& item = menus[step.menu].items[step.item];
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
