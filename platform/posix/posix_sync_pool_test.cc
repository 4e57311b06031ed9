#include "platform/posix/posix_sync_pool.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/keyboard_break.h"

namespace zent {
namespace {

bool NeverStarts(std::function<void()>, std::thread*) { return false; }

TEST(SyncPoolTest, EachWaitGivesItsOwnJobsResultWhereverTheJobRan) {
  // Results as the durability waits of files give them, failures among them.
  const std::vector<int> results = {0, EIO, 0, 0, ENOSPC, 0, EIO, 0, 0, 0, 0, ENOSPC};
  struct Case {
    const char* what;
    int threads;
    SyncPool::ThreadStart start;
  };
  for (const Case& c : {Case{"four threads", 4, SyncPool::StartThreadWithoutSignals},
                        Case{"one thread", 1, SyncPool::StartThread},
                        Case{"no thread could start", 4, NeverStarts}}) {
    SCOPED_TRACE(c.what);
    SyncPool pool(c.threads, c.start);
    std::vector<SyncPool::Job> jobs(results.size());
    std::vector<std::thread::id> ran_on(results.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      jobs[i].work = [&, i] {
        ran_on[i] = std::this_thread::get_id();
        return results[i];
      };
      pool.Submit(&jobs[i]);
    }
    // Waited for from the last: the early ones are mostly done by then.
    for (std::size_t i = jobs.size(); i-- > 0;) EXPECT_EQ(pool.Wait(&jobs[i]), results[i]) << i;
    if (c.start == NeverStarts) {
      for (const std::thread::id id : ran_on) EXPECT_EQ(id, std::this_thread::get_id());
    }
  }
}

std::atomic<int> threads_started{0};
bool CountedStart(std::function<void()> body, std::thread* thread) {
  ++threads_started;
  return SyncPool::StartThread(std::move(body), thread);
}

// A worker is started only when none is free, and never more than wanted:
// jobs waited for one by one take one thread, jobs that hold their workers
// take one each up to the limit.
TEST(SyncPoolTest, ThreadsStartAsTheJobsNeedThemUpToTheNumberWanted) {
  threads_started = 0;
  {
    SyncPool pool(3, CountedStart);
    for (int i = 0; i < 5; ++i) {
      // Run by a worker, not by the Wait: the worker is free again once the
      // Wait has returned.
      std::atomic<bool> ran{false};
      SyncPool::Job job;
      job.work = [&] {
        ran = true;
        return 0;
      };
      pool.Submit(&job);
      while (!ran) std::this_thread::yield();
      EXPECT_EQ(pool.Wait(&job), 0);
    }
    EXPECT_EQ(threads_started, 1);

    std::atomic<int> running{0};
    std::atomic<bool> release{false};
    std::vector<SyncPool::Job> held(4);
    for (SyncPool::Job& job : held) {
      job.work = [&] {
        ++running;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
      };
    }
    // Each held job is running before the next is handed over, so that the
    // pool finds no worker free.
    for (std::size_t i = 0; i < 3; ++i) {
      pool.Submit(&held[i]);
      while (running < static_cast<int>(i) + 1) std::this_thread::yield();
    }
    pool.Submit(&held[3]);
    EXPECT_EQ(threads_started, 3);
    release = true;
    for (SyncPool::Job& job : held) EXPECT_EQ(pool.Wait(&job), 0);
  }
  EXPECT_EQ(threads_started, 3);
}

TEST(SyncPoolTest, AJobWithdrawnBeforeAnyThreadTookItNeverRuns) {
  SyncPool pool(1, NeverStarts);
  bool ran = false;
  SyncPool::Job job;
  job.work = [&] {
    ran = true;
    return 0;
  };
  pool.Submit(&job);
  pool.Withdraw(&job);
  EXPECT_FALSE(ran);
}

TEST(SyncPoolTest, ABreakWhileTheRunWaitsReachesTheRunAndTheWaitStillEnds) {
  // The job, on a worker, sends the process a keyboard break and goes on a
  // while: the worker takes no signals, so the break reaches the run's own
  // thread, which is waiting; the wait still ends with the job's result and
  // the break stays pending for the run to see next.
  InstallBreakHandler();
  SetBreakPending(false);
  SyncPool pool(2, SyncPool::StartThreadWithoutSignals);
  std::atomic<bool> signals_blocked{false};
  std::atomic<bool> started{false};
  SyncPool::Job job;
  job.work = [&] {
    started = true;
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    signals_blocked = sigismember(&mask, SIGINT) == 1 && sigismember(&mask, SIGTERM) == 1;
    ::kill(::getpid(), SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return EIO;
  };
  pool.Submit(&job);
  // A worker takes the job before the wait could run it itself.
  while (!started) std::this_thread::yield();
  EXPECT_EQ(pool.Wait(&job), EIO);
  EXPECT_TRUE(signals_blocked);
  EXPECT_TRUE(BreakPending());
  SetBreakPending(false);
}

}  // namespace
}  // namespace zent
