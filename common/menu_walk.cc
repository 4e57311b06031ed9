#include "common/menu_walk.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/text_hash.h"

namespace zent {
namespace {

enum class NameState : std::uint8_t { kMet, kEntered, kRefused };

// The names met so far, each once, numbered in the order met.
struct MetNames {
  std::unordered_map<std::string, std::uint32_t, TextHasher, std::equal_to<>> numbers;
  std::vector<const std::string*> names;  // by number, into `numbers`
  std::vector<NameState> states;

  std::string_view Name(std::uint32_t k) const { return *names[k]; }

  // The number of `name`; it is added when it is new.
  std::uint32_t Intern(std::string_view name) {
    if (const auto found = numbers.find(name); found != numbers.end()) return found->second;
    const auto k = static_cast<std::uint32_t>(names.size());
    names.push_back(&numbers.emplace(std::string(name), k).first->first);
    states.push_back(NameState::kMet);
    return k;
  }
};

inline constexpr std::uint32_t kForgotten = std::numeric_limits<std::uint32_t>::max();

// A link kept for later: the name it leads to and its place among the links
// of its menu.
struct KeptLink {
  std::uint32_t name;
  std::uint32_t place;
};

// One level of the descent: the entered menu, the place of the first of its
// links not yet followed, and where its links from there on are kept
// (kept[next_kept .. end_kept)), or kForgotten.
struct Level {
  std::uint32_t menu;
  std::uint32_t place;
  std::uint32_t next_kept;
  std::uint32_t end_kept;
};

struct Walk {
  Walk(const MenuWalkCalls& walk_calls, std::size_t limit)
      : calls(walk_calls), kept_limit(limit), next_bound(limit) {}

  const MenuWalkCalls& calls;
  std::size_t kept_limit;
  // The number of kept links past which Bound runs next: a quarter of the
  // bound beyond what the last one left, so that its work is shared out
  // over as many links kept (also where one menu alone has more links).
  std::size_t next_bound;
  MetNames names;
  // In blocks, so that a deep walk never holds its levels twice while they
  // move to a larger block.
  std::deque<Level> levels;
  // The links of the levels that keep theirs, shallowest first. A link to
  // a menu entered already is not kept: following it would do nothing.
  std::vector<KeptLink> kept;

  bool Entered(std::uint32_t k) const { return names.states[k] == NameState::kEntered; }

  // The links of the menu whose links are being kept, as links_of gave them.
  std::vector<std::string> given;

  // Keeps the links of `menu` from `place` on; returns the range.
  std::pair<std::uint32_t, std::uint32_t> KeepLinks(std::uint32_t menu, std::uint32_t place) {
    given.clear();
    calls.links_of(names.Name(menu), MenuLinkSink(given));
    const auto begin = static_cast<std::uint32_t>(kept.size());
    const std::size_t count = given.size();
    if (count <= place) return {begin, begin};
    for (std::size_t i = place; i < count; ++i) {
      const std::uint32_t k = names.Intern(given[i]);
      if (!Entered(k)) kept.push_back({k, static_cast<std::uint32_t>(i)});
    }
    return {begin, static_cast<std::uint32_t>(kept.size())};
  }

  // Past the bound, the links to menus entered since they were kept go;
  // when that leaves more than three quarters of the bound, the shallowest
  // levels forget theirs until it does not, though the deepest keeps its own.
  void Bound() {
    if (kept.size() <= next_bound) return;
    std::size_t to = 0;
    for (Level& level : levels) {
      if (level.next_kept == kForgotten) continue;
      const std::size_t from = to;
      for (std::size_t i = level.next_kept; i < level.end_kept; ++i) {
        if (!Entered(kept[i].name)) kept[to++] = kept[i];
      }
      level.next_kept = static_cast<std::uint32_t>(from);
      level.end_kept = static_cast<std::uint32_t>(to);
    }
    kept.resize(to);
    std::size_t cut = 0;
    for (std::size_t i = 0; i + 1 < levels.size() && kept.size() - cut > kept_limit / 4 * 3; ++i) {
      if (levels[i].next_kept == kForgotten) continue;
      cut = levels[i].end_kept;
      levels[i].next_kept = levels[i].end_kept = kForgotten;
    }
    if (cut != 0) {
      kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(cut));
      for (Level& level : levels) {
        if (level.next_kept == kForgotten) continue;
        level.next_kept -= static_cast<std::uint32_t>(cut);
        level.end_kept -= static_cast<std::uint32_t>(cut);
      }
    }
    next_bound = std::max(kept_limit, kept.size() + kept_limit / 4);
  }

  void Reach(std::uint32_t k) {
    switch (names.states[k]) {
      case NameState::kEntered:
        return;
      case NameState::kRefused:
        if (calls.refused_again) calls.refused_again(names.Name(k));
        return;
      case NameState::kMet:
        break;
    }
    const bool entered = calls.enter(names.Name(k));
    names.states[k] = entered ? NameState::kEntered : NameState::kRefused;
    if (!entered) return;
    const auto [begin, end] = KeepLinks(k, 0);
    levels.push_back({k, 0, begin, end});
    Bound();
  }

  void Run(std::string_view start) {
    Reach(names.Intern(start));
    while (!levels.empty()) {
      Level& level = levels.back();
      if (level.next_kept == kForgotten) {
        const auto [begin, end] = KeepLinks(level.menu, level.place);
        level.next_kept = begin;
        level.end_kept = end;
      }
      if (level.next_kept == level.end_kept) {
        levels.pop_back();
        // What is kept beyond the level now deepest was the level's just left.
        kept.resize(
            levels.empty() || levels.back().next_kept == kForgotten ? 0 : levels.back().end_kept);
        next_bound = std::max(kept_limit, std::min(next_bound, kept.size() + kept_limit / 4));
        continue;
      }
      const KeptLink link = kept[level.next_kept];
      ++level.next_kept;
      level.place = link.place + 1;
      Reach(link.name);
    }
  }
};

}  // namespace

void WalkMenus(std::string_view start, const MenuWalkCalls& calls, std::size_t kept_links) {
  Walk walk(calls, kept_links);
  // Room for the bound at once, so that the links never need twice their
  // room while they are moved to a larger block; pages not used are not
  // touched.
  walk.kept.reserve(std::min(kept_links, std::size_t{1} << 24) + 1024);
  walk.Run(start);
}

}  // namespace zent
