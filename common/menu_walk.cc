#include "common/menu_walk.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zent {
namespace {

enum class NameState : std::uint8_t { kMet, kEntered, kRefused };

// The names met so far, each once: back to back (name k ends at ends[k]),
// with an open-addressing table of their places (0 for a free slot, k + 1
// for name k) at most half full.
struct MetNames {
  std::string text;
  std::vector<std::uint32_t> ends;
  std::vector<NameState> states;
  std::vector<std::uint32_t> slots = std::vector<std::uint32_t>(64, 0);

  std::string_view Name(std::uint32_t k) const {
    const std::size_t begin = k == 0 ? 0 : ends[k - 1];
    return std::string_view(text).substr(begin, ends[k] - begin);
  }

  std::size_t SlotOf(std::string_view name) const {
    return std::hash<std::string_view>{}(name) & (slots.size() - 1);
  }

  void Place(std::uint32_t k) {
    std::size_t slot = SlotOf(Name(k));
    while (slots[slot] != 0) slot = (slot + 1) & (slots.size() - 1);
    slots[slot] = k + 1;
  }

  // The number of `name`, which is added when it is new.
  std::uint32_t Intern(std::string_view name) {
    std::size_t slot = SlotOf(name);
    for (; slots[slot] != 0; slot = (slot + 1) & (slots.size() - 1)) {
      if (Name(slots[slot] - 1) == name) return slots[slot] - 1;
    }
    const auto k = static_cast<std::uint32_t>(ends.size());
    text.append(name);
    ends.push_back(static_cast<std::uint32_t>(text.size()));
    states.push_back(NameState::kMet);
    if (ends.size() * 2 > slots.size()) {
      slots.assign(slots.size() * 2, 0);
      for (std::uint32_t j = 0; j <= k; ++j) Place(j);
    } else {
      slots[slot] = k + 1;
    }
    return k;
  }
};

inline constexpr std::uint32_t kForgotten = std::numeric_limits<std::uint32_t>::max();

// One level of the descent: the entered menu, the place of its next link,
// and where its links from that place on are kept (kept[next_kept ..
// end_kept)), or kForgotten.
struct Level {
  std::uint32_t menu;
  std::uint32_t place;
  std::uint32_t next_kept;
  std::uint32_t end_kept;
};

struct Walk {
  const MenuWalkCalls& calls;
  std::size_t kept_limit;
  MetNames names;
  std::vector<Level> levels;
  // The links of the levels that keep theirs, as name numbers, shallowest
  // first.
  std::vector<std::uint32_t> kept;

  // Keeps the links of `menu` from `place` on; returns the range.
  std::pair<std::uint32_t, std::uint32_t> KeepLinks(std::uint32_t menu, std::uint32_t place) {
    const auto begin = static_cast<std::uint32_t>(kept.size());
    std::uint32_t seen = 0;
    // The name is copied: interning a link may move the names' text.
    const std::string name(names.Name(menu));
    calls.links_of(name, [&](std::string_view target) {
      if (seen++ >= place) kept.push_back(names.Intern(target));
    });
    return {begin, static_cast<std::uint32_t>(kept.size())};
  }

  // The shallowest levels forget their links until those of the others fit
  // in half the bound; the deepest level keeps its own.
  void ForgetShallowLinks() {
    if (kept.size() <= kept_limit) return;
    std::size_t cut = 0;
    for (std::size_t i = 0; i + 1 < levels.size() && kept.size() - cut > kept_limit / 2; ++i) {
      if (levels[i].next_kept == kForgotten) continue;
      cut = levels[i].end_kept;
      levels[i].next_kept = levels[i].end_kept = kForgotten;
    }
    if (cut == 0) return;
    kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(cut));
    for (Level& level : levels) {
      if (level.next_kept == kForgotten) continue;
      level.next_kept -= static_cast<std::uint32_t>(cut);
      level.end_kept -= static_cast<std::uint32_t>(cut);
    }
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
    ForgetShallowLinks();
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
        continue;
      }
      const std::uint32_t target = kept[level.next_kept];
      ++level.next_kept;
      ++level.place;
      Reach(target);
    }
  }
};

}  // namespace

void WalkMenus(std::string_view start, const MenuWalkCalls& calls, std::size_t kept_links) {
  Walk walk{calls, kept_links, {}, {}, {}};
  walk.Run(start);
}

}  // namespace zent
