// The copy of a replaced file kept as its backup (MENUS.BAK of MENUS.ZNT):
// made only when the earlier file's bytes differ from the new ones, and put
// in place as any replaced file is, so that a backup is whole or not there.
#ifndef ZENT_COMMON_BACKUP_COPY_H_
#define ZENT_COMMON_BACKUP_COPY_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/failure.h"
#include "common/file_session.h"
#include "platform/disk.h"

namespace zent {

// The bytes of the earlier file, read alongside the new ones as they are
// written, so that Close can tell whether they differ without reading the
// new file again, and stops reading at the first difference. It answers only
// where that is certain: for the file that was compared (the same version at
// Close as when it was opened) and when every read of it succeeded; anything
// else leaves the question to SameBytes at Close, as if there were no
// comparison at all. Nothing here fails or polls the keyboard break.
class EarlierBytes {
 public:
  // The comparison for the file at `path`, or nothing where there is no
  // regular file to compare with or it cannot be opened. Its descriptor is
  // held through the run only where that leaves room for the files the run
  // opens meanwhile (a menu file, a directory listing).
  static std::unique_ptr<EarlierBytes> Open(FileSession& files, const std::string& path);
  ~EarlierBytes();
  EarlierBytes(const EarlierBytes&) = delete;
  EarlierBytes& operator=(const EarlierBytes&) = delete;

  // The next bytes of the new file.
  void Compare(std::string_view bytes);

  // After the last bytes: whether the file now at the path, at `version`,
  // differs from the new one; nothing when that is not known.
  std::optional<bool> Differs(const FileVersion& version);

 private:
  enum class State { kSameSoFar, kSame, kDiffers, kUnknown };

  EarlierBytes(std::unique_ptr<ReadHandle> handle, const FileVersion& version);
  // Reads up to `size` bytes (fewer only at the end of the file) into the
  // chunk; false, with the comparison given up, when a read fails.
  bool ReadUpTo(std::size_t size, std::size_t* got);
  void Stop(State state);

  std::unique_ptr<ReadHandle> handle_;
  FileVersion version_;
  std::unique_ptr<char[]> chunk_;
  State state_ = State::kSameSoFar;
};

// Tells a backup that the program wrote itself, which may be replaced, by
// its bytes; a backup it does not take as the program's may hold the last
// copy of a file written by hand. nullptr: every backup may be replaced.
using OwnFileTest = bool (*)(std::string_view bytes);

// The numbered name of a backup ("MENUS.BAK", 1: "MENUS.B01"), for `number`
// from 1 to 99; the backup's name ends in ".BAK".
std::string NumberedBackupName(std::string_view backup_dos_path, int number);

// Before the backup `backup_dos_path` is replaced by the bytes of the file
// `incoming` (a host path): when `own` does not take it as the program's and
// its bytes differ from those of `incoming`, it is renamed to the first
// numbered name (NumberedBackupName) that names no entry, and standard error
// says so. When all 99 are taken the run ends with error 5, the backup left
// as it is; a failed rename ends it as any failed replacement does.
void SetAsideBackup(FileSession& files, std::string_view backup_dos_path,
                    const std::string& incoming, OwnFileTest own);

// At the replacement of `path` by the complete temporary file
// `temporary_path`: when the file now at `path` differs from the new one,
// copies it to `backup_dos_path` (replaced whole). `compared` is the
// comparison made alongside the writes, when there was one. A backup there
// already is set aside first as SetAsideBackup does with `own`. Returns the
// host path of the copy, or "" when none was made.
std::string KeepEarlierCopy(FileSession& files, const std::string& path,
                            const std::string& temporary_path, std::string_view backup_dos_path,
                            std::unique_ptr<EarlierBytes> compared, OwnFileTest own = nullptr);

// What ReplaceKeepingEarlier kept.
struct KeptEarlier {
  std::string path;      // host path of the backup, "" when none was made
  bool changed = false;  // the file kept is not the one whose comparison began
};

// Puts the complete temporary file `*temporary_path` in place of `path`,
// keeping whatever `path` holds at that instant as `backup_dos_path` when it
// differs from the new file: the earlier file is copied first (as
// KeepEarlierCopy does), then the two are exchanged in one step
// (Disk::Exchange) and the file that came out replaces the copy when it is
// not the one copied (someone saved it meanwhile). `compared_version` is the
// earlier file as it was when the run began to compare it (nothing: there
// was none). Where the file system cannot exchange, the file is looked at
// again just before the rename and copied again when it changed; a save in
// between those two steps is then lost. `*temporary_path` is cleared once
// the new file is in place and nothing is left under that name to remove.
// Every backup replaced is set aside first as SetAsideBackup does with `own`.
KeptEarlier ReplaceKeepingEarlier(FileSession& files, const std::string& path,
                                  std::string* temporary_path, std::string_view backup_dos_path,
                                  std::unique_ptr<EarlierBytes> compared,
                                  const std::optional<FileVersion>& compared_version,
                                  OwnFileTest own = nullptr);

// Copies `from` to `to` through a temporary file beside `to`, and made
// durable; where the directory refuses the temporary file but `to` is a
// writable file already, into `to` itself. Returns the host error of the
// step that failed (an entry `to` that may not be replaced is EACCES), 0 when
// the copy is complete. A failed copy through a temporary file leaves
// nothing behind; one in place leaves `to` incomplete.
int TryCopy(FileSession& files, const std::string& from, const std::string& to);

// True when the file at `path` holds exactly `bytes`.
bool SameBytesAs(FileSession& files, const std::string& path, std::string_view bytes);

}  // namespace zent

#endif  // ZENT_COMMON_BACKUP_COPY_H_
