/*
 * Puts OutputFile through whole runs on in-memory disks and checks what each leaves behind: the
 * exit code, the bytes and paths on the disk, the synced directories and the warnings. The runs
 * are cut short before or after the rename, meet a directory that takes no new entry, or meet a
 * disk that refuses the steps around the replacement. The first table of cases shares one disk,
 * which has to be put right between cases; the other two make a new disk for each case.
 */
#include "common/replacement.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/program.h"
#include "platform/host_error.h"
#include "platform/keyboard_break.h"
#include "tests/support/file_layer.h"
#include "tests/support/in_process.h"
#include "tests/support/memory_disk.h"

namespace zent {
namespace {

using Paths = std::set<std::string>;
using Lines = std::vector<std::string>;
using testing::WatchedDisk;

class ReplacementTest : public testing::FileLayerTest {};

TEST_F(ReplacementTest, ReplacedFileStaysIntactWhenTheRunEndsEarly) {
  disk_.AddFile("TOP.MNU", "old menu");
  // `before` runs between the two writes, when the new content is begun but neither complete nor
  // renamed.
  struct Case {
    const char* name;
    std::function<void()> before;
    int exit_code;
  } const cases[] = {
      {"full disk", [this] { disk_.FailWritesAfter(3); }, 101},
      {"keyboard break", [] { SetBreakPending(true); }, 255},
      {"source error", [] { EndProgram(1); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run([&](FileSession& files) {
                OutputFile f(files, "TOP.MNU", OutputFile::Mode::kReplaceWhole);
                f.Write("new");
                c.before();
                f.Write(std::string(1 << 17, 'x'));
                f.Close();
              }),
              c.exit_code);
    // The disk is shared by the cases, so the limit set by the first must be lifted before the
    // next one writes.
    disk_.FailWritesAfter(-1);
    EXPECT_EQ(disk_.Bytes("TOP.MNU"), "old menu");
    // TOP.MNU as the one path shows that the temporary file is gone too, not just that the old
    // bytes survived.
    EXPECT_EQ(disk_.FilePaths(), (std::set<std::string>{"TOP.MNU"}));
  }
  EXPECT_EQ(console_.RowText(2), "^C");
}

TEST_F(ReplacementTest, DirectoryThatRefusesNewEntriesHasItsWritableFilesWrittenInPlace) {
  const std::string kSmall(17000, 's');  // the size of a large menu file
  const std::string kLarge(300000, 'L');
  const struct {
    const char* name;
    OutputFile::Mode mode;
    std::string bytes;
    bool writable;
    bool exists;
    int exit_code;
    std::string after;
    int writes;  // the writes made in place, -1 for any number above one
  } cases[] = {
      {"small file: one write", OutputFile::Mode::kReplaceWhole, kSmall, true, true, 0, kSmall, 1},
      {"large file: streamed", OutputFile::Mode::kReplaceWhole, kLarge, true, true, 0, kLarge, -1},
      {"empty new content", OutputFile::Mode::kReplaceWhole, "", true, true, 0, "", 0},
      {"file created in place", OutputFile::Mode::kTruncate, kSmall, true, true, 0, kSmall, 1},
      {"read-only file", OutputFile::Mode::kReplaceWhole, kSmall, false, true, 5, "old", 0},
      {"no such file", OutputFile::Mode::kReplaceWhole, kSmall, true, false, 5, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WatchedDisk disk;
    disk.AddDirectory("MENUS");
    if (c.exists) disk.AddFile("MENUS/TOP.MNU", "old", c.writable);
    // From here no temporary file can be created, so only a file that exists and is writable can
    // still get new content. The read-only and the missing file end the run with code 5, the first
    // keeping "old" and the second not coming into being.
    disk.SetDirectoryWritable("MENUS", false);
    EXPECT_EQ(WriteFile(console_, disk, "MENUS/TOP.MNU", c.mode, c.bytes), c.exit_code);
    EXPECT_EQ(disk.Bytes("MENUS/TOP.MNU"), c.after);
    EXPECT_EQ(disk.FilePaths(), c.exists ? Paths{"MENUS/TOP.MNU"} : Paths{});
    // The 17000 bytes must arrive in a single write and the 300000 in two or more, whose exact
    // number is left open. Empty content makes no write at all, yet the old bytes must still go.
    if (c.writes >= 0) {
      EXPECT_EQ(disk.writes_in_place, c.writes);
    } else {
      EXPECT_GT(disk.writes_in_place, 1);
    }
  }
}

// Opening the file in place must not empty it, and the 19 characters written must still be held
// back when EndProgram stops the run before Close. If either step touched the file early, "old"
// would be lost, as no temporary file stands between.
TEST_F(ReplacementTest, RunThatEndsBeforeWritingInPlaceLeavesTheFileAsItWas) {
  disk_.AddFile("MENUS/TOP.MNU", "old");
  disk_.SetDirectoryWritable("MENUS", false);
  EXPECT_EQ(Run([](FileSession& files) {
              OutputFile out(files, "MENUS/TOP.MNU", OutputFile::Mode::kReplaceWhole);
              out.Write("new, never complete");
              EndProgram(1);
            }),
            1);
  EXPECT_EQ(disk_.Bytes("MENUS/TOP.MNU"), "old");
}

TEST_F(ReplacementTest, DirectoriesWithRenamesAreSyncedOnceAsTheRunEnds) {
  auto replace = [](FileSession& files, const char* path) {
    OutputFile out(files, path, OutputFile::Mode::kReplaceWhole);
    out.Write("x");
    out.Close();
  };
  // `synced` counts directories, not renames: the complete run replaces three files but two of
  // them lie in MENUS, and since renamed_directories is a set, two syncs are expected.
  const struct {
    const char* name;
    RunBody body;
    int exit_code;
    Lines synced;
  } cases[] = {
      {"complete run",
       [&](FileSession& files) {
         replace(files, "MENUS/A.MNU");
         replace(files, "MENUS/B.MNU");
         replace(files, "MENUS.ZNT");
       },
       0, Lines{"", "MENUS"}},
      {"run that ends after a rename",
       [&](FileSession& files) {
         replace(files, "MENUS/A.MNU");
         // The rename is already done, so MENUS must be synced although the run ends with code 1.
         EndProgram(1);
       },
       1, Lines{"MENUS"}},
      {"run that ends before a rename",
       [&](FileSession& files) {
         OutputFile out(files, "MENUS/A.MNU", OutputFile::Mode::kReplaceWhole);
         EndProgram(1);
       },
       1, Lines{}},
      {"file written in place only",
       [&](FileSession& files) {
         OutputFile out(files, "MENUS.DAT", OutputFile::Mode::kTruncate);
         out.Close();
       },
       0, Lines{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDisk disk;
    disk.AddDirectory("MENUS");
    EXPECT_EQ(Run(console_, disk, c.body), c.exit_code);
    EXPECT_EQ(disk.SyncedDirectories(), c.synced);
  }
}

// A disk on which changing a new file's owner or permissions fails, and so
// does deleting the earlier file that an exchange left under the temporary
// name.
class AttributeFailingDisk : public MemoryDisk {
 public:
  // Only a handle that was really created is wrapped; an error from MemoryDisk is passed on as it
  // is.
  int Create(const std::string& path, bool exclusive, std::unique_ptr<WriteHandle>* out) override {
    std::unique_ptr<WriteHandle> inner;
    const int error = MemoryDisk::Create(path, exclusive, &inner);
    if (error == 0) *out = std::make_unique<Refusing>(std::move(inner));
    return error;
  }
  int Remove(const std::string& path) override {
    // The content tells the two uses of a temporary name apart: new text starts with "new" and may
    // be deleted, while "old source", left there by the exchange, may not.
    if (path.ends_with(".tmp") && !MemoryDisk::Bytes(path).starts_with("new")) return EIO;
    return MemoryDisk::Remove(path);
  }

 private:
  class Refusing : public testing::ForwardingWriteHandle {
   public:
    using ForwardingWriteHandle::ForwardingWriteHandle;
    // EPERM here and EIO below let the expected warnings show which of the two calls failed.
    int SetOwner(std::uint32_t, std::uint32_t) override { return EPERM; }
    int SetMode(unsigned) override { return EIO; }
  };
};

// Each failure leaves the new file whole and in place: a warning, said once
// a run, and exit code 0.
TEST_F(ReplacementTest, FailuresThatLeaveTheFileWholeAndInPlaceAreWarnings) {
  AttributeFailingDisk disk;
  disk.AddDirectory("MENUS");
  disk.AddFile("MENUS/A.MNU", "old a");
  disk.AddFile("MENUS/B.MNU", "old b");
  disk.AddFile("MENUS.ZNT", "old source");
  EXPECT_EQ(Run(console_, disk,
                [](FileSession& files) {
                  // Both changes fail for B.MNU as they did for A.MNU, but said_once already holds
                  // the two texts, so the warnings name A.MNU alone.
                  for (const char* name : {"MENUS/A.MNU", "MENUS/B.MNU"}) {
                    OutputFile out(files, name, OutputFile::Mode::kReplaceWhole);
                    out.Write("new");
                    out.Close();
                  }
                  OutputFile menus(files, "MENUS.ZNT", OutputFile::Mode::kReplaceWhole);
                  menus.KeepEarlierAs("MENUS.BAK");
                  menus.Write("new source");
                  menus.Close();
                }),
            0);
  EXPECT_EQ(disk.Bytes("MENUS/A.MNU"), "new");
  EXPECT_EQ(disk.Bytes("MENUS/B.MNU"), "new");
  EXPECT_EQ(disk.Bytes("MENUS.ZNT"), "new source");
  EXPECT_EQ(disk.Bytes("MENUS.BAK"), "old source");
  // Owner, permissions and the failed deletion give one line each. The assertion stops the test on
  // any other count, since the checks below index up to 2.
  ASSERT_EQ(console_.ErrorLines().size(), 3u);
  EXPECT_EQ(console_.ErrorLines()[0],
            "zent: " + testing::ShownOnHost("MENUS/A.MNU") +
                ": cannot keep the owner and group of the earlier file: " + HostErrorText(EPERM));
  EXPECT_EQ(console_.ErrorLines()[1],
            "zent: " + testing::ShownOnHost("MENUS/A.MNU") +
                ": cannot keep the permissions of the earlier file: " + HostErrorText(EIO));
  EXPECT_TRUE(console_.ErrorLines()[2].starts_with("zent: ."));
  EXPECT_TRUE(console_.ErrorLines()[2].ends_with(".tmp: cannot delete the earlier file: " +
                                                 HostErrorText(EIO)))
      << console_.ErrorLines()[2];
}

}  // namespace
}  // namespace zent
