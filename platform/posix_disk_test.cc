#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "platform/disk.h"
#include "tests/support/scratch.h"

namespace zent {
namespace {

using testing::ScratchDir;

FileVersion VersionOf(const std::string& path) {
  EntryInfo info;
  EXPECT_EQ(HostDisk().Stat(path, &info), 0) << path;
  return info.version;
}

// The version of a file tells a later lookup whether it is still the same
// file with the same content: a file left alone keeps it, a write or a
// replacement (also by a file of the same bytes and size) changes it.
TEST(PosixDiskTest, FileVersionChangesWithTheFileAndItsContentOnly) {
  ScratchDir dir;
  const std::string path = dir.PathOf("MENUS.ZNT");
  dir.Write("MENUS.ZNT", "earlier");
  const FileVersion first = VersionOf(path);
  EXPECT_EQ(first.size, 7);
  EXPECT_TRUE(VersionOf(path) == first);

  dir.Write("OTHER", "earlier");
  EXPECT_FALSE(VersionOf(dir.PathOf("OTHER")) == first);
  ASSERT_EQ(HostDisk().Rename(dir.PathOf("OTHER"), path), 0);
  const FileVersion replaced = VersionOf(path);
  EXPECT_FALSE(replaced == first);

  {
    std::ofstream append(path, std::ios::binary | std::ios::app);
    append << "!";
  }
  const FileVersion written = VersionOf(path);
  EXPECT_FALSE(written == replaced);
  EXPECT_EQ(written.size, 8);
}

// A durability wait that fails, in the background or not, fails every Sync
// after it: a later fsync could succeed although written bytes were lost.
// (No sync of /dev/null succeeds.)
TEST(PosixDiskTest, AFailedDurabilityWaitIsTheResultOfEverySyncAfterIt) {
  for (const bool in_background : {true, false}) {
    SCOPED_TRACE(in_background ? "in the background" : "by Sync itself");
    std::unique_ptr<WriteHandle> handle;
    ASSERT_EQ(HostDisk().Create("/dev/null", false, &handle), 0);
    ASSERT_EQ(handle->Write("x", 1), 0);
    handle->StartWriteBack();
    if (in_background) handle->StartSync();
    EXPECT_EQ(handle->Sync(), EINVAL);
    EXPECT_EQ(handle->Sync(), EINVAL);
    EXPECT_EQ(handle->Close(), 0);
  }
}

}  // namespace
}  // namespace zent
