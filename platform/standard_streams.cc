#include "platform/standard_streams.h"

#include <unistd.h>

#include <cerrno>

namespace zent {
namespace {

bool WriteAll(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteStandardOutput(std::string_view text) { return WriteAll(1, text); }

bool WriteStandardError(std::string_view text) { return WriteAll(2, text); }

}  // namespace zent
