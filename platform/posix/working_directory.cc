#include "platform/working_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace zent {
namespace {

// The path by which -C reached the working directory ("" when there was no
// -C).
std::string reached_by;

// `path` (absolute) with "." and ".." parts and repeated slashes taken out.
std::string Lexical(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    start = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  return result.empty() ? "/" : result;
}

// True when the absolute `path` names the working directory itself.
bool NamesWorkingDirectory(const std::string& path) {
  struct stat named {};
  struct stat current {};
  return !path.empty() && path[0] == '/' && ::stat(path.c_str(), &named) == 0 &&
         ::stat(".", &current) == 0 && named.st_dev == current.st_dev &&
         named.st_ino == current.st_ino;
}

std::string PhysicalWorkingDirectory() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return "";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

}  // namespace

int ChangeWorkingDirectory(const std::string& directory) {
  const std::string from = WorkingDirectory();
  if (::chdir(directory.c_str()) != 0) return errno;
  reached_by = Lexical(directory[0] == '/' ? directory : from + "/" + directory);
  return 0;
}

std::string WorkingDirectory() {
  // The directory as the operator reached it, through symbolic links too
  // (as the shell's PWD has it), while that still names it; otherwise the
  // host's own path.
  if (NamesWorkingDirectory(reached_by)) return reached_by;
  if (const char* pwd = std::getenv("PWD"); pwd != nullptr && pwd[0] == '/') {
    const std::string shell = Lexical(pwd);
    if (NamesWorkingDirectory(shell)) return shell;
  }
  return PhysicalWorkingDirectory();
}

bool IsAbsoluteHostPath(std::string_view path) { return !path.empty() && path[0] == '/'; }

std::string HostDriveRoot(char /*letter*/) { return ""; }

std::string WithHostSeparators(std::string host_path) { return host_path; }

}  // namespace zent
