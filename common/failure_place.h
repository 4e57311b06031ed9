// The place that a Runtime error line shows, "Runtime error 002 at
// 0002:0001.": SSSS is the code of the kind of file that the failing
// operation was on, OOOO the code of the operation, both from the tables
// below and in hexadecimal. The place follows from what failed, not from
// where in the programs it failed, so that the same failure shows the same
// place in every version; the line on standard error names the file itself.
#ifndef ZENT_COMMON_FAILURE_PLACE_H_
#define ZENT_COMMON_FAILURE_PLACE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace zent {

enum class FileKind : std::uint16_t {
  kOther = 0x0000,           // no file (storage), or one of another name
  kConfig = 0x0001,          // CONFIG.BBS
  kDefaults = 0x0002,        // DEFAULTS.ZNT
  kMacros = 0x0003,          // MACROS.ZNT
  kMenus = 0x0004,           // MENUS.ZNT
  kMenuData = 0x0005,        // MENUS.DAT
  kMenuFile = 0x0006,        // a menu file NAME.MNU
  kBackup = 0x0007,          // MENUS.BAK, the earlier MENUS.ZNT
  kTemporary = 0x0008,       // a new file's temporary name (temporary_files.h)
  kDirectory = 0x0009,       // the board directory or the menu directory
  kStandardOutput = 0x000A,  // what unzent writes on standard output
};

enum class FileOperation : std::uint16_t {
  kNone = 0x0000,           // a failure told by its DOS error alone
  kOpen = 0x0001,           // open for reading
  kCreate = 0x0002,         // create, or open for writing in place
  kRead = 0x0003,           // read, the end-of-file test (a read ahead) included
  kWrite = 0x0004,          // write, and the sync and close of a file written
  kClose = 0x0005,          // close of a file read
  kDelete = 0x0006,         // delete
  kReplace = 0x0007,        // put a new file in place of an earlier one
  kSyncDirectory = 0x0008,  // make the renames in a directory durable
  kFindDirectory = 0x0009,  // find the menu directory that MenuPath names
  kAllocate = 0x000A,       // a request for storage
};

struct FailurePlace {
  FileKind file = FileKind::kOther;
  FileOperation operation = FileOperation::kNone;
};

// The place of `operation` on the entry at the host or DOS path `path`: the
// kind of file by its name, letter case aside, and kDirectory for the
// operations on a directory.
FailurePlace PlaceOf(FileOperation operation, std::string_view path);

// What the line on standard error says an operation on a file could not do,
// "cannot open for reading"; empty for the operations on no file.
std::string_view OperationWords(FileOperation operation);

// "SSSS:OOOO".
std::string PlaceText(FailurePlace place);

}  // namespace zent

#endif  // ZENT_COMMON_FAILURE_PLACE_H_
