#include "platform/standard_streams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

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
    const ssize_t n = ::read(0, buffer, size);
    if (n >= 0) {
      *got = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

}  // namespace zent
