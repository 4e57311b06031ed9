#include "common/backup_copy.h"

#include <cerrno>

#include "common/dos_names.h"
#include "common/file_reading.h"
#include "common/host_paths.h"
#include "common/output_file.h"
#include "common/replacement.h"
#include "common/temporary_files.h"

namespace zent {

std::string KeepEarlierCopy(FileSession& files, const std::string& path,
                            const std::string& temporary_path, std::string_view backup_dos_path,
                            std::unique_ptr<EarlierBytes> compared, Where where) {
  EntryInfo info;
  if (TheDisk().Stat(path, &info) != 0) return "";
  std::optional<bool> differs;
  if (compared) differs = compared->Differs(info.version);
  compared.reset();
  if (!differs) differs = !SameBytes(files, path, temporary_path, where);
  if (!*differs) return "";
  InputFile earlier(files, path, where);
  OutputFile copy(files, backup_dos_path, OutputFile::Mode::kReplaceWhole, where);
  auto chunk = std::make_unique_for_overwrite<char[]>(kFileBufferSize);
  while (std::size_t got = earlier.Take(chunk.get(), kFileBufferSize, where)) {
    copy.Write(std::string_view(chunk.get(), got), where);
  }
  earlier.Close(where);
  copy.Close(where);
  return copy.path();
}

KeptEarlier ReplaceKeepingEarlier(FileSession& files, const std::string& path,
                                  std::string* temporary_path, std::string_view backup_dos_path,
                                  std::unique_ptr<EarlierBytes> compared,
                                  const std::optional<FileVersion>& compared_version, Where where) {
  KeptEarlier kept;
  EntryInfo copied;
  if (TheDisk().Stat(path, &copied) != 0) {
    // Nothing to keep (the file went away meanwhile): the new file is put
    // in its place.
    PutInPlace(files, *temporary_path, path, where);
    temporary_path->clear();
    return kept;
  }
  kept.changed = !compared_version || !SameFileAndContent(copied.version, *compared_version);
  kept.path =
      KeepEarlierCopy(files, path, *temporary_path, backup_dos_path, std::move(compared), where);
  const int error = TheDisk().Exchange(*temporary_path, path);
  if (error == ENOSYS || error == EINVAL || error == EOPNOTSUPP || error == ENOTSUP) {
    EntryInfo again;
    if (TheDisk().Stat(path, &again) == 0 && !SameFileAndContent(again.version, copied.version)) {
      kept.changed = true;
      kept.path = KeepEarlierCopy(files, path, *temporary_path, backup_dos_path, nullptr, where);
    }
    PutInPlace(files, *temporary_path, path, where);
    temporary_path->clear();
    return kept;
  }
  if (error != 0) FailFileOperation(error, path, "cannot replace", where);
  files.renamed_directories.insert(DirectoryOf(path));
  // The temporary name now holds the file that was at `path`. When that is
  // the one copied, it is the temporary file still, which the caller removes
  // again if this removal fails.
  const std::string outgoing = *temporary_path;
  EntryInfo out;
  if (TheDisk().Stat(outgoing, &out) == 0 && SameFileAndContent(out.version, copied.version)) {
    if (TheDisk().Remove(outgoing) == 0) temporary_path->clear();
    return kept;
  }
  temporary_path->clear();
  // Saved by someone after the copy was made: that file is the one to keep.
  kept.changed = true;
  if (kept.path.empty()) kept.path = NameForCreate(files, backup_dos_path);
  CheckReplaceable(kept.path, where);
  if (const int moved = TheDisk().Rename(outgoing, kept.path); moved != 0) {
    FailFileOperation(moved, kept.path, "cannot replace", where);
  }
  files.renamed_directories.insert(DirectoryOf(kept.path));
  return kept;
}

bool TryCopy(FileSession& files, const std::string& from, const std::string& to) {
  EntryInfo info;
  if (TheDisk().Stat(to, &info) == 0 && !IsReplaceable(info)) return false;
  std::unique_ptr<ReadHandle> in;
  if (TheDisk().OpenRead(from, &in) != 0) return false;
  std::string temporary;
  std::unique_ptr<WriteHandle> out;
  if (CreateTemporaryFile(to, &temporary, &out) != 0) return false;
  // A backup that is there already keeps its owner, group and permissions.
  if (TheDisk().Stat(to, &info) == 0) {
    out->SetOwner(info.owner, info.group);
    out->SetMode(info.mode);
  }
  auto chunk = std::make_unique_for_overwrite<char[]>(kFileBufferSize);
  bool copied = true;
  for (std::size_t got = 0; copied;) {
    copied = in->Read(chunk.get(), kFileBufferSize, &got) == 0;
    if (!copied || got == 0) break;
    copied = out->Write(chunk.get(), got) == 0;
  }
  copied = copied && out->Sync() == 0;
  copied = out->Close() == 0 && copied;
  in->Close();
  copied = copied && TheDisk().Rename(temporary, to) == 0;
  if (!copied) {
    TheDisk().Remove(temporary);
    return false;
  }
  files.renamed_directories.insert(DirectoryOf(to));
  return true;
}

bool SameBytesAs(FileSession& files, const std::string& path, std::string_view bytes, Where where) {
  InputFile file(files, path, where);
  std::string held(bytes.size() + 1, '\0');
  const std::size_t got = file.Take(held.data(), held.size(), where);
  file.Close(where);
  return got == bytes.size() && std::string_view(held.data(), got) == bytes;
}

}  // namespace zent
