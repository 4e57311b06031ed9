#include "common/menu_walk.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <vector>

namespace zent {
namespace {

enum class NameState : std::uint8_t { kMet, kEntered, kRefused };

// Up to eight bytes of `text` (`length` of them) in the bytes of a number
// in their order, the rest zero.
inline std::uint64_t WordOf(const char* text, std::size_t length) {
  if constexpr (std::endian::native == std::endian::little) {
    // Two loads that overlap where the length is not one of theirs.
    if (length >= 4) {
      std::uint32_t low = 0;
      std::uint32_t high = 0;
      std::memcpy(&low, text, 4);
      std::memcpy(&high, text + length - 4, 4);
      return low | (std::uint64_t{high} << (8 * (length - 4)));
    }
    if (length == 0) return 0;
    const auto byte = [&](std::size_t i) {
      return std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
    };
    return byte(0) | byte(length / 2) | byte(length - 1);
  } else {
    std::uint64_t word = 0;
    std::memcpy(&word, text, length);
    return word;
  }
}

// The key of a name in the table below: its hash, and its first eight bytes
// with its length, which tell a short name (most menu names) from every
// other without a look at the names' text.
struct NameKey {
  std::uint64_t head = 0;   // the first (up to) eight bytes, the rest zero
  std::uint32_t check = 0;  // the hash's high 24 bits, the length (up to 255)
  std::uint32_t hash = 0;

  NameKey() = default;

  explicit NameKey(std::string_view name) {
    const std::size_t length = name.size();
    head = WordOf(name.data(), length < 8 ? length : 8);
    // Each word of eight bytes mixed in by a multiplication: a menu name is
    // one word.
    std::uint64_t h = (head ^ length) * 0x9E3779B97F4A7C15u;
    for (std::size_t at = 8; at < length; at += 8) {
      const std::size_t part = length - at < 8 ? length - at : 8;
      h = (h ^ (h >> 29) ^ WordOf(name.data() + at, part)) * 0xBF58476D1CE4E5B9u;
    }
    hash = static_cast<std::uint32_t>(h >> 32);
    check = (hash & 0xFFFFFF00u) | static_cast<std::uint32_t>(length < 255 ? length : 255);
  }
};

// The names met so far, each once: back to back (name k ends at ends[k]),
// with an open-addressing table of their places at most three quarters
// full. A slot holds a name's key and k + 1 (0 for a free slot), so that a
// lookup reads one slot for a name of up to eight bytes, and the names'
// text only for a longer one whose key matches.
struct MetNames {
  struct Slot {
    std::uint64_t head = 0;
    std::uint32_t check = 0;
    std::uint32_t number = 0;  // k + 1
  };

  std::string text;
  std::vector<std::uint32_t> ends;
  std::vector<NameState> states;
  std::vector<Slot> slots = std::vector<Slot>(64);

  std::string_view Name(std::uint32_t k) const {
    const std::size_t begin = k == 0 ? 0 : ends[k - 1];
    return std::string_view(text).substr(begin, ends[k] - begin);
  }

  // Puts `slot` into the first free slot from its hash on.
  static void Place(std::vector<Slot>& table, const Slot& slot, std::uint32_t hash) {
    const std::size_t mask = table.size() - 1;
    std::size_t at = hash & mask;
    while (table[at].number != 0) at = (at + 1) & mask;
    table[at] = slot;
  }

  // The number of `name`, whose key is `key`; it is added when it is new.
  // The lookup is made where it is called, once for every link of a walk;
  // the addition, once for each name, is not.
  [[gnu::always_inline]] std::uint32_t Intern(std::string_view name, const NameKey& key) {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t at = key.hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots[at];
      if (slot.number == 0) return Add(name, key, at);
      if (slot.check != key.check || slot.head != key.head) continue;
      const std::uint32_t k = slot.number - 1;
      if (name.size() <= 8 || Name(k) == name) return k;
    }
  }
  std::uint32_t Intern(std::string_view name) { return Intern(name, NameKey(name)); }

  // Asks memory for the slot where the lookup of `key` begins.
  void Prefetch(const NameKey& key) const {
    __builtin_prefetch(slots.data() + (key.hash & (slots.size() - 1)));
  }

  // Adds `name`, whose key is `key`, at the free slot `at` of its lookup.
  [[gnu::noinline]] std::uint32_t Add(std::string_view name, const NameKey& key, std::size_t at) {
    const auto k = static_cast<std::uint32_t>(ends.size());
    text.append(name);
    ends.push_back(static_cast<std::uint32_t>(text.size()));
    states.push_back(NameState::kMet);
    const Slot slot{key.head, key.check, k + 1};
    if (ends.size() * 4 > slots.size() * 3) {
      // The hashes are made again from the names: a slot keeps only part.
      std::vector<Slot> larger(slots.size() * 2);
      for (const Slot& placed : slots) {
        if (placed.number != 0) Place(larger, placed, NameKey(Name(placed.number - 1)).hash);
      }
      Place(larger, slot, key.hash);
      slots.swap(larger);
    } else {
      slots[at] = slot;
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

  // The links of the menu whose links are being kept, as links_of gave
  // them, and the keys, then the numbers, of their names.
  MenuLinkSink::Names given;
  struct GivenLink {
    NameKey key;
    std::uint32_t name = 0;
  };
  std::vector<GivenLink> looked_up;

  // Keeps the links of `menu` from `place` on; returns the range.
  std::pair<std::uint32_t, std::uint32_t> KeepLinks(std::uint32_t menu, std::uint32_t place) {
    given.size = 0;
    given.ends.clear();
    // Nothing is interned while links_of runs, so the name stays where it is.
    calls.links_of(names.Name(menu), MenuLinkSink(given));
    const auto begin = static_cast<std::uint32_t>(kept.size());
    const std::size_t count = given.ends.size();
    if (count <= place) return {begin, begin};
    // The keys first, and the slot each lookup begins at asked of memory at
    // once: the table of names is seldom in the cache when a menu's links
    // come (the menu's own work passed in between), and so the misses of
    // all its links overlap instead of each waiting for the one before.
    looked_up.resize(count - place);
    for (std::size_t i = place; i < count; ++i) {
      NameKey& key = looked_up[i - place].key;
      key = NameKey(given[i]);
      names.Prefetch(key);
    }
    for (std::size_t i = place; i < count; ++i) {
      GivenLink& link = looked_up[i - place];
      link.name = names.Intern(given[i], link.key);
      __builtin_prefetch(names.states.data() + link.name);
    }
    for (std::size_t i = place; i < count; ++i) {
      const std::uint32_t k = looked_up[i - place].name;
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

void MenuLinkSink::Grow(std::size_t most) const {
  names_->text.resize(std::max(2 * names_->text.size(), names_->size + most));
}

void WalkMenus(std::string_view start, const MenuWalkCalls& calls, std::size_t kept_links) {
  Walk walk(calls, kept_links);
  // Room for the bound at once, so that the links never need twice their
  // room while they are moved to a larger block; pages not used are not
  // touched.
  walk.kept.reserve(std::min(kept_links, std::size_t{1} << 24) + 1024);
  walk.Run(start);
}

}  // namespace zent
