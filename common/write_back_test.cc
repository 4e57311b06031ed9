#include "common/write_back.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "tests/support/in_process.h"

namespace zent {
namespace {

using testing::Sandbox;

class WriteBackQueueTest : public ::testing::Test, protected Sandbox {
 protected:
  void HandOver(WriteBackQueue& queue, const std::string& name) {
    auto file = std::make_unique<OutputFile>(name, OutputFile::Mode::kReplaceWhole);
    file->Write("new " + name);
    queue.Add(std::move(file));
  }
};

TEST_F(WriteBackQueueTest, FilesGoInPlaceInOrderAndAllBeforeTheQueueGoes) {
  disk.AddFile("B", "old B");
  for (const bool finish : {true, false}) {
    SCOPED_TRACE(finish ? "finished" : "run ended early");
    {
      WriteBackQueue queue(2);
      HandOver(queue, "A");
      HandOver(queue, "B");
      HandOver(queue, "C");
      // Only the oldest beyond the two that may wait is in place.
      EXPECT_EQ(disk.Bytes("A"), "new A");
      if (!finish) {
        EXPECT_EQ(disk.Bytes("B"), "old B");
        EXPECT_FALSE(disk.HasFile("C"));
      }
      if (finish) queue.Finish();
    }
    EXPECT_EQ(disk.Bytes("B"), "new B");
    EXPECT_EQ(disk.Bytes("C"), "new C");
    // No temporary file is left.
    EXPECT_EQ(disk.FilePaths(), (std::set<std::string>{"A", "B", "C"}));
    disk.AddFile("B", "old B");
    disk.Remove("C");
  }
}

}  // namespace
}  // namespace zent
