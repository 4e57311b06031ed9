// Durability waits run on a few threads of their own: a file handed over is
// made durable while the run goes on with the files after it, and the waits
// of several files share the file system's journal commits.
#ifndef ZENT_PLATFORM_POSIX_SYNC_POOL_H_
#define ZENT_PLATFORM_POSIX_SYNC_POOL_H_

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zent {

// A job is queued by Submit and taken by the first free worker. Wait gives
// its result, running it on the calling thread when no worker has taken it
// yet: a wait never queues behind later jobs, and a pool whose threads could
// not be started still gets all its work done, by its callers. A worker is
// started by a Submit that finds none free, up to the number wanted; once one
// cannot be started, no more are tried.
class SyncPool {
 public:
  // One durability wait; it stays where it is from Submit until Wait or
  // Withdraw has returned.
  struct Job {
    std::function<int()> work;  // returns an errno value, 0 on success
    int result = 0;
    enum class State { kIdle, kQueued, kRunning, kDone } state = State::kIdle;
  };
  // Starts a thread running `body` into `*thread`; false when it cannot.
  using ThreadStart = bool (*)(std::function<void()> body, std::thread* thread);
  static bool StartThread(std::function<void()> body, std::thread* thread);
  // The same for a thread that takes no signals: a keyboard break must
  // reach the run's own thread, whose waits it cuts short
  // (keyboard_break.h).
  static bool StartThreadWithoutSignals(std::function<void()> body, std::thread* thread);

  explicit SyncPool(int threads, ThreadStart start = StartThread)
      : wanted_(threads), start_(start) {}
  // Runs the jobs still queued, then stops the workers.
  ~SyncPool();
  SyncPool(const SyncPool&) = delete;
  SyncPool& operator=(const SyncPool&) = delete;

  void Submit(Job* job);
  // The job's result, once it has run.
  int Wait(Job* job);
  // A job no longer wanted: taken out of the queue, or waited for when it
  // is running already.
  void Withdraw(Job* job);

 private:
  void Work();
  // Takes `job` out of the queue when it is still there. Under the lock.
  bool TakeQueued(Job* job);

  const int wanted_;
  const ThreadStart start_;
  bool start_failed_ = false;
  int idle_ = 0;  // workers waiting for a job
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable done_;
  std::deque<Job*> queue_;
  std::vector<std::thread> workers_;
};

}  // namespace zent

#endif  // ZENT_PLATFORM_POSIX_SYNC_POOL_H_
