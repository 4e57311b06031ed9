#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "tests/support/memory_disk.h"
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

// A new file's owner and mode are changed only where they differ, and each
// change counts from the one before: the mode set last is the file's,
// whatever was asked before it.
TEST(PosixDiskTest, OwnerAndModeSetInTurnEachTakeEffect) {
  ScratchDir dir;
  const std::string path = dir.PathOf("TOP.MNU");
  std::unique_ptr<WriteHandle> handle;
  ASSERT_EQ(HostDisk().Create(path, true, &handle), 0);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(handle->SetOwner(st.st_uid, st.st_gid), 0);
  // Back to the mode it was created with, after a change: a status kept
  // from before the change would take that for the mode it has.
  const unsigned created = st.st_mode & 07777;
  const unsigned other = created == 0600 ? 0640 : 0600;
  for (const unsigned mode : {other, created, 0604u, created}) {
    ASSERT_EQ(handle->SetMode(mode), 0);
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
  EXPECT_EQ(handle->SetOwner(st.st_uid, st.st_gid), 0);
  EXPECT_EQ(handle->SetMode(0604), 0);
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(handle->Close(), 0);
}

// A rename replaces the entry in one step whatever stood there: the file
// replaced is gone once the directory is synced, and a directory is never
// replaced.
TEST(PosixDiskTest, RenameReplacesAFileAndNeverADirectory) {
  struct Case {
    const char* what;
    const char* earlier;  // nullptr: no entry; "/": a directory
    int error;
  };
  for (const Case& c : {Case{"over a file", "old", 0}, Case{"to a new name", nullptr, 0},
                        Case{"over a directory", "/", EISDIR}}) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write(".NEW.tmp", "new");
    if (c.earlier != nullptr && std::string(c.earlier) == "/") {
      ASSERT_EQ(::mkdir(dir.PathOf("MENU").c_str(), 0755), 0);
    } else if (c.earlier != nullptr) {
      dir.Write("MENU", c.earlier);
    }
    EXPECT_EQ(HostDisk().Rename(dir.PathOf(".NEW.tmp"), dir.PathOf("MENU")), c.error);
    ASSERT_EQ(HostDisk().SyncDirectory(dir.PathOf("")), 0);
    std::vector<std::string> names;
    ASSERT_EQ(HostDisk().List(dir.PathOf(""), &names), 0);
    std::sort(names.begin(), names.end());
    if (c.error == 0) {
      EXPECT_EQ(names, std::vector<std::string>{"MENU"});
      EXPECT_EQ(dir.Read("MENU"), "new");
    } else {
      EXPECT_EQ(names, (std::vector<std::string>{".NEW.tmp", "MENU"}));
      EXPECT_EQ(dir.Read(".NEW.tmp"), "new");
      EntryInfo info;
      ASSERT_EQ(HostDisk().Stat(dir.PathOf("MENU"), &info), 0);
      EXPECT_TRUE(info.is_directory);
    }
  }
}

// Only a regular file is opened for reading, read whole; a FIFO is refused
// at once instead of waiting for a writer, a directory as a directory.
TEST(PosixDiskTest, OpenReadTakesRegularFilesOnly) {
  ScratchDir dir;
  std::string bytes(200000, 'x');
  for (std::size_t i = 0; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(i % 251);
  dir.Write("TOP.MNU", bytes);
  ASSERT_EQ(::mkfifo(dir.PathOf("FIFO.MNU").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(dir.PathOf("DIR.MNU").c_str(), 0700), 0);

  std::unique_ptr<ReadHandle> handle;
  ASSERT_EQ(HostDisk().OpenRead(dir.PathOf("TOP.MNU"), &handle), 0);
  std::string read;
  char buffer[65536];
  for (std::size_t got = 1; got != 0;) {
    ASSERT_EQ(handle->Read(buffer, sizeof buffer, &got), 0);
    read.append(buffer, got);
  }
  EXPECT_EQ(handle->Close(), 0);
  EXPECT_EQ(read, bytes);
  // The end is where reading meets it, also when the file grew since it
  // was opened.
  ASSERT_EQ(HostDisk().OpenRead(dir.PathOf("TOP.MNU"), &handle), 0);
  {
    std::ofstream append(dir.PathOf("TOP.MNU"), std::ios::binary | std::ios::app);
    append << "grown";
  }
  read.clear();
  for (std::size_t got = 1; got != 0;) {
    ASSERT_EQ(handle->Read(buffer, sizeof buffer, &got), 0);
    read.append(buffer, got);
  }
  EXPECT_EQ(handle->Close(), 0);
  EXPECT_EQ(read, bytes + "grown");

  const struct {
    const char* name;
    int error;
  } refused[] = {{"FIFO.MNU", EPERM}, {"DIR.MNU", EISDIR}, {"NONE.MNU", ENOENT}};
  for (const auto& c : refused) {
    std::unique_ptr<ReadHandle> none;
    EXPECT_EQ(HostDisk().OpenRead(dir.PathOf(c.name), &none), c.error) << c.name;
    EXPECT_EQ(none, nullptr) << c.name;
  }
}

// A whole file read into a room that grows by doubling, on the host's disk
// and through the handle of the default (the in-memory disk's): every byte,
// the room never smaller than it was, the same sizes both ways.
TEST(PosixDiskTest, ReadWholeGivesEveryByteOfARegularFileAndGrowsItsRoom) {
  ScratchDir dir;
  MemoryDisk memory;
  const struct {
    std::size_t size;
    std::size_t room;
    std::size_t room_after;
  } cases[] = {
      {0, 16, 16},     // empty: the room as it was
      {10, 16, 16},    // shorter than the room
      {16, 16, 32},    // as large as the room: it grows, to learn the end
      {100, 16, 128},  // larger: doubled until it holds the file
      {5, 0, 8},       // no room at all to begin with
      {70000, 65536, 131072},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::string bytes(c.size, 'x');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
    dir.Write("M.MNU", bytes);
    memory.AddFile("M.MNU", bytes);
    for (Disk* disk : {&HostDisk(), static_cast<Disk*>(&memory)}) {
      std::string room(c.room, '\0');
      std::size_t size = 1;
      ReadStep failed = ReadStep::kClose;
      ASSERT_EQ(
          disk->ReadWhole(disk == &memory ? "M.MNU" : dir.PathOf("M.MNU"), room, &size, &failed),
          0);
      EXPECT_EQ(size, c.size);
      EXPECT_EQ(room.size(), c.room_after);
      EXPECT_EQ(room.substr(0, size), bytes);
    }
  }

  ASSERT_EQ(::mkfifo(dir.PathOf("FIFO.MNU").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(dir.PathOf("DIR.MNU").c_str(), 0700), 0);
  const struct {
    const char* name;
    int error;
  } refused[] = {{"FIFO.MNU", EPERM}, {"DIR.MNU", EISDIR}, {"NONE.MNU", ENOENT}};
  for (const auto& c : refused) {
    std::string room(16, 'r');
    std::size_t size = 1;
    ReadStep failed = ReadStep::kClose;
    EXPECT_EQ(HostDisk().ReadWhole(dir.PathOf(c.name), room, &size, &failed), c.error) << c.name;
    EXPECT_EQ(failed, ReadStep::kOpen) << c.name;
    EXPECT_EQ(size, 0u) << c.name;
    EXPECT_EQ(room, std::string(16, 'r')) << c.name;
  }
}

// The number of descriptors this process has open.
int OpenDescriptors() {
  int count = 0;
  for (int fd = 0; fd < 1024; ++fd) count += ::fcntl(fd, F_GETFD) != -1 ? 1 : 0;
  return count;
}

// A file read whole is closed before the read returns: none is left open
// after it, and a limit of open files that leaves room for one more file
// still lets a run read any number of them.
TEST(PosixDiskTest, FilesReadWholeAreClosedWhenRead) {
  ScratchDir dir;
  constexpr int kFiles = 200;
  for (int i = 0; i < kFiles; ++i)
    dir.Write("M" + std::to_string(i) + ".MNU", std::string(167, 'x'));
  const int before = OpenDescriptors();
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  for (const rlim_t soft : {limit.rlim_cur, static_cast<rlim_t>(before + 1)}) {
    SCOPED_TRACE(soft);
    rlimit lower = limit;
    lower.rlim_cur = soft;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lower), 0);
    for (int i = 0; i < kFiles; ++i) {
      std::string room(256, '\0');
      std::size_t size = 0;
      ReadStep failed = ReadStep::kClose;
      ASSERT_EQ(
          HostDisk().ReadWhole(dir.PathOf("M" + std::to_string(i) + ".MNU"), room, &size, &failed),
          0)
          << i;
      EXPECT_EQ(size, 167u);
      if (i % 7 == 0) {
        EXPECT_EQ(OpenDescriptors(), before) << i;
      }
    }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
  }
}

// An exchange swaps two files in one step: each name holds the other's file
// afterwards, identity and all. Where the file system cannot, the answer is
// one of the errors that tell the caller to rename instead.
TEST(PosixDiskTest, ExchangeSwapsTwoFilesOrSaysItCannot) {
  ScratchDir dir;
  dir.Write("NEW", "new");
  dir.Write("MENUS.ZNT", "earlier");
  const FileVersion earlier = VersionOf(dir.PathOf("MENUS.ZNT"));
  const int error = HostDisk().Exchange(dir.PathOf("NEW"), dir.PathOf("MENUS.ZNT"));
  if (error == ENOSYS || error == EINVAL || error == EOPNOTSUPP) {
    GTEST_SKIP() << "this file system cannot exchange";
  }
  ASSERT_EQ(error, 0);
  EXPECT_EQ(dir.Read("MENUS.ZNT"), "new");
  EXPECT_EQ(dir.Read("NEW"), "earlier");
  EXPECT_TRUE(SameFileAndContent(VersionOf(dir.PathOf("NEW")), earlier));
  EXPECT_EQ(HostDisk().Exchange(dir.PathOf("NEW"), dir.PathOf("GONE")), ENOENT);
}

}  // namespace
}  // namespace zent
