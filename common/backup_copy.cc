/*
 * Decides whether a file about to be replaced has to survive as a backup, and carries out the
 * replacement. EarlierBytes gathers the answer while the new file is still being written; where it
 * has none, KeepEarlierCopy compares the two complete files. ReplaceKeepingEarlier makes the copy
 * first, then exchanges the files and examines what came out. The versions taken by Stat tie these
 * steps together, since a result counts only for the version it was obtained from. TryCopy stands
 * apart: it returns host errors to its caller, where the replacing functions end the run.
 */
#include "common/backup_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/dos_names.h"
#include "common/drive_map.h"
#include "common/file_checks.h"
#include "common/file_reading.h"
#include "common/host_paths.h"
#include "common/output_file.h"
#include "common/replacement.h"
#include "common/temporary_files.h"
#include "platform/host_error.h"

namespace zent {

std::unique_ptr<EarlierBytes> EarlierBytes::Open(FileSession& files, const std::string& path) {
  // One descriptor is for the handle opened here, two stay free for others. With fewer to spare
  // the answer is nullptr, and the comparison is left to SameBytes in KeepEarlierCopy.
  constexpr int kSpareDescriptors = 2;
  EntryInfo before;
  EntryInfo after;
  std::unique_ptr<ReadHandle> handle;
  if (files.disk.Stat(path, &before) != 0 || before.is_directory || before.is_special ||
      !files.disk.CanOpenMore(1 + kSpareDescriptors) || files.disk.OpenRead(path, &handle) != 0) {
    return nullptr;
  }
  // The file opened is the one looked up when nothing changed in between.
  if (files.disk.Stat(path, &after) != 0 || !(after.version == before.version)) {
    handle->Close();
    return nullptr;
  }
  // The constructor is private, out of reach of std::make_unique, hence the plain new.
  return std::unique_ptr<EarlierBytes>(new EarlierBytes(std::move(handle), before.version));
}

EarlierBytes::EarlierBytes(std::unique_ptr<ReadHandle> handle, const FileVersion& version)
    : handle_(std::move(handle)),
      version_(version),
      chunk_(std::make_unique_for_overwrite<char[]>(kFileBufferSize)) {}

// The handle is still here only when the comparison was abandoned midway; Stop and Differs close
// it and reset it themselves.
EarlierBytes::~EarlierBytes() {
  if (handle_) handle_->Close();
}

// Both files advance together from call to call, so the new bytes must arrive in order and without
// gaps. Once the state has left kSameSoFar, further calls read nothing.
void EarlierBytes::Compare(std::string_view bytes) {
  while (state_ == State::kSameSoFar && !bytes.empty()) {
    const std::size_t n = std::min(bytes.size(), kFileBufferSize);
    std::size_t got = 0;
    if (!ReadUpTo(n, &got)) return;
    // A short count means the earlier file ended first, which is a difference already. Testing it
    // before memcmp also keeps the uninitialised rest of the chunk out of the comparison.
    if (got != n || std::memcmp(chunk_.get(), bytes.data(), n) != 0) {
      Stop(State::kDiffers);
      return;
    }
    bytes.remove_prefix(n);
  }
}

std::optional<bool> EarlierBytes::Differs(const FileVersion& version) {
  if (state_ == State::kSameSoFar) {
    // The same only when the earlier file ends where the new one does.
    std::size_t got = 0;
    // Asks for one byte beyond what was matched. With "new" written over "new and more", Compare
    // matches three bytes and this read gets the space, so the files differ; at a true end it gets
    // 0.
    if (!ReadUpTo(1, &got)) return std::nullopt;
    const State end = got == 0 ? State::kSame : State::kDiffers;
    const int error = handle_->Close();
    handle_.reset();
    state_ = error == 0 ? end : State::kUnknown;
  }
  // The version matters for a found difference too: it was found in the file opened earlier and
  // says nothing about another one now at the path.
  if (state_ == State::kUnknown || !(version == version_)) return std::nullopt;
  return state_ == State::kDiffers;
}

bool EarlierBytes::ReadUpTo(std::size_t size, std::size_t* got) {
  *got = 0;
  // A read may deliver less than was asked for, so a short one is no sign of the end; only a read
  // of zero bytes is. Without the loop, Compare would take a short read for a difference.
  while (*got < size) {
    std::size_t part = 0;
    if (handle_->Read(chunk_.get() + *got, size - *got, &part) != 0) {
      Stop(State::kUnknown);
      return false;
    }
    if (part == 0) break;
    *got += part;
  }
  return true;
}

// The new state must not be kSameSoFar: Compare and Differs read through handle_ in that state
// without checking it, and it is null from here on.
void EarlierBytes::Stop(State state) {
  state_ = state;
  if (handle_) handle_->Close();
  handle_.reset();
}

std::string NumberedBackupName(std::string_view backup_dos_path, int number) {
  // Drops the last two characters and adds two digits: "MENUS.BAK" with 7 becomes "MENUS.B", then
  // "MENUS.B07". A number above 99 would give a character that is no digit.
  std::string name(backup_dos_path.substr(0, backup_dos_path.size() - 2));
  name += static_cast<char>('0' + number / 10);
  name += static_cast<char>('0' + number % 10);
  return name;
}

void SetAsideBackup(FileSession& files, std::string_view backup_dos_path,
                    const std::string& incoming, OwnFileTest own) {
  if (own == nullptr) return;
  const std::string backup = FindExistingEntry(files, backup_dos_path);
  EntryInfo info;
  // An entry that is no regular file is refused where it would be replaced.
  if (backup.empty() || files.disk.Stat(backup, &info) != 0 || !IsReplaceable(info)) return;
  std::string path = backup;
  std::string bytes;
  std::size_t size = 0;
  if (!ReadFileIfExists(files, path, bytes, &size)) return;
  bytes.resize(size);
  // When the backup already equals the incoming bytes, replacing it loses nothing, so no numbered
  // name is used up.
  if (own(bytes) || SameBytesAs(files, incoming, bytes)) return;
  // The lowest free number wins, so a gap left by a deleted backup is filled again and the numbers
  // need not follow age.
  for (int number = 1; number <= 99; ++number) {
    const std::string numbered = NumberedBackupName(backup_dos_path, number);
    if (EntryExists(files, numbered)) continue;
    const std::string kept = NameForCreate(files, numbered);
    if (const int error = files.disk.Rename(backup, kept); error != 0) {
      FailFileOperation(files, error, backup, FileOperation::kReplace);
    }
    files.renamed_directories.insert(DirectoryOf(kept));
    files.console.WriteErrorLine(DiagnosticLine(
        files.console,
        FailureContext{ShownPath(backup), "kept as " + ShownPath(kept), 0,
                       "it holds a source not written by " + files.console.program_name()}));
    return;
  }
  RuntimeFailure(files.console, kAccessDenied,
                 FailureContext{ShownPath(backup), "cannot replace", 0,
                                "it holds a source not written by " + files.console.program_name() +
                                    ", and " + ShownPath(NumberedBackupName(backup, 1)) + " to " +
                                    ShownPath(NumberedBackupName(backup, 99)) + " are all taken"},
                 PlaceOf(FileOperation::kReplace, backup));
}

std::string KeepEarlierCopy(FileSession& files, const std::string& path,
                            const std::string& temporary_path, std::string_view backup_dos_path,
                            std::unique_ptr<EarlierBytes> compared, OwnFileTest own) {
  EntryInfo info;
  if (files.disk.Stat(path, &info) != 0) return "";
  std::optional<bool> differs;
  if (compared) differs = compared->Differs(info.version);
  // Gives back the descriptor and the buffer before the files below are opened.
  compared.reset();
  if (!differs) differs = !SameBytes(files, path, temporary_path);
  if (!*differs) return "";
  // Has to come before the OutputFile, which replaces whatever stands under the backup's name.
  SetAsideBackup(files, backup_dos_path, path, own);
  InputFile earlier(files, path);
  OutputFile copy(files, backup_dos_path, OutputFile::Mode::kReplaceWhole);
  auto chunk = std::make_unique_for_overwrite<char[]>(kFileBufferSize);
  while (std::size_t got = earlier.Take(chunk.get(), kFileBufferSize)) {
    copy.Write(std::string_view(chunk.get(), got));
  }
  earlier.Close();
  copy.Close();
  return copy.path();
}

KeptEarlier ReplaceKeepingEarlier(FileSession& files, const std::string& path,
                                  std::string* temporary_path, std::string_view backup_dos_path,
                                  std::unique_ptr<EarlierBytes> compared,
                                  const std::optional<FileVersion>& compared_version,
                                  OwnFileTest own) {
  KeptEarlier kept;
  EntryInfo copied;
  if (files.disk.Stat(path, &copied) != 0) {
    // Nothing to keep (the file went away meanwhile): the new file is put
    // in its place.
    PutInPlace(files, *temporary_path, path);
    temporary_path->clear();
    return kept;
  }
  // Without a compared version there was no file when the run began, so one found now appeared
  // meanwhile and counts as changed.
  kept.changed = !compared_version || !SameFileAndContent(copied.version, *compared_version);
  kept.path =
      KeepEarlierCopy(files, path, *temporary_path, backup_dos_path, std::move(compared), own);
  const int error = files.disk.Exchange(*temporary_path, path);
  // These errors mean that exchanging is not supported here, and a plain replacement follows; any
  // other error ends the run.
  if (error == ENOSYS || error == EINVAL || error == EOPNOTSUPP || error == ENOTSUP) {
    EntryInfo again;
    if (files.disk.Stat(path, &again) == 0 && !SameFileAndContent(again.version, copied.version)) {
      kept.changed = true;
      // The first call consumed `compared`, and it concerned an older file anyway; nullptr makes
      // this call compare the complete files.
      kept.path = KeepEarlierCopy(files, path, *temporary_path, backup_dos_path, nullptr, own);
    }
    PutInPlace(files, *temporary_path, path);
    temporary_path->clear();
    return kept;
  }
  if (error != 0) FailFileOperation(files, error, path, FileOperation::kReplace);
  files.renamed_directories.insert(DirectoryOf(path));
  // The temporary name now holds the file that was at `path`. When that is
  // the one copied, it is the temporary file still, which the caller removes
  // again if this removal fails.
  const std::string outgoing = *temporary_path;
  EntryInfo out;
  // The same version as the one copied means that these bytes are in the backup already, or equal
  // the new file, so the outgoing file can go.
  if (files.disk.Stat(outgoing, &out) == 0 && SameFileAndContent(out.version, copied.version)) {
    // The new file is whole and in place: a leftover earlier file under the
    // temporary name is told, and the next run's sweep removes it.
    if (const int removed = files.disk.Remove(outgoing); removed == 0) {
      temporary_path->clear();
    } else {
      files.console.WriteErrorLine(DiagnosticLine(
          files.console,
          FailureContext{ShownPath(outgoing), "cannot delete the earlier file", removed, ""}));
    }
    return kept;
  }
  // Cleared before the steps below, which can end the run: the caller removes the file named here,
  // and that file now holds the newly saved bytes.
  temporary_path->clear();
  // Saved by someone after the copy was made: that file is the one to keep.
  kept.changed = true;
  // The backup may be the copy made moments ago. If `own` rejects it and it differs from the saved
  // file, it moves to a numbered name such as MENUS.B01, and the saved file becomes MENUS.BAK, so
  // both survive.
  SetAsideBackup(files, backup_dos_path, outgoing, own);
  // Empty when the file first looked at equalled the new one and no copy was made, so the backup's
  // name is worked out here.
  if (kept.path.empty()) kept.path = NameForCreate(files, backup_dos_path);
  CheckReplaceable(files, kept.path);
  if (const int moved = files.disk.Rename(outgoing, kept.path); moved != 0) {
    FailFileOperation(files, moved, kept.path, FileOperation::kReplace);
  }
  files.renamed_directories.insert(DirectoryOf(kept.path));
  return kept;
}

namespace {

// Copies all of `in` to `out` and makes it durable; the host error of the
// first step that fails, 0 when all succeed.
int CopyAll(ReadHandle& in, WriteHandle& out) {
  auto chunk = std::make_unique_for_overwrite<char[]>(kFileBufferSize);
  for (std::size_t got = 0;;) {
    if (const int error = in.Read(chunk.get(), kFileBufferSize, &got); error != 0) return error;
    if (got == 0) break;
    if (const int error = out.Write(chunk.get(), got); error != 0) return error;
  }
  return out.Sync();
}

// The copy written into the existing file `to` itself, for a directory that
// refuses new entries.
int CopyInPlace(FileSession& files, const std::string& from, const std::string& to) {
  EntryInfo info;
  if (const int error = files.disk.Stat(to, &info); error != 0) return error;
  if (!IsReplaceable(info)) return EACCES;
  std::unique_ptr<ReadHandle> in;
  // The source is opened before the target is truncated, so an unreadable source leaves the
  // target's contents alone.
  if (const int error = files.disk.OpenRead(from, &in); error != 0) return error;
  std::unique_ptr<WriteHandle> out;
  int error = files.disk.OpenInPlace(to, &out);
  // Without this, a shorter copy would leave the tail of the old contents behind it.
  if (error == 0) error = out->Truncate();
  if (error == 0) error = CopyAll(*in, *out);
  if (out) {
    // A failed close counts as a failed copy, but does not hide an earlier error. `out` is null
    // when the open itself failed.
    const int closed = out->Close();
    if (error == 0) error = closed;
  }
  in->Close();
  return error;
}

}  // namespace

int TryCopy(FileSession& files, const std::string& from, const std::string& to) {
  EntryInfo info;
  if (files.disk.Stat(to, &info) == 0 && !IsReplaceable(info)) return EACCES;
  std::unique_ptr<ReadHandle> in;
  if (const int error = files.disk.OpenRead(from, &in); error != 0) return error;
  std::string temporary;
  std::unique_ptr<WriteHandle> out;
  if (const int error = CreateTemporaryFile(files, to, &temporary, &out); error != 0) {
    in->Close();
    // Only a refusal of permission leads to writing in place. Any other error, a full disk for
    // one, is returned with the existing `to` untouched.
    return (error == EACCES || error == EPERM) && files.disk.Stat(to, &info) == 0
               ? CopyInPlace(files, from, to)
               : error;
  }
  // A backup that is there already keeps its owner, group and permissions
  // (a link's target gives none).
  if (files.disk.Stat(to, &info) == 0 && !info.is_link) KeepAttributes(files, *out, to, info);
  int error = CopyAll(*in, *out);
  const int closed = out->Close();
  if (error == 0) error = closed;
  in->Close();
  // Until this rename `to` keeps its old contents; the bytes are synced and the handle closed by
  // then, so the name never passes to a partial copy.
  if (error == 0) error = files.disk.Rename(temporary, to);
  if (error != 0) {
    files.disk.Remove(temporary);
    return error;
  }
  files.renamed_directories.insert(DirectoryOf(to));
  return 0;
}

bool SameBytesAs(FileSession& files, const std::string& path, std::string_view bytes) {
  InputFile file(files, path);
  // The extra byte exposes a longer file without reading all of it: for "abc" the buffer holds 4,
  // and a file "abcd" yields 4, not 3. It also lets empty `bytes` be told from a file that has
  // contents.
  std::string held(bytes.size() + 1, '\0');
  const std::size_t got = file.Take(held.data(), held.size());
  file.Close();
  return got == bytes.size() && std::string_view(held.data(), got) == bytes;
}

}  // namespace zent
