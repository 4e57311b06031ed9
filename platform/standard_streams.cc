/*
 * Moves bytes between the caller and descriptors 0, 1 and 2 unbuffered, carrying on after short
 * writes.
 */
#include "platform/standard_streams.h"

#include <unistd.h>

#include <cerrno>

namespace zent {
namespace {

int WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // No progress and no errno: EIO ends what could loop forever.
    if (n == 0) return EIO;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

int WriteStandardOutput(std::string_view text) { return WriteAll(1, text); }

int WriteStandardError(std::string_view text) { return WriteAll(2, text); }

int ReadStandardInput(char* buffer, std::size_t size, std::size_t* got) {
  for (;;) {
    const ssize_t n = ::read(0, buffer, size);
    if (n >= 0) {
      *got = static_cast<std::size_t>(n);
      return 0;
    }
    // An interrupted read took no bytes, so starting it again loses none.
    if (errno != EINTR) return errno;
  }
}

}  // namespace zent
