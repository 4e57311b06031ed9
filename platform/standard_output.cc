/*
 * Repeats write on descriptor 1, dropping what each call took, until nothing is left or an error
 * other than EINTR ends it.
 */
#include "platform/standard_output.h"

#include <unistd.h>

#include <cerrno>

namespace zent {

int WriteStandardOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(1, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace zent
