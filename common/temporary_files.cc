/*
 * Makes the files that hold new contents while another file is being replaced, and clears away
 * those left by ended processes. The file name links the two: creation writes the process id and
 * an attempt number into it, and the sweep reads the id back to decide what to remove. The
 * FileSession supplies the disk and remembers the directories already swept.
 */
#include "common/temporary_files.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "common/host_paths.h"
#include "platform/board_lock.h"

namespace zent {
namespace {

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

int CreateTemporaryFile(FileSession& files, const std::string& path, std::string* temporary_path,
                        std::unique_ptr<WriteHandle>* handle) {
  const std::string directory = DirectoryOf(path);
  const std::string pid = std::to_string(CurrentProcessId());
  int error = 0;
  // The short stem is tried only after ENAMETOOLONG. With attempts 0 to 1000 all taken, EEXIST is
  // returned.
  for (const std::string& stem : {"." + BaseNameOf(path) + "." + pid, "." + pid}) {
    for (int attempt = 0; attempt <= 1000; ++attempt) {
      *temporary_path = JoinPath(directory, stem + "." + std::to_string(attempt) + ".tmp");
      error = files.disk.Create(*temporary_path, true, handle);
      if (error != EEXIST) break;
    }
    if (error != ENAMETOOLONG) break;
  }
  if (error != 0) temporary_path->clear();
  return error;
}

void SweepStaleTemporaryFiles(FileSession& files, const std::string& directory) {
  // Recorded before the listing, so a directory that fails to list is not tried again.
  if (!files.swept_directories.insert(directory).second) return;
  std::vector<std::string> names;
  if (files.disk.List(directory, &names) != 0) return;
  for (const std::string& name : names) {
    const long owner = TemporaryFileOwner(name);
    if (owner != 0 && !ProcessRunning(owner)) files.disk.Remove(JoinPath(directory, name));
  }
}

long TemporaryFileOwner(std::string_view name) {
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() < 2 || name.front() != '.' || !name.ends_with(kSuffix)) return 0;
  name.remove_suffix(kSuffix.size());
  const std::size_t attempt_dot = name.rfind('.');
  if (attempt_dot == std::string_view::npos || !AllDigits(name.substr(attempt_dot + 1))) return 0;
  name = name.substr(0, attempt_dot);
  const std::size_t pid_dot = name.rfind('.');
  // A dot at index 1 means an empty NAME, as in "..1234.0.tmp"; index 0 is the short form.
  if (pid_dot == std::string_view::npos || pid_dot == 1) return 0;
  const std::string_view pid = name.substr(pid_dot + 1);
  // Nine digits fit even a 32-bit long, so stol cannot throw.
  if (!AllDigits(pid) || pid.size() > 9) return 0;
  return std::stol(std::string(pid));
}

}  // namespace zent
