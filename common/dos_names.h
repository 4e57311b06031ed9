// DOS file names on this host. The programs name files the DOS way: fixed
// upper-case names (CONFIG.BBS, MENUS.ZNT, ...) and menu files formed as
// MenuPath + NAME + ".MNU", where MenuPath may use backslashes, a directory
// separator like '/' (a drive letter is turned into a host directory before,
// drive_map.h). A name is found in any letter case, as on DOS.
#ifndef ZENT_COMMON_DOS_NAMES_H_
#define ZENT_COMMON_DOS_NAMES_H_

#include <optional>
#include <string>
#include <string_view>

#include "common/file_session.h"
#include "common/host_paths.h"

namespace zent {

// The host form of a DOS path: backslashes become '/'.
std::string HostPath(std::string_view dos_path);
// The same, in place.
void MakeHostPath(std::string& path);

// The host path of the existing entry that `dos_path` names, or the host path
// as given when there is none. A name is looked up as given first; otherwise
// it matches the entry of its directory that equals it ignoring ASCII letter
// case (the first in sorted order when several do), so files copied from a
// DOS disk in any case are found. Directories are listed once per run
// (file_session.h), so an entry made under another case by someone else
// during the run may be missed.
std::string FindEntry(FileSession& files, std::string_view dos_path);

// FindEntry's path with its last part spelt as the directory lists it, for
// showing: on a file system that ignores letter case the name asked for
// opens a file of another spelling.
std::string EntryAsListed(FileSession& files, std::string_view dos_path);

// The host path of the existing entry that `dos_path` names, or "" when
// there is none.
std::string FindExistingEntry(FileSession& files, std::string_view dos_path);

// True when `dos_path` names an existing entry of any kind (a directory too).
bool EntryExists(FileSession& files, std::string_view dos_path);

// The host path under which a file named `dos_path` is to be created: the
// upper-case name, unless it replaces an existing entry that matched, whose
// name it keeps;
// `*existing` (when given) is what a stat of the entry there found, or
// nothing when there is none.
std::string NameForCreate(FileSession& files, std::string_view dos_path,
                          std::optional<EntryInfo>* existing = nullptr);

// True when a name holds a directory separator ('/' or '\') or a control
// byte (0 to 31, 127): as a file name it could lie outside its directory or
// not be a plain name, so the programs never use it as one.
bool LeavesDirectory(std::string_view name);

// True when the file that `dos_path` names would be one of the board's own
// files (DEFAULTS.ZNT, MACROS.ZNT, MENUS.ZNT, MENUS.DAT, MENUS.BAK,
// CONFIG.BBS): its name is one of theirs ignoring letter case, as the file
// lookups ignore it, and it lies in the board directory `board_directory`
// (the current directory when the path has no directory part). A menu file
// with such a path would overwrite the sources or the board's configuration.
bool IsBoardFile(std::string_view dos_path, std::string_view board_directory);

// The DOS error number for a host error met on `host_path`: a missing file in
// a missing directory is "path not found".
int DosErrorForPath(FileSession& files, int host_error, const std::string& host_path);

}  // namespace zent

#endif  // ZENT_COMMON_DOS_NAMES_H_
