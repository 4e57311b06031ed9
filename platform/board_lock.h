// One run at a time on a board. Both programs hold an exclusive lock on the
// board's CONFIG.BBS for the whole run, so that a second run of either waits
// for the first instead of rewriting its files under it. Also here: whether
// the process that left a temporary file still runs.
#ifndef ZENT_PLATFORM_BOARD_LOCK_H_
#define ZENT_PLATFORM_BOARD_LOCK_H_

#include <functional>
#include <string>

namespace zent {

// On POSIX the lock is flock(2), not a record lock (fcntl): a record lock
// belongs to the process and is dropped when the process closes any
// descriptor of the file, and the run opens and closes CONFIG.BBS again to
// read it; an exclusive record lock also needs the file open for writing,
// and CONFIG.BBS may be read-only. A flock belongs to the one open file and
// lasts until the process ends. On Windows the lock is LockFileEx on a byte
// far past the end of the file: a Windows lock keeps even the locking
// process's other handles out of the bytes it covers, and the run reads
// CONFIG.BBS through another handle.
class BoardLock {
 public:
  // Locks `path` when it names a regular file that can be opened; otherwise
  // takes no lock (the run fails where it reads the file, as without a lock).
  // When another process holds the lock, calls `on_wait` once and waits. A
  // keyboard break ends the wait with no lock held and `interrupted` set.
  BoardLock(const std::string& path, const std::function<void()>& on_wait);
  ~BoardLock();
  BoardLock(const BoardLock&) = delete;
  BoardLock& operator=(const BoardLock&) = delete;

  bool held() const { return fd_ >= 0; }
  bool interrupted() const { return interrupted_; }
  // The host error for which the file, open, could not be locked, when that
  // is not another run holding the lock (a file system without locks, such
  // as some network shares: ENOLCK, EOPNOTSUPP); 0 otherwise. The run then
  // goes on without the lock.
  int failure() const { return failure_; }

 private:
  // The locked file's descriptor (a HANDLE on Windows); -1 for none.
  long long fd_ = -1;
  bool interrupted_ = false;
  int failure_ = 0;
};

// False only when no process `pid` exists (a process of another user counts
// as running).
bool ProcessRunning(long pid);

// The number of this process, as ProcessRunning takes it.
long CurrentProcessId();

}  // namespace zent

#endif  // ZENT_PLATFORM_BOARD_LOCK_H_
