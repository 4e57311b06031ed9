// Where MenuPath lies on this host. On DOS, MenuPath of CONFIG.BBS is the
// prefix of every menu file's name, and a real board names its menu
// directory with a drive letter (C:\QBBS\MENUS\); a board copied from DOS
// keeps that CONFIG.BBS, so a DOS absolute MenuPath is turned into a host
// directory by the rules of LocateMenuPath.
#ifndef ZENT_COMMON_DRIVE_MAP_H_
#define ZENT_COMMON_DRIVE_MAP_H_

#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "common/failure.h"
#include "common/file_session.h"

namespace zent {

struct MenuDirectory {
  enum class Outcome { kFound, kDriveNotFound, kHoldsNul };
  Outcome outcome = Outcome::kFound;
  // The prefix of the menu files' names (DOS separators allowed, as
  // MenuPath has them), when found.
  std::string prefix;
  // The DOS drive of an absolute MenuPath ('C' for a backslash first).
  char drive = 0;
};

// The menu directory for `menu_path`, with the drive maps `drives` and the
// board directory `board_directory` (an absolute host path). A DOS absolute
// MenuPath (a drive letter, or a backslash first, which means drive C):
//
//  1. The drive's explicit map (--drive X=DIR or ZENT_DRIVES): the rest of
//     the path below DIR.
//  2. On a host with drive letters (Windows), a drive that exists there: the
//     path as it stands.
//  3. Otherwise the board directory, which was a DOS directory too: when the
//     leading directories of the path equal trailing directories of the
//     board directory, ignoring case, the rest lies below the board
//     directory (C:\QBBS\MENUS\ run in /srv/bbs/qbbs is /srv/bbs/qbbs/MENUS);
//     the longest such run that names an existing directory counts, then
//     the path without its drive below the board directory (C:\MENUS\ of a
//     board kept at the root of C:).
//  4. Otherwise the menu directory cannot be found (kDriveNotFound).
//
// A relative MenuPath (MENUS\, MENUS, empty) and one that starts with '/'
// are used as they are. A MenuPath holding a NUL byte, which DOS would have
// cut there, names nothing (kHoldsNul). Directories of the result are found
// in any letter case when the files are opened (dos_names.h). Looks at the
// disk only for rule 3.
MenuDirectory LocateMenuPath(FileSession& files, std::string_view menu_path,
                             const std::vector<DriveMapping>& drives,
                             const std::string& board_directory);

// The prefix of the menu files' names for the run: LocateMenuPath with the
// run's drive maps and board directory. When the menu directory cannot be
// found, run-time error 3, with its line on standard error.
std::string MenuPathPrefix(FileSession& files, std::string_view menu_path);

// How to map drive `drive` when the board's MenuPath names it: "map drive
// C: with --drive C=DIR or ZENT_DRIVES=C=DIR".
std::string DriveMapHint(char drive);

// When the directory that the menu file prefix `prefix` (MenuPathPrefix of
// `menu_path`) names does not exist, the words that say so for standard
// error: "menu directory MENUS/ (MenuPath of CONFIG.BBS) does not exist"; ""
// when it exists or the menu files lie in the board directory. For a drive
// that rule 2 took as the host's own they end in how to map it: the C: of a
// board run under an emulator (DOSBox) is a directory of the host.
std::string MissingMenuDirectory(FileSession& files, std::string_view menu_path,
                                 std::string_view prefix);

// The board directory of the run: the absolute host path of the working
// directory.
std::string BoardDirectory();

// `host_path` as a diagnostic names it: relative to the board directory when
// it lies below it, otherwise as it is; with the host's own separators
// (WithHostSeparators).
std::string ShownPath(const std::string& host_path);

}  // namespace zent

#endif  // ZENT_COMMON_DRIVE_MAP_H_
