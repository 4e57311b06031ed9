#include "common/write_back.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/failure.h"
#include "platform/keyboard_break.h"
#include "tests/support/in_process.h"

namespace zent {
namespace {

using testing::Sandbox;

class WriteBackQueueTest : public ::testing::Test, protected Sandbox {
 protected:
  void HandOver(WriteBackQueue& queue, const std::string& name) {
    auto file = std::make_unique<OutputFile>(files, name, OutputFile::Mode::kReplaceWhole);
    file->Write("new " + name);
    queue.Add(std::move(file));
  }
  FileSession files{console, disk};
};

TEST_F(WriteBackQueueTest, FilesGoInPlaceInOrderAndAllBeforeTheQueueGoes) {
  disk.AddFile("B", "old B");
  for (const bool finish : {true, false}) {
    SCOPED_TRACE(finish ? "finished" : "run ended early");
    {
      // Four may wait, in groups of two: a group goes in place when the
      // group after it is complete.
      WriteBackQueue queue(files, 4);
      const std::vector<std::pair<std::string, std::set<std::string>>> steps = {
          {"A", {}}, {"B", {}}, {"C", {}}, {"D", {"A", "B"}}, {"E", {"A", "B"}}};
      for (const auto& [name, in_place] : steps) {
        HandOver(queue, name);
        for (const char* other : {"A", "B", "C", "D", "E"}) {
          const std::string earlier = other == std::string("B") ? "old B" : "";
          EXPECT_EQ(disk.Bytes(other),
                    in_place.count(other) ? "new " + std::string(other) : earlier)
              << "after " << name << ": " << other;
        }
      }
      if (finish) queue.Finish();
    }
    for (const char* name : {"A", "B", "C", "D", "E"}) {
      EXPECT_EQ(disk.Bytes(name), "new " + std::string(name));
    }
    // No temporary file is left.
    EXPECT_EQ(disk.FilePaths(), (std::set<std::string>{"A", "B", "C", "D", "E"}));
    for (const std::string& name : disk.FilePaths()) disk.Remove(name);
    disk.AddFile("B", "old B");
  }
}

// A disk on which the write-back of the file named `breaks_at` starts with a
// keyboard break: the break is then pending when the queue next closes a file.
// A second break comes while the durability wait of the file named
// `breaks_again_at` goes on (none when it is empty).
class BreakingDisk : public MemoryDisk {
 public:
  std::string breaks_at;
  std::string breaks_again_at;
  int Create(const std::string& path, bool exclusive, std::unique_ptr<WriteHandle>* out) override {
    int error = MemoryDisk::Create(path, exclusive, out);
    if (error == 0 && path.find(breaks_at) != std::string::npos) {
      *out = std::make_unique<Breaking>(std::move(*out), false);
    } else if (error == 0 && !breaks_again_at.empty() &&
               path.find(breaks_again_at) != std::string::npos) {
      *out = std::make_unique<Breaking>(std::move(*out), true);
    }
    return error;
  }

 private:
  struct Breaking : WriteHandle {
    Breaking(std::unique_ptr<WriteHandle> wrapped, bool at_sync)
        : inner(std::move(wrapped)), on_sync(at_sync) {}
    int Write(const char* data, std::size_t size) override { return inner->Write(data, size); }
    int Sync() override {
      if (on_sync) SetBreakPending(true);
      return inner->Sync();
    }
    void StartWriteBack() override {
      if (!on_sync) SetBreakPending(true);
    }
    int SetMode(unsigned mode) override { return inner->SetMode(mode); }
    int Truncate() override { return inner->Truncate(); }
    int Close() override { return inner->Close(); }
    std::unique_ptr<WriteHandle> inner;
    bool on_sync;
  };
};

// Hands A, B, C, D over to a queue of `in_flight` until the run ends;
// returns the exit code it ended with (0 when it did not end).
int HandOverAll(Console& console, Disk& disk, std::size_t in_flight) {
  FileSession files(console, disk);
  try {
    WriteBackQueue queue(files, in_flight);
    for (const char* name : {"A", "B", "C", "D"}) {
      auto file = std::make_unique<OutputFile>(files, name, OutputFile::Mode::kReplaceWhole);
      file->Write(std::string("new ") + name);
      queue.Add(std::move(file));
    }
    queue.Finish();
  } catch (const ProgramEnd& end) {
    return end.exit_code;
  }
  return 0;
}

TEST(WriteBackQueueEndTest, ABreakLeavesInPlaceEveryFileHandedOverBeforeIt) {
  // The break is pending when C has been handed over and A is to be closed:
  // A, B and C are complete and go in place; D is never begun.
  Console console;
  BreakingDisk disk;
  disk.breaks_at = ".C.";
  EXPECT_EQ(HandOverAll(console, disk, 2), kExitBreak);
  EXPECT_EQ(disk.FilePaths(), (std::set<std::string>{"A", "B", "C"}));
  EXPECT_EQ(disk.Bytes("A"), "new A");
  EXPECT_EQ(disk.Bytes("C"), "new C");
}

TEST(WriteBackQueueEndTest, ASecondBreakWhileFilesGoInPlaceShowsNoSecondCaret) {
  // The first break, pending once C is handed over, shows ^C as B is to go
  // in place; the second comes while B is made durable, as the queue goes
  // away: B goes in place, C does not, and the screen still ends with the
  // one ^C.
  Console console;
  BreakingDisk disk;
  disk.breaks_at = ".C.";
  disk.breaks_again_at = ".B.";
  EXPECT_EQ(HandOverAll(console, disk, 2), kExitBreak);
  EXPECT_EQ(console.ScreenText(), "^C\n");
  EXPECT_EQ(disk.FilePaths(), (std::set<std::string>{"A", "B"}));
}

TEST_F(WriteBackQueueTest, AFailedDurabilityWaitLeavesOutThatFileAndEveryLaterOne) {
  // Each case: syncs that succeed before the failing one, files left in place.
  struct Case {
    long good_syncs;
    std::set<std::string> in_place;
  };
  for (const Case& c : {Case{0, {}}, Case{1, {"A"}}, Case{3, {"A", "B", "C"}}}) {
    SCOPED_TRACE(c.good_syncs);
    for (const std::string& name : disk.FilePaths()) disk.Remove(name);
    disk.FailSyncsAfter(c.good_syncs);
    EXPECT_EQ(HandOverAll(console, disk, 2), 162);  // a device error
    EXPECT_EQ(disk.FilePaths(), c.in_place);        // no temporary file either
  }
}

TEST_F(WriteBackQueueTest, AFailedDurabilityWaitLeavesFilesWrittenInPlaceAfterItUntouched) {
  // A directory that refuses new entries has its files written in place.
  // B's wait fails after B was written, as when each file is closed at once;
  // C and D, handed over after it, must keep their earlier content.
  for (const char* name : {"A", "B", "C", "D"}) disk.AddFile(name, std::string("old ") + name);
  disk.SetDirectoryWritable("", false);
  disk.FailSyncsAfter(1);
  EXPECT_EQ(HandOverAll(console, disk, 2), 162);
  EXPECT_EQ(disk.Bytes("A"), "new A");
  EXPECT_EQ(disk.Bytes("C"), "old C");
  EXPECT_EQ(disk.Bytes("D"), "old D");
  EXPECT_EQ(disk.FilePaths(), (std::set<std::string>{"A", "B", "C", "D"}));
}

}  // namespace
}  // namespace zent
