#include "platform/board_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/keyboard_break.h"

namespace zent {

BoardLock::BoardLock(const std::string& path, const std::function<void()>& on_wait) {
  // O_NONBLOCK: a FIFO in place of the file must not make the open wait.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {
      failure_ = errno;
      ::close(fd);
      return;
    }
    on_wait();
    // A waiting flock is not woken by a break that came just before it
    // began: the lock is tried every 20 ms instead, and a break ends the
    // wait at the next try.
    for (;;) {
      if (BreakPending()) {
        interrupted_ = true;
        ::close(fd);
        return;
      }
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
      if (errno != EWOULDBLOCK && errno != EINTR) {
        failure_ = errno;
        ::close(fd);
        return;
      }
      const timespec pause = {0, 20 * 1000 * 1000};
      ::nanosleep(&pause, nullptr);
    }
  }
  fd_ = fd;
}

BoardLock::~BoardLock() {
  if (fd_ >= 0) ::close(static_cast<int>(fd_));
}

bool ProcessRunning(long pid) {
  if (pid <= 0 || static_cast<long>(static_cast<pid_t>(pid)) != pid) return true;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

long CurrentProcessId() { return static_cast<long>(::getpid()); }

}  // namespace zent
