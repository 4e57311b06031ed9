// The temporary files beside the files that the programs replace. A
// temporary file is named ".NAME.<pid>.<n>.tmp", or ".<pid>.<n>.tmp" when
// that is longer than the directory allows a name to be: the process id
// tells whose it is. Before the first temporary file of a run is created in
// a directory, the temporary files there of processes that no longer run (a
// run killed, a power loss) are removed.
#ifndef ZENT_COMMON_TEMPORARY_FILES_H_
#define ZENT_COMMON_TEMPORARY_FILES_H_

#include <memory>
#include <string>
#include <string_view>

#include "common/file_session.h"
#include "platform/disk.h"

namespace zent {

// Creates a new temporary file beside the host path `path` and opens it for
// writing; returns the host error (0 on success), with `*temporary_path`
// empty on failure.
int CreateTemporaryFile(FileSession& files, const std::string& path, std::string* temporary_path,
                        std::unique_ptr<WriteHandle>* handle);

// Removes from `directory` the temporary files of processes that no longer
// run, once per directory and run; a file that cannot be removed stays, as
// does any other name.
void SweepStaleTemporaryFiles(FileSession& files, const std::string& directory);

// The process id in a temporary file name of the programs, 0 for any other
// name.
long TemporaryFileOwner(std::string_view name);

}  // namespace zent

#endif  // ZENT_COMMON_TEMPORARY_FILES_H_
