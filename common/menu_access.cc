#include "common/menu_access.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <tuple>

#include "common/flag_set.h"

namespace zent {
namespace {

// Below every Sec: the level of the start menu while the ways are worked out.
constexpr int kTopLevel = std::numeric_limits<int>::min();

}  // namespace

std::vector<MenuAccess> MenuAccessOf(const std::vector<AccessMenu>& menus) {
  std::vector<MenuAccess> access(menus.size());
  if (menus.empty()) return access;
  // A best-first search over (level, steps, place): the level of a way only
  // grows with its steps, so the first time a menu is taken its way is the
  // best.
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
    const std::vector<AccessLink>& links = menus[menu].links;
    for (std::size_t i = 0; i < links.size(); ++i) {
      const std::size_t next = links[i].target;
      if (next >= menus.size()) continue;
      const int way_level = std::max(level, static_cast<int>(links[i].sec));
      Best& b = best[next];
      if (b.done) continue;
      const auto way = std::make_tuple(way_level, steps + 1, menu, i);
      if (way < std::make_tuple(b.level, b.steps, b.from.menu, b.from.item)) {
        // Every way that ties with this one on level and steps comes from a
        // menu taken before `next` is: the smallest link of them wins.
        if (way_level != b.level || steps + 1 != b.steps) queue.emplace(way_level, steps + 1, next);
        b.level = way_level;
        b.steps = steps + 1;
        b.from = AccessStep{menu, i};
      }
    }
  }
  access[0].top = true;
  for (std::size_t m = 1; m < menus.size(); ++m) {
    if (!best[m].done) continue;
    MenuAccess& a = access[m];
    a.level = best[m].level;
    for (std::size_t at = m; at != 0; at = best[at].from.menu) a.way.push_back(best[at].from);
    std::reverse(a.way.begin(), a.way.end());
    for (const AccessStep& step : a.way) {
      const AccessLink& link = menus[step.menu].links[step.item];
      for (std::size_t set = 0; set < a.flags.size(); ++set) a.flags[set] |= link.flags[set];
    }
  }
  return access;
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

}  // namespace zent
