/*
 * Carries the replacement of a file from its opening to the final sync. OpenReplacement yields the
 * handle that the new content is written through, with the earlier file's attributes already
 * applied, and PutInPlace renames the finished file. The FileSession joins the two ends:
 * PutInPlace notes the directory there, and SyncRenamedDirectories takes the notes out again.
 */
#include "common/replacement.h"

#include <set>

#include "common/drive_map.h"
#include "common/file_checks.h"
#include "common/host_paths.h"
#include "common/temporary_files.h"

namespace zent {

ReplacementTarget OpenReplacement(FileSession& files, const std::string& path,
                                  const std::optional<EntryInfo>& replaced) {
  ReplacementTarget target;
  SweepStaleTemporaryFiles(files, DirectoryOf(path));
  int error = CreateTemporaryFile(files, path, &target.temporary_path, &target.handle);
  // A failed OpenInPlace leaves `error` as it was, so the failure reported below is the one from
  // creating the temporary file.
  if (error != 0 && MayWriteInPlace(error, replaced) &&
      files.disk.OpenInPlace(path, &target.handle) == 0) {
    target.in_place = true;
    return target;
  }
  if (error != 0) FailFileOperation(files, error, path, FileOperation::kCreate);
  // The new file keeps the owner, group and permissions of the one it
  // replaces; one that replaces a link has those of any new file there.
  if (replaced && !replaced->is_link) KeepAttributes(files, *target.handle, path, *replaced);
  return target;
}

void KeepAttributes(FileSession& files, WriteHandle& handle, const std::string& path,
                    const EntryInfo& replaced) {
  const auto warn = [&](int error, const std::string& what) {
    // Success returns before the insert, so it does not use up the single warning kept for `what`.
    if (error == 0 || !files.said_once.insert(what).second) return;
    files.console.WriteErrorLine(DiagnosticLine(files.console, FailureContext{
        ShownPath(path), "cannot keep the " + what + " of the earlier file", error, ""}));
  };
  warn(handle.SetOwner(replaced.owner, replaced.group), "owner and group");
  warn(handle.SetMode(replaced.mode), "permissions");
}

void PutInPlace(FileSession& files, const std::string& temporary_path, const std::string& path) {
  const int error = files.disk.Rename(temporary_path, path);
  if (error != 0) FailFileOperation(files, error, path, FileOperation::kReplace);
  files.renamed_directories.insert(DirectoryOf(path));
}

void SyncRenamedDirectories(FileSession& files, bool check) {
  std::set<std::string> directories;
  // Emptied before the loop, so a later call finds nothing left to sync even when a failed sync
  // ends this one early.
  directories.swap(files.renamed_directories);
  for (const std::string& directory : directories) {
    int error = files.disk.SyncDirectory(directory);
    if (error != 0 && check)
      FailFileOperation(files, error, directory, FileOperation::kSyncDirectory);
  }
}

}  // namespace zent
