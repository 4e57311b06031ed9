#include "platform/standard_streams.h"

#include <poll.h>
#include <pthread.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/keyboard_break.h"

namespace zent {

int WriteToDescriptor(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // An output left non-blocking by another program: wait until it
        // takes more.
        pollfd ready = {fd, POLLOUT, 0};
        if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
      }
      return errno;
    }
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

int WriteStandardOutput(std::string_view text) { return WriteToDescriptor(1, text); }

int WriteStandardError(std::string_view text) { return WriteToDescriptor(2, text); }

int ReadStandardInput(char* buffer, std::size_t size, std::size_t* got) {
  for (;;) {
    if (EndRequestSignal() != 0) {
      // The server ends: from here a second signal is taken at once, on
      // this thread, and ends the process without waiting for the work
      // under way.
      sigset_t ending;
      sigemptyset(&ending);
      for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, signal_number);
      pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
      return EINTR;
    }
    // The signals that end a server are taken only here, in one step with
    // the wait, so that none comes between the test above and the wait.
    sigset_t during;
    pthread_sigmask(SIG_SETMASK, nullptr, &during);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigdelset(&during, signal_number);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(0, &readable);
    if (::pselect(1, &readable, nullptr, nullptr, nullptr, &during) < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A descriptor that is ready at once makes pselect return without
    // taking a signal already pending, and input that follows a signal must
    // not be read: the signal is let in here, and the test above ends it.
    sigset_t pending;
    sigpending(&pending);
    bool end_pending = false;
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
      end_pending = end_pending || sigismember(&pending, signal_number) == 1;
    }
    if (end_pending) {
      sigset_t saved;
      pthread_sigmask(SIG_SETMASK, &during, &saved);
      pthread_sigmask(SIG_SETMASK, &saved, nullptr);
      continue;
    }
    const ssize_t n = ::read(0, buffer, size);
    if (n >= 0) {
      *got = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

}  // namespace zent
