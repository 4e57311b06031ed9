// The process's working directory: the board directory of a run.
#ifndef ZENT_PLATFORM_WORKING_DIRECTORY_H_
#define ZENT_PLATFORM_WORKING_DIRECTORY_H_

#include <string>
#include <string_view>

namespace zent {

// Changes into `directory`; returns 0 or the host error number.
int ChangeWorkingDirectory(const std::string& directory);

// The absolute host path of the working directory ("" when it cannot be had):
// the path by which it was reached (-C, or the shell's PWD), symbolic links
// kept, while that path still names it; otherwise the host's own path.
std::string WorkingDirectory();

// True when `path` does not depend on the working directory: "/..." on
// POSIX; on Windows also "\\...", "C:/..." and "C:\\...".
bool IsAbsoluteHostPath(std::string_view path);

// The host directory that the DOS drive `letter` names on this host
// ("C:/"), or "" where it names none: always on POSIX, which has no drive
// letters; on Windows for a drive that does not exist.
std::string HostDriveRoot(char letter);

// `host_path` as the host's own programs show a path: with '\' between its
// parts on Windows (C:\QBBS\MENUS\TOP.MNU), as it is on POSIX.
std::string WithHostSeparators(std::string host_path);

}  // namespace zent

#endif  // ZENT_PLATFORM_WORKING_DIRECTORY_H_
