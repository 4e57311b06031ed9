// The checks and failure reports that the file operations share: an entry
// that may not be replaced or deleted is error 5, any other failure is the
// DOS error for its host error (dos_names.h), each with its line on standard
// error naming the path.
#ifndef ZENT_COMMON_FILE_CHECKS_H_
#define ZENT_COMMON_FILE_CHECKS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/failure.h"
#include "common/file_session.h"
#include "platform/disk.h"

namespace zent {

// The size of the buffers through which files are read, written and copied.
inline constexpr std::size_t kFileBufferSize = 1 << 16;

// Ends the run for `host_error` met doing `operation` on `path` ("" is the
// current directory, named "."); a keyboard break that cut the operation
// short ends it as a break instead.
[[noreturn]] void FailFileOperation(FileSession& files, int host_error, const std::string& path,
                                    FileOperation operation);

// Ends the run with error 5 for the entry `info` at `path`, which may not
// be replaced or deleted.
[[noreturn]] void RefuseEntry(FileSession& files, const EntryInfo& info, const std::string& path,
                              FileOperation operation);

// True when the entry `info` is a regular file that may be written.
bool IsReplaceable(const EntryInfo& info);

// An existing entry that a new file would replace must be a writable file
// (RefuseEntry otherwise). Returns what is known of it, or nothing when there
// is no such entry.
std::optional<EntryInfo> CheckReplaceable(FileSession& files, const std::string& path);

// True when `error`, met creating a new entry beside an existing writable
// file, means that the directory refuses new entries while the file itself
// may still be written.
bool MayWriteInPlace(int error, const std::optional<EntryInfo>& replaced);

// What an OutputFile of `dos_path` would fail with when it is made (an entry
// that may not be replaced, a directory that is missing or refuses the new
// file), found without changing anything; nothing when the disk shows no
// reason.
std::optional<FailureContext> WhyNotWritable(FileSession& files, std::string_view dos_path);

}  // namespace zent

#endif  // ZENT_COMMON_FILE_CHECKS_H_
