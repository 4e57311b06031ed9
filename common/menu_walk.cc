#include "common/menu_walk.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <vector>

namespace zent {
namespace {

enum class NameState : std::uint8_t { kMet, kEntered, kRefused };

// The names met so far, each once: back to back (name k ends at ends[k]),
// with an open-addressing table of their places at most three quarters
// full. A slot holds a name's hash in its high half and k + 1 in its low
// half (0 for a free slot), so that a probe that passes other names reads
// the slot alone and compares the bytes of a name only when the hashes agree.
struct MetNames {
  std::string text;
  std::vector<std::uint32_t> ends;
  std::vector<NameState> states;
  std::vector<std::uint64_t> slots = std::vector<std::uint64_t>(64, 0);

  std::string_view Name(std::uint32_t k) const {
    const std::size_t begin = k == 0 ? 0 : ends[k - 1];
    return std::string_view(text).substr(begin, ends[k] - begin);
  }

  // FNV-1a: menu names are short, and a general string hash costs more
  // than the rest of a lookup.
  static std::uint32_t HashOf(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
  }

  // Puts `entry` into the first free slot from its hash on.
  static void Place(std::vector<std::uint64_t>& table, std::uint64_t entry) {
    const std::size_t mask = table.size() - 1;
    std::size_t slot = static_cast<std::size_t>(entry >> 32) & mask;
    while (table[slot] != 0) slot = (slot + 1) & mask;
    table[slot] = entry;
  }

  // The number of `name`, which is added when it is new.
  std::uint32_t Intern(std::string_view name) {
    const std::uint32_t hash = HashOf(name);
    const std::uint64_t tag = std::uint64_t{hash} << 32;
    const std::size_t mask = slots.size() - 1;
    std::size_t slot = hash & mask;
    for (; slots[slot] != 0; slot = (slot + 1) & mask) {
      const std::uint64_t entry = slots[slot];
      if ((entry >> 32) != hash) continue;
      const auto k = static_cast<std::uint32_t>(entry) - 1;
      if (Name(k) == name) return k;
    }
    const auto k = static_cast<std::uint32_t>(ends.size());
    text.append(name);
    ends.push_back(static_cast<std::uint32_t>(text.size()));
    states.push_back(NameState::kMet);
    const std::uint64_t entry = tag | (std::uint64_t{k} + 1);
    if (ends.size() * 4 > slots.size() * 3) {
      std::vector<std::uint64_t> larger(slots.size() * 2, 0);
      for (const std::uint64_t placed : slots) {
        if (placed != 0) Place(larger, placed);
      }
      Place(larger, entry);
      slots.swap(larger);
    } else {
      slots[slot] = entry;
    }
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

  // Keeps the links of `menu` from `place` on; returns the range.
  std::pair<std::uint32_t, std::uint32_t> KeepLinks(std::uint32_t menu, std::uint32_t place) {
    const auto begin = static_cast<std::uint32_t>(kept.size());
    std::uint32_t seen = 0;
    // The name is copied: interning a link may move the names' text.
    const std::string name(names.Name(menu));
    auto take = [&](std::string_view target) {
      const std::uint32_t at = seen++;
      if (at < place) return;
      const std::uint32_t k = names.Intern(target);
      if (!Entered(k)) kept.push_back({k, at});
    };
    calls.links_of(name, MenuLinkSink(take));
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
