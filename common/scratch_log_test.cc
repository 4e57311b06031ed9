/*
 * Drives ScratchLog with blocks of four 8-byte records, so that a handful of pushes moves records
 * between the tail in memory, the scratch file and the cached block. The tests compare what reads
 * back with what was pushed when the scratch file works, is missing or fills up, after the log is
 * emptied, and when reading the file fails.
 */
#include "common/scratch_log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/program.h"
#include "platform/host_error.h"
#include "tests/support/in_process.h"
#include "tests/support/memory_disk.h"

namespace zent {
namespace {

using testing::Sandbox;

struct Pair {
  std::uint32_t first = 0;
  std::uint32_t second = 0;
};

// Little-endian, as a scratch file of any host would read it back.
struct PairCodec {
  static constexpr std::size_t kSize = 8;
  static void Put(const Pair& pair, char* bytes) {
    for (int i = 0; i < 4; ++i) {
      bytes[i] = static_cast<char>(pair.first >> (8 * i));
      bytes[4 + i] = static_cast<char>(pair.second >> (8 * i));
    }
  }
  // The step through unsigned char keeps a byte of 0x80 or more from spreading its sign: 1001 is
  // stored as E9 03 and must come back as 0xE9 | 0x03 << 8.
  static Pair Get(const char* bytes) {
    Pair pair;
    for (int i = 0; i < 4; ++i) {
      pair.first |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
      pair.second |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[4 + i]))
                     << (8 * i);
    }
    return pair;
  }
};

// Blocks of four records, so that a few records already lie in the scratch
// file.
using Log = ScratchLog<Pair, PairCodec, 4>;

class ScratchLogTest : public ::testing::Test, protected Sandbox {
 protected:
  Console console_;
};

TEST_F(ScratchLogTest, EveryRecordReadsBackWhereverItWasKept) {
  struct Case {
    const char* what;
    bool scratch;
    long scratch_budget;  // bytes; negative: no limit
    int scratch_files;
  };
  for (const Case& c :
       {Case{"in a scratch file", true, -1, 1}, Case{"without a scratch file", false, -1, 0},
        // Two blocks of four records fit; the rest stay in memory.
        Case{"when the scratch file fills", true, 64, 1}}) {
    SCOPED_TRACE(c.what);
    disk.SetScratch(c.scratch, c.scratch_budget);
    // The disk and its count of scratch files outlast each case, so only the difference is
    // compared.
    const int made_before = disk.ScratchFilesMade();
    Log log(disk, console_);
    // A full tail is set aside by the push after it, so 23 records leave 20 in the file and 3 in
    // memory. With a budget of 64 bytes the third block fails at the 13th push: 8 records stay in
    // the file and the other 15 in the tail.
    constexpr std::uint32_t kCount = 23;
    for (std::uint32_t i = 0; i < kCount; ++i) {
      log.push_back({i, 1000 + i});
      // The last record can still be changed in place.
      ++log.back().second;
    }
    ASSERT_EQ(log.size(), kCount);
    EXPECT_EQ(disk.ScratchFilesMade() - made_before, c.scratch_files);
    // In order, then backwards across the blocks.
    for (std::uint32_t i = 0; i < kCount; ++i) {
      EXPECT_EQ(log[i].first, i);
      EXPECT_EQ(log[i].second, 1001 + i);
    }
    for (std::uint32_t i = kCount; i-- > 0;) EXPECT_EQ(log[i].first, i);
  }
}

TEST_F(ScratchLogTest, ClearedOrAssignedItHoldsOnlyTheNewRecords) {
  Log log(disk, console_);
  for (std::uint32_t i = 0; i < 10; ++i) log.push_back({i, i});
  // Ten pushes have set 8 records aside; the assignment must reset that count too, or the size
  // would be 10 instead of 2.
  log = {{7, 8}, {9, 10}};
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].first, 7u);
  EXPECT_EQ(log[1].second, 10u);
  log.clear();
  EXPECT_TRUE(log.empty());
  // Nine records set two blocks aside again, so after the clear log[0] comes from a newly made
  // scratch file and log[8] from the tail.
  for (std::uint32_t i = 0; i < 9; ++i) log.push_back({i + 50, i});
  EXPECT_EQ(log[0].first, 50u);
  EXPECT_EQ(log[8].first, 58u);
}

// A disk whose scratch files cannot be read back.
class UnreadableScratchDisk : public MemoryDisk {
 public:
  int CreateScratch(std::unique_ptr<ScratchHandle>* out) override {
    std::unique_ptr<ScratchHandle> inner;
    const int error = MemoryDisk::CreateScratch(&inner);
    if (error == 0) *out = std::make_unique<Unreadable>(std::move(inner));
    return error;
  }

 private:
  class Unreadable : public ScratchHandle {
   public:
    explicit Unreadable(std::unique_ptr<ScratchHandle> inner) : inner_(std::move(inner)) {}
    int WriteAt(std::uint64_t offset, const char* data, std::size_t size) override {
      return inner_->WriteAt(offset, data, size);
    }
    // Writing still works, so blocks do leave memory and the failure shows only when one is read
    // back.
    int ReadAt(std::uint64_t, char*, std::size_t) override { return EIO; }

   private:
    std::unique_ptr<ScratchHandle> inner_;
  };
};

TEST(ScratchLogFailureTest, ARecordThatCannotBeReadBackIsARunTimeFailure) {
  Console console;
  UnreadableScratchDisk disk;
  Log log(disk, console);
  for (std::uint32_t i = 0; i < 9; ++i) log.push_back({i, i});
  EXPECT_EQ(log[8].first, 8u);  // in memory still
  // Record 1 lies in the first block set aside, so reading it calls ReadAt. The read happens
  // inside RunInstalled, which turns the end of the run into the exit code.
  EXPECT_EQ(RunInstalled(console, disk, [&] { (void)log[1]; }), 162);
  EXPECT_EQ(console.ErrorLines(),
            std::vector<std::string>{"zent: scratch file: cannot read: " + HostErrorText(EIO)});
  EXPECT_NE(testing::RowTexts(console).back().find("Runtime error 162 at 0000:0003."),
            std::string::npos);
}

}  // namespace
}  // namespace zent
