#include "common/dos_names.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "common/host.h"
#include "platform/host_error.h"

namespace zent {
namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

std::string Join(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

// The entry of `directory` named `name`: as given when it exists, otherwise
// the first in sorted order that equals it ignoring case; "" when none does.
std::string MatchIn(const std::string& directory, const std::string& name) {
  std::string given = Join(directory, name);
  EntryInfo info;
  if (TheDisk().Stat(given, &info) == 0) return given;
  if (name == "." || name == "..") return "";
  std::vector<std::string> names;
  if (TheDisk().List(directory, &names) != 0) return "";
  std::sort(names.begin(), names.end());
  for (const std::string& candidate : names) {
    if (SameIgnoringCase(candidate, name)) return Join(directory, candidate);
  }
  return "";
}

// The existing entry matching `host_path`, each of its parts found as
// MatchIn finds it; "" when there is none.
std::string Match(const std::string& host_path) {
  EntryInfo info;
  if (TheDisk().Stat(host_path, &info) == 0) return host_path;
  std::string current = host_path.rfind('/', 0) == 0 ? "/" : "";
  std::size_t start = 0;
  while (start <= host_path.size()) {
    std::size_t slash = host_path.find('/', start);
    if (slash == std::string::npos) slash = host_path.size();
    std::string part = host_path.substr(start, slash - start);
    start = slash + 1;
    if (part.empty()) continue;
    current = MatchIn(current, part);
    if (current.empty()) return "";
  }
  return current;
}

// `host_path` with its directory part found as Match finds it (when it
// exists) and its last part as given.
std::string WithFoundDirectory(const std::string& host_path, const std::string& name) {
  std::string directory = DirectoryOf(host_path);
  if (directory.empty()) return name;
  std::string found = Match(directory);
  return Join(found.empty() ? directory : found, name);
}

}  // namespace

std::string HostPath(std::string_view dos_path) {
  std::string path(dos_path);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string DirectoryOf(const std::string& host_path) {
  std::size_t slash = host_path.rfind('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return host_path.substr(0, slash);
}

std::string BaseNameOf(const std::string& host_path) {
  std::size_t slash = host_path.rfind('/');
  return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

std::string FindEntry(std::string_view dos_path) {
  std::string path = HostPath(dos_path);
  std::string match = Match(path);
  return match.empty() ? WithFoundDirectory(path, BaseNameOf(path)) : match;
}

bool EntryExists(std::string_view dos_path) { return !Match(HostPath(dos_path)).empty(); }

std::string NameForCreate(std::string_view dos_path) {
  std::string path = HostPath(dos_path);
  std::string match = Match(path);
  if (!match.empty()) return match;
  std::string name = BaseNameOf(path);
  std::transform(name.begin(), name.end(), name.begin(), UpperAscii);
  return WithFoundDirectory(path, name);
}

int DosErrorForPath(int host_error, const std::string& host_path) {
  if (host_error == ENOENT) {
    std::string directory = DirectoryOf(host_path);
    EntryInfo info;
    if (!directory.empty() &&
        (TheDisk().Stat(directory, &info) != 0 || !info.is_directory)) {
      return kPathNotFound;
    }
  }
  return DosErrorFromErrno(host_error);
}

}  // namespace zent
