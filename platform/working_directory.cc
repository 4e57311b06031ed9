/*
 * Changes and reads the process's working directory through POSIX chdir and getcwd.
 */
#include "platform/working_directory.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace zent {

int ChangeWorkingDirectory(const std::string& directory) {
  return ::chdir(directory.c_str()) == 0 ? 0 : errno;
}

std::string WorkingDirectory() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // Only ERANGE means a short buffer, which doubles from 4096.
    if (errno != ERANGE) return "";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

}  // namespace zent
