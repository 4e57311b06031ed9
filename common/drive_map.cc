#include "common/drive_map.h"

#include <cctype>

#include "common/dos_names.h"
#include "common/text_utils.h"
#include "platform/host_error.h"
#include "platform/working_directory.h"

namespace zent {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The non-empty parts of `path` between separators.
std::vector<std::string> PartsOf(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The directories of a DOS path from the root, "." and ".." taken as DOS
// takes them (".." at the root stays there).
std::vector<std::string> DosDirectories(std::string_view directories) {
  std::vector<std::string> result;
  for (std::string& part : PartsOf(directories)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!result.empty()) result.pop_back();
      continue;
    }
    result.push_back(std::move(part));
  }
  return result;
}

bool IsExistingDirectory(FileSession& files, const std::string& path) {
  if (path.empty()) return true;  // the board directory itself
  EntryInfo info;
  return files.disk.Stat(FindEntry(files, path), &info) == 0 && info.is_directory;
}

std::string Joined(const std::vector<std::string>& parts, std::size_t from) {
  std::string path;
  for (std::size_t i = from; i < parts.size(); ++i) {
    if (!path.empty()) path += '/';
    path += parts[i];
  }
  return path;
}

// The DOS drive of an absolute MenuPath ('C' for a backslash first), or 0.
char DosDriveOf(std::string_view menu_path) {
  if (menu_path.size() >= 2 && menu_path[1] == ':' &&
      std::isalpha(static_cast<unsigned char>(menu_path[0]))) {
    return UpperAscii(menu_path[0]);
  }
  return !menu_path.empty() && menu_path[0] == '\\' ? 'C' : 0;
}

}  // namespace

std::string DriveMapHint(char drive) {
  const std::string letter(1, drive);
  return "map drive " + letter + ": with --drive " + letter + "=DIR or ZENT_DRIVES=" + letter +
         "=DIR";
}

MenuDirectory LocateMenuPath(FileSession& files, std::string_view menu_path,
                             const std::vector<DriveMapping>& drives,
                             const std::string& board_directory) {
  MenuDirectory result;
  if (menu_path.find('\0') != std::string_view::npos) {
    result.outcome = MenuDirectory::Outcome::kHoldsNul;
    return result;
  }
  result.drive = DosDriveOf(menu_path);
  if (result.drive == 0) {
    result.prefix = std::string(menu_path);
    return result;
  }
  std::string_view rest = menu_path[0] == '\\' ? menu_path : menu_path.substr(2);
  // The path from the root of its drive ("D:MENUS\" counts from the root
  // too: the current directory of a DOS drive is not known here).
  while (!rest.empty() && IsSeparator(rest.front())) rest.remove_prefix(1);

  for (const DriveMapping& mapping : drives) {
    if (mapping.letter != result.drive) continue;
    result.prefix = mapping.root;
    if (!result.prefix.empty() && result.prefix.back() != '/') result.prefix += '/';
    result.prefix += rest;
    return result;
  }

  // On a host with drive letters an existing drive is the drive itself.
  if (const std::string root = HostDriveRoot(result.drive); !root.empty()) {
    result.prefix = root + std::string(rest);
    return result;
  }

  // The last part names no directory: it is the start of every file name
  // ("C:\QBBS\MENUS" gives C:\QBBS\MENUSTOP.MNU), as for a relative MenuPath.
  std::size_t last = rest.find_last_of("\\/");
  const std::string_view tail = last == std::string_view::npos ? rest : rest.substr(last + 1);
  const std::vector<std::string> directories =
      DosDirectories(last == std::string_view::npos ? std::string_view() : rest.substr(0, last));
  const std::vector<std::string> board = PartsOf(board_directory);
  auto found_at = [&](std::size_t from) {
    std::string below = Joined(directories, from);
    if (!IsExistingDirectory(files, below)) return false;
    result.prefix = JoinPath(below, tail);
    return true;
  };
  for (std::size_t run = std::min(directories.size(), board.size()); run > 0; --run) {
    bool matches = true;
    for (std::size_t i = 0; i < run && matches; ++i) {
      matches = EqualIgnoringCase(directories[i], board[board.size() - run + i]);
    }
    if (matches && found_at(run)) return result;
  }
  if (found_at(0)) return result;
  result.outcome = MenuDirectory::Outcome::kDriveNotFound;
  return result;
}

std::string MenuPathPrefix(FileSession& files, std::string_view menu_path) {
  const MenuDirectory directory = LocateMenuPath(files, menu_path, files.drives, BoardDirectory());
  switch (directory.outcome) {
    case MenuDirectory::Outcome::kFound:
      return directory.prefix;
    case MenuDirectory::Outcome::kHoldsNul:
      RuntimeFailure(files.console, kPathNotFound,
                     FailureContext{"MenuPath " + std::string(menu_path), "cannot be used", 0,
                                    "it holds a NUL byte"},
                     FailurePlace{FileKind::kDirectory, FileOperation::kFindDirectory});
    case MenuDirectory::Outcome::kDriveNotFound:
      break;
  }
  RuntimeFailure(files.console, kPathNotFound,
                 FailureContext{"MenuPath " + std::string(menu_path),
                                "no such directory below the board directory", 0,
                                DriveMapHint(directory.drive)},
                 FailurePlace{FileKind::kDirectory, FileOperation::kFindDirectory});
}

std::string MissingMenuDirectory(FileSession& files, std::string_view menu_path,
                                 std::string_view prefix) {
  // The directory part of a menu file's path: a prefix without a separator
  // at its end is the start of the file names, not a directory.
  const std::string directory = DirectoryOf(HostPath(std::string(prefix) + "X"));
  if (directory.empty() || EntryExists(files, directory)) return "";
  std::string words =
      "menu directory " + ShownPath(directory + "/") + " (MenuPath of CONFIG.BBS) does not exist";
  // The drive of the host itself, which a map would have replaced.
  const char drive = DosDriveOf(menu_path);
  if (drive == 0 || HostDriveRoot(drive).empty()) return words;
  for (const DriveMapping& mapping : files.drives) {
    if (mapping.letter == drive) return words;
  }
  return words + ": " + DriveMapHint(drive);
}

std::string BoardDirectory() { return WorkingDirectory(); }

std::string ShownPath(const std::string& host_path) {
  // A relative path never starts with the board directory's absolute one.
  if (host_path.empty()) return host_path;
  const std::string board = BoardDirectory();
  if (board.empty()) return WithHostSeparators(host_path);
  const std::string below = board == "/" ? board : board + "/";
  if (host_path.size() > below.size() && host_path.compare(0, below.size(), below) == 0) {
    return WithHostSeparators(host_path.substr(below.size()));
  }
  return WithHostSeparators(host_path);
}

}  // namespace zent
