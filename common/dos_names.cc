#include "common/dos_names.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "common/text_utils.h"
#include "platform/host_error.h"

namespace zent {
namespace {

// Directories are listed once per run, so that looking a name up ignoring
// case is one probe, however many menus a directory holds.
const DirectoryListing& ListingOf(FileSession& files, const std::string& directory) {
  auto [it, fresh] = files.listings.try_emplace(directory);
  if (fresh) {
    std::vector<std::string> names;
    if (files.disk.List(directory, &names) != 0) names.clear();
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
      it->second.by_upper_name.try_emplace(UpperAscii(name), name);
  }
  return it->second;
}

// The entry of `directory` named `name`: as given when it exists, otherwise
// the first in sorted order that equals it ignoring case; "" when none does.
// `info` is what its stat found.
std::string MatchIn(FileSession& files, const std::string& directory, const std::string& name,
                    EntryInfo& info) {
  std::string given = JoinPath(directory, name);
  if (files.disk.Stat(given, &info) == 0) return given;
  if (name == "." || name == "..") return "";
  const DirectoryListing& listing = ListingOf(files, directory);
  auto it = listing.by_upper_name.find(UpperAscii(name));
  if (it == listing.by_upper_name.end()) return "";
  // The listing may be older than the entry: only an entry that is still
  // there counts.
  std::string found = JoinPath(directory, it->second);
  return files.disk.Stat(found, &info) == 0 ? found : "";
}

// The existing entry matching `host_path`, each of its parts found as
// MatchIn finds it; "" when there is none. `*found` (when given) is what the
// stat of the entry found.
std::string Match(FileSession& files, const std::string& host_path, EntryInfo* found = nullptr) {
  EntryInfo own;
  EntryInfo& info = found != nullptr ? *found : own;
  if (files.disk.Stat(host_path, &info) == 0) return host_path;
  std::string current = host_path.rfind('/', 0) == 0 ? "/" : "";
  std::size_t start = 0;
  while (start <= host_path.size()) {
    std::size_t slash = host_path.find('/', start);
    if (slash == std::string::npos) slash = host_path.size();
    std::string part = host_path.substr(start, slash - start);
    start = slash + 1;
    if (part.empty()) continue;
    current = MatchIn(files, current, part, info);
    if (current.empty()) return "";
  }
  return current;
}

// `host_path` with its directory part found as Match finds it (when it
// exists) and its last part as given.
std::string WithFoundDirectory(FileSession& files, const std::string& host_path,
                               const std::string& name) {
  std::string directory = DirectoryOf(host_path);
  if (directory.empty()) return name;
  std::string found = Match(files, directory);
  return JoinPath(found.empty() ? directory : found, name);
}

}  // namespace

void MakeHostPath(std::string& path) {
  // A path seldom holds one: looked for by memchr, not byte by byte.
  for (std::size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1)) {
    path[at] = '/';
  }
}

std::string HostPath(std::string_view dos_path) {
  std::string path(dos_path);
  MakeHostPath(path);
  return path;
}

std::string FindEntry(FileSession& files, std::string_view dos_path) {
  std::string path = HostPath(dos_path);
  std::string match = Match(files, path);
  return match.empty() ? WithFoundDirectory(files, path, BaseNameOf(path)) : match;
}

std::string EntryAsListed(FileSession& files, std::string_view dos_path) {
  const std::string path = FindEntry(files, dos_path);
  const std::string directory = DirectoryOf(path);
  const std::string name = BaseNameOf(path);
  // The name as given when the directory lists it so, else the first that
  // matches it ignoring case.
  std::vector<std::string> names;
  if (files.disk.List(directory, &names) != 0) return path;
  std::sort(names.begin(), names.end());
  if (std::binary_search(names.begin(), names.end(), name)) return path;
  const std::string upper = UpperAscii(name);
  for (const std::string& listed : names) {
    if (UpperAscii(listed) == upper) return JoinPath(directory, listed);
  }
  return path;
}

std::string FindExistingEntry(FileSession& files, std::string_view dos_path) {
  return Match(files, HostPath(dos_path));
}

bool EntryExists(FileSession& files, std::string_view dos_path) {
  return !Match(files, HostPath(dos_path)).empty();
}

std::string NameForCreate(FileSession& files, std::string_view dos_path,
                          std::optional<EntryInfo>* existing) {
  std::string path = HostPath(dos_path);
  EntryInfo info;
  std::string match = Match(files, path, &info);
  if (!match.empty()) {
    if (existing != nullptr) *existing = info;
    return match;
  }
  if (existing != nullptr) existing->reset();
  return WithFoundDirectory(files, path, UpperAscii(BaseNameOf(path)));
}

bool LeavesDirectory(std::string_view name) {
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 32 || byte == 127) return true;
  }
  return false;
}

bool IsBoardFile(std::string_view dos_path, std::string_view board_directory) {
  static constexpr std::string_view kBoardFiles[] = {"DEFAULTS.ZNT", "MACROS.ZNT", "MENUS.ZNT",
                                                     "MENUS.DAT",    "MENUS.BAK",  "CONFIG.BBS"};
  const std::string path = HostPath(dos_path);
  const std::string name = UpperAscii(BaseNameOf(path));
  if (std::find(std::begin(kBoardFiles), std::end(kBoardFiles), name) == std::end(kBoardFiles)) {
    return false;
  }
  std::string directory = DirectoryOf(path);
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  std::string_view board = board_directory;
  while (board.size() > 1 && board.back() == '/') board.remove_suffix(1);
  return directory.empty() || directory == "." || directory == board;
}

int DosErrorForPath(FileSession& files, int host_error, const std::string& host_path) {
  if (host_error == ENOENT) {
    std::string directory = DirectoryOf(host_path);
    EntryInfo info;
    if (!directory.empty() && (files.disk.Stat(directory, &info) != 0 || !info.is_directory)) {
      return kPathNotFound;
    }
  }
  return DosErrorFromErrno(host_error);
}

}  // namespace zent
