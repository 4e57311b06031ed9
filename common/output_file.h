// Files written by the programs, from the start. Text files written end
// every line with CR LF and get no Ctrl-Z.
#ifndef ZENT_COMMON_OUTPUT_FILE_H_
#define ZENT_COMMON_OUTPUT_FILE_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/failure.h"
#include "common/file_session.h"
#include "platform/disk.h"

namespace zent {

class EarlierBytes;

// A file written from the start. kTruncate creates the file anew at once:
// any existing entry is removed first (a symbolic link is never written
// through). kReplaceWhole writes into a temporary file beside it and puts it
// in place of the file only at Close, so that a run that ends early leaves an
// earlier file exactly as it was and no temporary file behind. Either way an
// existing entry that may not be replaced (read-only, a directory, a FIFO or
// other entry that is no regular file) fails at construction with error 5,
// and a missing directory with error 3.
//
// When the directory refuses the new entry for lack of permission but the
// existing file is writable, the file is written in place: its content is
// kept until the first write, which empties it. A file of less than 64 KB is
// then written by one write at Close; a larger one is streamed, so a run
// that ends while it is written leaves it incomplete.
// Temporary files: temporary_files.h.
class OutputFile {
 public:
  enum class Mode { kTruncate, kReplaceWhole };

  OutputFile(FileSession& files, std::string_view dos_path, Mode mode);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::string_view bytes);
  // `line` followed by CR LF.
  void WriteLine(std::string_view line);
  void Close();
  // Writes out what is buffered and starts the write-back of the file to the
  // device, for a Close that comes later (write_back.h).
  void StartWriteBack();
  // Begins the durability wait of Close in the background where the host
  // can (disk.h), once StartWriteBack has written everything out.
  void StartSync();
  // Host path of the file as it is named once complete.
  const std::string& path() const { return path_; }
  // True when the file itself is written instead of a temporary file beside
  // it (writing in place, above).
  bool writes_in_place() const { return in_place_; }
  // At Close, an earlier file whose bytes differ from the new ones is first
  // copied to `backup_dos_path` (replaced whole). Called before the first
  // Write. A file written in place is copied before its first write, where
  // the directory lets the copy be made, and whenever its new content is
  // too large to be compared first. A file replaced whole has the earlier
  // file read alongside its writes, so that Close need not read the new one
  // again; what Close decides is the same. A backup there already that
  // `own` does not take as the program's is set aside under a numbered name
  // first (SetAsideBackup), and a file written in place that `own` does not
  // take as the program's is not written when no copy of it can be kept.
  void KeepEarlierAs(std::string_view backup_dos_path, bool (*own)(std::string_view) = nullptr);
  // After Close: the host path of the copy of the earlier file that was
  // made ("" when none was), and whether that file was found to differ from
  // the new one (false when it was copied without a comparison, as a large
  // file written in place is).
  const std::string& kept_earlier_as() const { return kept_as_; }
  bool kept_earlier_differed() const { return kept_differed_; }

 private:
  void Flush();
  // `bytes` to the handle and to the comparison with the earlier file; the
  // error of the write (0: none).
  int WriteOut(std::string_view bytes);
  void CreateAnew(const std::optional<EntryInfo>& replaced);
  // Before the first write to a file written in place: the backup, then
  // emptying it. `whole`: the buffer holds all of the new content.
  void StartInPlace(bool whole = false);
  // Whether the earlier file in place is one that own_ takes as the
  // program's (true when there is none).
  bool OwnFile();
  // The earlier file compared with the new bytes as they are written.
  FileSession* files_;
  std::unique_ptr<EarlierBytes> earlier_;
  // The earlier file when the comparison began (nothing: there was none).
  std::optional<FileVersion> earlier_version_;
  bool in_place_ = false;
  bool truncated_ = false;
  bool flushed_ = false;  // bytes have gone to the handle
  std::string backup_path_;
  bool (*own_)(std::string_view) = nullptr;
  std::string kept_as_;
  bool kept_differed_ = false;
  Mode mode_;
  std::string path_;
  std::string temporary_path_;
  int break_slot_ = -1;  // where a second keyboard break finds the temporary file
  std::unique_ptr<WriteHandle> handle_;
  std::string buffer_;
};

// Deletes a file; a read-only one is error 5.
void DeleteFile(FileSession& files, std::string_view dos_path);

}  // namespace zent

#endif  // ZENT_COMMON_OUTPUT_FILE_H_
