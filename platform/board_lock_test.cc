#include "platform/board_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include "platform/keyboard_break.h"

namespace zent {
namespace {

#ifndef _WIN32

// A file locked as another run would lock it (flock on an open file of its
// own), unlocked when closed.
struct HeldFile {
  HeldFile() {
    char name[] = "/tmp/board-lock-XXXXXX";
    const int fd = ::mkstemp(name);
    ::close(fd);
    path = name;
    held = ::open(path.c_str(), O_RDONLY);
    ::flock(held, LOCK_EX);
  }
  ~HeldFile() {
    Release();
    std::remove(path.c_str());
  }
  void Release() {
    if (held >= 0) ::close(held);
    held = -1;
  }
  std::string path;
  int held = -1;
};

// What a lock of `path` came to, once its wait ended (or, after 10 s, the
// file was let go so that it ends: a failure).
struct Outcome {
  bool ended_by_itself = false;
  bool interrupted = false;
  bool waited = false;
};

Outcome LockWhile(HeldFile& file, const std::function<void()>& while_waiting) {
  std::atomic<bool> waited{false};
  auto lock = std::async(std::launch::async, [&] {
    BoardLock taken(file.path, [&] { waited = true; });
    return taken.interrupted();
  });
  while (!waited && lock.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
  }
  while_waiting();
  Outcome outcome;
  outcome.ended_by_itself = lock.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  file.Release();
  outcome.interrupted = lock.get();
  outcome.waited = waited;
  return outcome;
}

TEST(BoardLockTest, ABreakEndsTheWaitWhenEverItCame) {
  // Before the wait began (set at once), and while it goes on.
  for (const bool before : {true, false}) {
    SCOPED_TRACE(before ? "break before the wait" : "break during the wait");
    HeldFile file;
    if (before) SetBreakPending(true);
    const Outcome outcome = LockWhile(file, [&] { SetBreakPending(true); });
    EXPECT_TRUE(outcome.waited);
    EXPECT_TRUE(outcome.ended_by_itself);
    EXPECT_TRUE(outcome.interrupted);
    SetBreakPending(false);
  }
}

TEST(BoardLockTest, ALockLetGoWhileWaitingIsTaken) {
  HeldFile file;
  const Outcome outcome = LockWhile(file, [&] { file.Release(); });
  EXPECT_TRUE(outcome.waited);
  EXPECT_TRUE(outcome.ended_by_itself);
  EXPECT_FALSE(outcome.interrupted);
}

#else

TEST(BoardLockTest, ABreakEndsTheWaitWhenEverItCame) { GTEST_SKIP() << "flock is POSIX"; }

#endif

}  // namespace
}  // namespace zent
