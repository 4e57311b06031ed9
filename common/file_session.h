// What a run of a program works on and what the file layer remembers during
// it: the console that shows the run and the disk that holds its files, the
// directory listings read for lookups that ignore letter case, the
// directories in which files were renamed (synced as the run ends) and those
// already swept of stale temporary files. One is made for each run and handed
// to every file operation and every report that needs it; a new run, or a
// test that changes the disk behind the programs' back, makes a fresh one.
#ifndef ZENT_COMMON_FILE_SESSION_H_
#define ZENT_COMMON_FILE_SESSION_H_

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/command_line.h"
#include "platform/console.h"
#include "platform/disk.h"

namespace zent {

// A directory as it was listed once in the run: the upper-cased name of each
// entry and the entry that it stands for (the first in sorted order when
// several differ only in case).
struct DirectoryListing {
  std::unordered_map<std::string, std::string> by_upper_name;
};

struct FileSession {
  FileSession(Console& run_console, Disk& run_disk) : console(run_console), disk(run_disk) {}

  Console& console;
  Disk& disk;
  // The drive maps of the run's command line (--drive, ZENT_DRIVES), by
  // which a MenuPath with a drive letter is found (drive_map.h).
  std::vector<DriveMapping> drives;
  std::map<std::string, DirectoryListing> listings;  // by host directory
  std::set<std::string> renamed_directories;
  std::set<std::string> swept_directories;
  // The text files read (a compile's sources) by host path, each as it was
  // when first opened, told at the end of the run when it changed meanwhile.
  std::map<std::string, FileVersion> text_files_read;
  // Where files replaced whole had to be written in place (said once each).
  std::set<std::string> in_place_directories;
  // The warnings said once a run (KeepAttributes, replacement.h).
  std::set<std::string> said_once;
};

}  // namespace zent

#endif  // ZENT_COMMON_FILE_SESSION_H_
