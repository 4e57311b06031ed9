/*
 * Runs jobs on worker threads started on demand, or on the thread that wants the result. Submit
 * queues a job, Work takes the oldest one, and Wait or Withdraw ends its use and sets it back to
 * kIdle. Workers and callers share the queue and the job states under mutex_, which is not held
 * while a job's work runs; queued_ wakes workers, done_ wakes those waiting for a result.
 */
#include "platform/posix/posix_sync_pool.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace zent {

bool SyncPool::StartThread(std::function<void()> body, std::thread* thread) {
  try {
    *thread = std::thread(std::move(body));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

bool SyncPool::StartThreadWithoutSignals(std::function<void()> body, std::thread* thread) {
  // A thread starts with the signal mask of the one that starts it.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  const bool started = StartThread(std::move(body), thread);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return started;
}

SyncPool::~SyncPool() {
  std::vector<Job*> left;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    left.assign(queue_.begin(), queue_.end());
    queue_.clear();
    // No longer in the queue, these jobs must not read as kQueued, or TakeQueued would erase an
    // entry that is not there.
    for (Job* job : left) job->state = Job::State::kRunning;
  }
  queued_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  for (Job* job : left) {
    job->result = job->work();
    job->state = Job::State::kDone;
  }
}

void SyncPool::Submit(Job* job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job->state = Job::State::kQueued;
    queue_.push_back(job);
    // One more worker only when every one is busy: a run with few jobs
    // starts few threads.
    if (!start_failed_ && idle_ == 0 && static_cast<int>(workers_.size()) < wanted_) {
      std::thread worker;
      if (start_([this] { Work(); }, &worker)) {
        workers_.push_back(std::move(worker));
      } else {
        start_failed_ = true;
      }
    }
  }
  queued_.notify_one();
}

bool SyncPool::TakeQueued(Job* job) {
  if (job->state != Job::State::kQueued) return false;
  queue_.erase(std::find(queue_.begin(), queue_.end(), job));
  job->state = Job::State::kRunning;
  return true;
}

int SyncPool::Wait(Job* job) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (TakeQueued(job)) {
    lock.unlock();
    job->result = job->work();
    lock.lock();
    job->state = Job::State::kDone;
  }
  done_.wait(lock, [job] { return job->state == Job::State::kDone; });
  job->state = Job::State::kIdle;
  return job->result;
}

void SyncPool::Withdraw(Job* job) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (job->state == Job::State::kQueued) {
    queue_.erase(std::find(queue_.begin(), queue_.end(), job));
  } else {
    // kIdle ends the wait too: a job never submitted, or already collected by Wait, would
    // otherwise block here forever.
    done_.wait(
        lock, [job] { return job->state == Job::State::kDone || job->state == Job::State::kIdle; });
  }
  job->state = Job::State::kIdle;
}

void SyncPool::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    // Woken with nothing queued means stopping_ is set; while jobs remain, a stopping worker still
    // takes them.
    if (queue_.empty()) return;
    Job* job = queue_.front();
    queue_.pop_front();
    job->state = Job::State::kRunning;
    lock.unlock();
    const int result = job->work();
    lock.lock();
    job->result = result;
    job->state = Job::State::kDone;
    // Waiters for different jobs share done_, so waking just one could wake the wrong one.
    done_.notify_all();
  }
}

}  // namespace zent
