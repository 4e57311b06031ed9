#include "common/menu_access.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace zent {
namespace {

using Steps = std::vector<std::pair<std::size_t, std::size_t>>;

// The way as (menu, item) pairs.
Steps StepsOf(const MenuAccess& access) {
  Steps steps;
  for (const AccessStep& step : access.way) steps.emplace_back(step.menu, step.item);
  return steps;
}

// 0 leads to 1 from level 10, to 2 from level 5 and to a menu the board does
// not have; 2 leads to 1 from level 5 with flag A1; 1 leads back to 0; 3 is
// reached by nothing.
TEST(MenuAccessTest, LowestLevelOverAllWaysWithTheFlagsOfTheWay) {
  const std::vector<AccessMenu> graph = {
      {{{1, 10, {0, 0, 0, 0}}, {2, 5, {0, 0, 0, 0}}, {kNoMenu, 0, {0, 0, 0, 0}}}},
      {{{0, 0, {0, 0, 0, 0}}}},
      {{{1, 5, {1, 0, 0, 0}}}},
      {{{0, 0, {0, 0, 0, 0}}}},
  };
  const std::vector<MenuAccess> access = MenuAccessOf(graph);
  ASSERT_EQ(access.size(), 4u);
  EXPECT_TRUE(access[0].top);
  EXPECT_TRUE(Reached(access[0]));
  EXPECT_EQ(access[1].level, 5);
  EXPECT_EQ(StepsOf(access[1]), (Steps{{0, 1}, {2, 0}}));
  EXPECT_EQ(FlagSetsText(access[1].flags), "A=X-------");
  EXPECT_EQ(access[2].level, 5);
  EXPECT_EQ(StepsOf(access[2]), (Steps{{0, 1}}));
  EXPECT_EQ(FlagSetsText(access[2].flags), "");
  EXPECT_FALSE(Reached(access[3]));
}

// Two ways to 3 from level 10 in two steps, the one through 2 taken from the
// queue first (2 is reached from level 0): the one through 1 is still the
// way, as 1 comes before 2.
TEST(MenuAccessTest, OfWaysAsGoodTheOneOfTheEarlierMenuAndLinkIsTaken) {
  const std::vector<AccessMenu> graph = {
      {{{1, 10, {0, 0, 0, 0}}, {2, 0, {0, 0, 0, 0}}}},
      {{{3, 0, {1, 0, 0, 0}}}},
      {{{3, 10, {0, 2, 0, 0}}}},
      {{}},
  };
  const std::vector<MenuAccess> access = MenuAccessOf(graph);
  ASSERT_EQ(access.size(), 4u);
  EXPECT_EQ(access[3].level, 10);
  EXPECT_EQ(StepsOf(access[3]), (Steps{{0, 0}, {1, 0}}));
  EXPECT_EQ(FlagSetsText(access[3].flags), "A=X-------");
}

}  // namespace
}  // namespace zent
