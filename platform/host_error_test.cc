/*
 * Checks the errno mapping against literal DOS numbers, so a changed enum value fails here as well
 * as a changed case.
 */
#include "platform/host_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace zent {
namespace {

#ifdef EDQUOT
constexpr int kQuota = EDQUOT;
#else
// Zero marks the quota row as absent and the loop skips it; looked up, it would give 162, not 101.
constexpr int kQuota = 0;
#endif

TEST(HostErrorTest, MapsHostErrorsToDosNumbers) {
  struct Case {
    int host;
    int dos;
  } const cases[] = {
      {ENOENT, 2},  {ENOTDIR, 3}, {EMFILE, 4},   {ENFILE, 4},   {EACCES, 5},
      {EPERM, 5},   {EISDIR, 5},  {ENOSPC, 101}, {kQuota, 101}, {EFBIG, 101},
      {EROFS, 150}, {EIO, 162},   {ENXIO, 162},  {ENOMEM, 203},
  };
  for (const Case& c : cases) {
    if (c.host == 0) continue;  // a number this host does not have
    EXPECT_EQ(DosErrorFromErrno(c.host), c.dos) << "errno " << c.host;
  }
}

}  // namespace
}  // namespace zent
