#include "lsp/board_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>

#include "tests/support/in_process.h"
#include "tests/support/memory_disk.h"

namespace zent::lsp {
namespace {

using namespace std::chrono_literals;

// Boards in memory, read by checks on several threads: each operation is
// taken in turn, and the first read of a board's MENUS.ZNT waits until the
// check of the other board has come as far, so that both are under way at
// once.
class MeetingDisk : public MemoryDisk {
 public:
  int OpenRead(const std::string& path, std::unique_ptr<ReadHandle>* out) override {
    if (path.ends_with("/MENUS.ZNT")) {
      std::unique_lock<std::mutex> lock(meeting_);
      if (arrived_.insert(path).second) {
        met_.notify_all();
        if (!met_.wait_for(lock, 10s, [&] { return arrived_.size() == 2; })) alone_ = true;
      }
    }
    std::lock_guard<std::mutex> lock(disk_);
    return MemoryDisk::OpenRead(path, out);
  }
  int Stat(const std::string& path, EntryInfo* info) override {
    std::lock_guard<std::mutex> lock(disk_);
    return MemoryDisk::Stat(path, info);
  }
  int List(const std::string& directory, std::vector<std::string>* names) override {
    std::lock_guard<std::mutex> lock(disk_);
    return MemoryDisk::List(directory, names);
  }
  // True when a check reached MENUS.ZNT while the other one was not under
  // way.
  bool alone() {
    std::lock_guard<std::mutex> lock(meeting_);
    return alone_;
  }

 private:
  std::mutex disk_;
  std::mutex meeting_;
  std::condition_variable met_;
  std::set<std::string> arrived_;
  bool alone_ = false;
};

using Seen = std::set<std::tuple<std::string, std::int32_t, std::string>>;

// Each finding of `view` as the source it concerns, its line and its kind.
Seen SeenIn(const BoardView& view) {
  Seen seen;
  for (const Finding& finding : view.findings) {
    seen.emplace(SourceFileName(finding.file), finding.line, finding.kind);
  }
  return seen;
}

// Two boards checked at the same time, each on its own thread, get each its
// own findings: a check's console and disk are its own.
TEST(BoardCheckTest, TwoBoardsCheckedAtOnceGiveEachItsOwnFindings) {
  MeetingDisk disk;
  for (const char* board : {"/a", "/b"}) {
    disk.AddDirectory(board);
    disk.AddDirectory(std::string(board) + "/MENUS");
    disk.AddFile(std::string(board) + "/CONFIG.BBS", testing::ConfigRecord("MENUS\\"));
    disk.AddFile(std::string(board) + "/DEFAULTS.ZNT", "");
    disk.AddFile(std::string(board) + "/MACROS.ZNT", "");
  }
  // A bad flag set on line 3 of A and on line 5 of B.
  disk.AddFile("/a/MENUS.ZNT", testing::DosLines({"MENU:TOP", "TEXT=Main", "A=bad", "TYPE=0",
                                                  "TEXT=Item", "ENDMENU"}));
  disk.AddFile("/b/MENUS.ZNT", testing::DosLines({"MENU:TOP", "TEXT=Main", "TYPE=0", "TEXT=Item",
                                                  "A=bad", "ENDMENU"}));
  BoardView a;
  BoardView b;
  std::thread check_a([&] { a = CheckBoardSources("/a", {}, false, disk); });
  std::thread check_b([&] { b = CheckBoardSources("/b", {}, false, disk); });
  check_a.join();
  check_b.join();
  EXPECT_FALSE(disk.alone());
  EXPECT_EQ(SeenIn(a), (Seen{{"MENUS.ZNT", 3, "bad-flag-set"}}));
  EXPECT_EQ(SeenIn(b), (Seen{{"MENUS.ZNT", 5, "bad-flag-set"}}));
  EXPECT_EQ(a.board, "/a");
  EXPECT_EQ(b.board, "/b");
}

}  // namespace
}  // namespace zent::lsp
