/*
 * Runs WalkMenus over hand-written boards, over random boards and over a menu that gives fewer
 * links when asked again. Walk turns a map of links into the callbacks and records what they are
 * called with in a Trace. The random boards are checked against ModelWalk, which fills a Trace of
 * its own by plain recursion. The bound on kept links goes through Walk, so one board can be
 * walked with its links kept and with them forgotten, and the order must be the same.
 */
#include "common/menu_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zent {
namespace {

using Links = std::map<std::string, std::vector<std::string>>;
using Names = std::vector<std::string>;

// What a walk did: the names entered or refused in the order offered, and
// every later reference to a refused one. A name without an entry in the
// links is refused.
struct Trace {
  Names offered;
  Names refused_again;
  // Calls of links_of, repeated ones included. ModelWalk leaves it at 0, so it is compared with
  // the number of entered menus instead.
  int links_asked = 0;
};

// An empty list still makes a menu: with {"C", {}} C is entered and ends at once, while a name
// that is no key of `links` is refused.
Trace Walk(const Links& links, std::string_view start, std::size_t kept = kDefaultKeptLinks) {
  Trace trace;
  WalkMenus(
      start,
      {.enter =
           [&](std::string_view name) {
             trace.offered.emplace_back(name);
             return links.count(std::string(name)) != 0;
           },
       .links_of =
           [&](std::string_view name, const MenuLinkSink& link) {
             ++trace.links_asked;
             // at() finds the name because links_of is asked only for menus that `enter` accepted,
             // which are the keys of the map.
             for (const std::string& target : links.at(std::string(name))) link(target);
           },
       .refused_again = [&](std::string_view name) { trace.refused_again.emplace_back(name); }},
      kept);
  return trace;
}

TEST(MenuWalkTest, PreOrderEachNameOnceRefusedOnesAgainAtEachReference) {
  struct Case {
    const char* what;
    Links links;
    Names offered;
    Names refused_again;
  };
  // In the case of the refused X, TOP's first link offers it; A's link and TOP's last link then
  // give the two later references. The names with "\0" are built with their length, 3, since a
  // plain literal would end at the NUL and equal "AB".
  const Case cases[] = {
      {"links back and to itself are passed over",
       {{"TOP", {"A", "TOP"}}, {"A", {"B", "A"}}, {"B", {"TOP", "A"}}},
       {"TOP", "A", "B"},
       {}},
      {"a menu is entered before its links, each link to the end before the next",
       {{"TOP", {"A", "B"}}, {"A", {"C"}}, {"B", {"C", "D"}}, {"C", {}}, {"D", {}}},
       {"TOP", "A", "C", "B", "D"},
       {}},
      {"a refused name is offered once and referred to again",
       {{"TOP", {"X", "A", "X"}}, {"A", {"X"}}},
       {"TOP", "X", "A"},
       {"X", "X"}},
      {"names differ by letter case", {{"TOP", {"top", "Top"}}}, {"TOP", "top", "Top"}, {}},
      {"names alike in their first eight bytes or but for their length stay apart",
       {{"TOP",
         {"MENUNAME", "MENUNAMEA", "MENUNAMEB", "MENUNAMEA", std::string("AB\0", 3), "AB", "", "AB",
          std::string("AB\0", 3), "MENUNAME" + std::string(80, 'X'),
          "MENUNAME" + std::string(79, 'X') + "Y", "MENUNAME" + std::string(80, 'X'), "A", "ABC",
          "ABCD", "ABCDE"}}},
       {"TOP", "MENUNAME", "MENUNAMEA", "MENUNAMEB", std::string("AB\0", 3), "AB", "",
        "MENUNAME" + std::string(80, 'X'), "MENUNAME" + std::string(79, 'X') + "Y", "A", "ABC",
        "ABCD", "ABCDE"},
       {"MENUNAMEA", "AB", std::string("AB\0", 3), "MENUNAME" + std::string(80, 'X')}},
      {"a refused start ends the walk", {{"A", {}}}, {"TOP"}, {}},
  };
  for (const Case& c : cases) {
    const Trace trace = Walk(c.links, "TOP");
    EXPECT_EQ(trace.offered, c.offered) << c.what;
    EXPECT_EQ(trace.refused_again, c.refused_again) << c.what;
  }
}

// A plain recursive walk, the order the contract describes.
void ModelWalk(const Links& links, const std::string& name, std::set<std::string>& met,
               Trace& trace) {
  // The name is marked as met before its links are followed, so a link back to a menu still being
  // walked ends here instead of recursing for ever.
  if (!met.insert(name).second) {
    if (links.count(name) == 0) trace.refused_again.push_back(name);
    return;
  }
  trace.offered.push_back(name);
  if (links.count(name) == 0) return;
  for (const std::string& target : links.at(name)) ModelWalk(links, target, met, trace);
}

TEST(MenuWalkTest, ForgettingLinksKeepsTheOrderOnDeepBoards) {
  // Boards of random links where most menus lead on to a new one, so the
  // walk goes hundreds of levels deep; a few names have no menu.
  std::uint64_t state = 12345;
  // The start value is fixed, so each run walks the same boards. The unsigned product wraps, and
  // the result lies below `n`, which must not be 0.
  auto next = [&](std::uint64_t n) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (state >> 33) % n;
  };
  for (int board = 0; board < 20; ++board) {
    const std::uint64_t menus = 50 + next(400);
    Links links;
    for (std::uint64_t m = 0; m < menus; ++m) {
      std::vector<std::string>& out = links["M" + std::to_string(m)];
      const std::uint64_t count = 1 + next(5);
      for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t to = next(menus + 5);  // beyond `menus`: no menu
        // The first link of each menu but the last leads to the next one, so the walk descends M0,
        // M1, M2 and so on through all of them. With 50 menus, M50 to M54 can be named but are
        // refused.
        out.push_back("M" + std::to_string(i == 0 && m + 1 < menus ? m + 1 : to));
      }
    }
    Trace want;
    std::set<std::string> met;
    ModelWalk(links, "M0", met, want);
    // A board has at most 449 menus of 5 links, 2245 in all, so the default bound of 131072 never
    // makes the walk forget.
    for (const std::size_t kept : {std::size_t{1}, std::size_t{4}, kDefaultKeptLinks}) {
      const Trace got = Walk(links, "M0", kept);
      EXPECT_EQ(got.offered, want.offered) << "board " << board << ", kept " << kept;
      EXPECT_EQ(got.refused_again, want.refused_again) << "board " << board << ", kept " << kept;
      // Refused names are in `offered` too but are never asked for links, so they are left out of
      // the count.
      const auto entered = static_cast<int>(
          std::count_if(want.offered.begin(), want.offered.end(),
                        [&](const std::string& name) { return links.count(name) != 0; }));
      if (kept == kDefaultKeptLinks) {
        EXPECT_EQ(got.links_asked, entered) << "each entered menu asked for its links once";
      } else if (kept == 1) {
        EXPECT_GT(got.links_asked, entered) << "the bound made the walk forget links";
      }
    }
  }
}

TEST(MenuWalkTest, AMenuWithFewerLinksWhenAskedAgainEndsThere) {
  // TOP's links are forgotten while A is walked (one link kept in all); when
  // the walk comes back, TOP gives only its first link, so C is never met.
  int asked = 0;
  Names offered;
  WalkMenus("TOP",
            {.enter =
                 [&](std::string_view name) {
                   offered.emplace_back(name);
                   return true;
                 },
             .links_of =
                 [&](std::string_view name, const MenuLinkSink& link) {
                   if (name == "TOP") {
                     link("A");
                     // The first asking gives A and C, the second only A. The walk comes back to
                     // continue at the second link, finds none there and leaves TOP.
                     if (asked++ == 0) link("C");
                   } else if (name == "A") {
                     link("B");
                     link("B2");
                   }
                 },
             .refused_again = {}},
            1);
  EXPECT_EQ(offered, (Names{"TOP", "A", "B", "B2"}));
  // Two askings show that TOP's links really were forgotten.
  EXPECT_EQ(asked, 2);
}

}  // namespace
}  // namespace zent
