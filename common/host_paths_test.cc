/*
 * Checks host path splitting and joining on fixed cases, among them a bare name, an entry of the
 * root and a path that ends in a slash.
 */
#include "common/host_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace zent {
namespace {

TEST(HostPathsTest, SplitAndJoinAreInverse) {
  const struct {
    std::string path;
    std::string directory;
    std::string name;
  } cases[] = {
      {"TOP.MNU", "", "TOP.MNU"},   {"MENUS/TOP.MNU", "MENUS", "TOP.MNU"},
      {"/TOP.MNU", "/", "TOP.MNU"}, {"/srv/bbs/MENUS/TOP.MNU", "/srv/bbs/MENUS", "TOP.MNU"},
      {"MENUS/", "MENUS", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DirectoryOf(c.path), c.directory);
    EXPECT_EQ(BaseNameOf(c.path), c.name);
    // For "MENUS/" the name is empty, yet JoinPath still adds the '/', which restores the path.
    EXPECT_EQ(JoinPath(DirectoryOf(c.path), BaseNameOf(c.path)), c.path);
  }
}

TEST(HostPathsTest, JoinAddsOneSeparatorWhereNoneIs) {
  EXPECT_EQ(JoinPath("", "A"), "A");
  EXPECT_EQ(JoinPath("D", "A"), "D/A");
  EXPECT_EQ(JoinPath("D/", "A"), "D/A");
  EXPECT_EQ(JoinPath("/", "A"), "/A");
}

}  // namespace
}  // namespace zent
