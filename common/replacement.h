// Replacing a file whole: the new content is written into a temporary file
// beside it (temporary_files.h) and put in its place by one rename only when
// complete, so that a run that ends early leaves the earlier file exactly as
// it was. The directories renamed into are synced as the run ends.
//
// When the directory refuses the new entry for lack of permission but the
// existing file is writable, the file is written in place instead.
#ifndef ZENT_COMMON_REPLACEMENT_H_
#define ZENT_COMMON_REPLACEMENT_H_

#include <memory>
#include <optional>
#include <string>

#include "common/failure.h"
#include "common/file_session.h"
#include "platform/disk.h"

namespace zent {

// Where the new content of a file goes.
struct ReplacementTarget {
  std::unique_ptr<WriteHandle> handle;
  std::string temporary_path;  // empty when the file itself is written
  bool in_place = false;
};

// Opens the temporary file for the new content of the host path `path`,
// with the permission bits of the file `replaced` that it is to replace (a
// symbolic link gives none: the new file has those of any new file there), or
// the file itself in place where the directory refuses the temporary file.
// Any other failure ends the run.
ReplacementTarget OpenReplacement(FileSession& files, const std::string& path,
                                  const std::optional<EntryInfo>& replaced);

// Gives the new file `handle` (for the host path `path`) the owner, group and
// permission bits of `replaced`, as far as the process may (the owner first:
// a change of owner may clear permission bits). A change that fails leaves
// the file whole: it is a warning on standard error, said once a run for the
// owner and once for the permissions, and the run goes on.
void KeepAttributes(FileSession& files, WriteHandle& handle, const std::string& path,
                    const EntryInfo& replaced);

// Puts the complete (synced and closed) temporary file in place of `path`
// in one step. The caller checks the entry at `path` again first
// (CheckReplaceable), as it may have turned read-only meanwhile.
void PutInPlace(FileSession& files, const std::string& temporary_path, const std::string& path);

// Syncs, once each, the directories in which the run renamed files, so that
// the renames outlast a power loss; called as the run ends. A failure is a
// run-time failure when `check` is set and ignored otherwise (a run that is
// ending for another reason).
void SyncRenamedDirectories(FileSession& files, bool check);

}  // namespace zent

#endif  // ZENT_COMMON_REPLACEMENT_H_
