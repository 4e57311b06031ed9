#include "common/output_file.h"

#include "common/backup_copy.h"
#include "common/dos_names.h"
#include "common/drive_map.h"
#include "common/file_checks.h"
#include "common/file_reading.h"
#include "common/replacement.h"
#include "platform/host_error.h"
#include "platform/keyboard_break.h"

namespace zent {

OutputFile::OutputFile(FileSession& files, std::string_view dos_path, Mode mode)
    : files_(&files), mode_(mode) {
  // The lookup's stat of the entry is the one the check of it needs.
  std::optional<EntryInfo> replaced;
  path_ = NameForCreate(files, dos_path, &replaced);
  CheckBreak(files.console);
  files.text_files_read.erase(path_);  // changed by the run itself from here on
  if (replaced && !IsReplaceable(*replaced))
    RefuseEntry(files, *replaced, path_, FileOperation::kReplace);
  if (mode_ == Mode::kTruncate) {
    CreateAnew(replaced);
    return;
  }
  ReplacementTarget target = OpenReplacement(files, path_, replaced);
  handle_ = std::move(target.handle);
  temporary_path_ = std::move(target.temporary_path);
  in_place_ = target.in_place;
  // Once for each directory of the run: the promise of a whole file or the
  // earlier one does not hold there.
  if (in_place_ && files.in_place_directories.insert(DirectoryOf(path_)).second) {
    files.console.WriteErrorLine(DiagnosticLine(
        files.console,
        FailureContext{ShownPath(path_),
                       "the directory refuses new files: written in place, not atomically", 0,
                       ""}));
  }
  if (!in_place_ && files.disk.HoldsHostFiles()) {
    break_slot_ = RegisterTemporaryFile(temporary_path_);
  }
}

void OutputFile::CreateAnew(const std::optional<EntryInfo>& replaced) {
  // Whatever the entry is (a symbolic link included), a new file takes its
  // place: nothing is written through it.
  int error = files_->disk.Remove(path_);
  if (error == 0 || error == ENOENT) {
    error = files_->disk.Create(path_, true, &handle_);
    if (error != 0) FailFileOperation(*files_, error, path_, FileOperation::kCreate);
    return;
  }
  if (MayWriteInPlace(error, replaced) && files_->disk.OpenInPlace(path_, &handle_) == 0) {
    in_place_ = true;
    StartInPlace();
    return;
  }
  FailFileOperation(*files_, error, path_, FileOperation::kCreate);
}

void OutputFile::StartInPlace(bool whole) {
  if (!in_place_ || truncated_) return;
  truncated_ = true;
  // The copy is kept where the directory lets it be made; the new content is
  // compared only when it is all at hand.
  if (!backup_path_.empty() && !(whole && SameBytesAs(*files_, path_, buffer_))) {
    SetAsideBackup(*files_, backup_path_, path_, own_);
    const std::string backup = NameForCreate(*files_, backup_path_);
    if (const int error = TryCopy(*files_, path_, backup); error == 0) {
      kept_as_ = backup;
      kept_differed_ = whole;
    } else {
      CheckBreak(files_->console);
      // The earlier file may be the only copy of a source written by hand.
      if (own_ != nullptr && !OwnFile()) {
        RuntimeFailure(
            files_->console, DosErrorFromErrno(error),
            FailureContext{ShownPath(path_), "cannot keep the earlier file as " + ShownPath(backup),
                           error, ""},
            PlaceOf(FileOperation::kReplace, backup));
      }
      files_->console.WriteErrorLine(DiagnosticLine(
          files_->console, FailureContext{ShownPath(path_),
                                          "cannot keep the earlier file as " + ShownPath(backup),
                                          error, ""}));
    }
  }
  int error = handle_->Truncate();
  if (error != 0) FailFileOperation(*files_, error, path_, FileOperation::kWrite);
}

OutputFile::~OutputFile() {
  // A file written in place keeps everything written before the run ended.
  if (handle_ && mode_ == Mode::kTruncate && !buffer_.empty()) {
    handle_->Write(buffer_.data(), buffer_.size());
  }
  if (handle_) handle_->Close();
  if (!temporary_path_.empty()) files_->disk.Remove(temporary_path_);
  ForgetTemporaryFile(break_slot_);
}

int OutputFile::WriteOut(std::string_view bytes) {
  StartInPlace();
  flushed_ = true;
  int error = handle_->Write(bytes.data(), bytes.size());
  if (error == 0 && earlier_) earlier_->Compare(bytes);
  return error;
}

void OutputFile::Flush() {
  if (buffer_.empty()) return;
  int error = WriteOut(buffer_);
  buffer_.clear();
  if (error != 0) FailFileOperation(*files_, error, path_, FileOperation::kWrite);
}

void OutputFile::Write(std::string_view bytes) {
  CheckBreak(files_->console);
  // A piece as large as the buffer goes out as it is, not copied first: the
  // writes are the same ones the buffer would have made.
  if (buffer_.empty() && bytes.size() >= kFileBufferSize) {
    if (int error = WriteOut(bytes); error != 0) {
      FailFileOperation(*files_, error, path_, FileOperation::kWrite);
    }
    return;
  }
  // The buffer is taken whole at once rather than grown a record at a time.
  if (buffer_.capacity() < kFileBufferSize) buffer_.reserve(kFileBufferSize);
  buffer_.append(bytes);
  if (buffer_.size() >= kFileBufferSize) Flush();
}

void OutputFile::WriteLine(std::string_view line) {
  // Write(line) and Write("\r\n") in one step: a compile writes every line
  // of MENUS.DAT through here.
  CheckBreak(files_->console);
  if (buffer_.capacity() < kFileBufferSize) buffer_.reserve(kFileBufferSize);
  buffer_.append(line);
  buffer_.append("\r\n", 2);
  if (buffer_.size() >= kFileBufferSize) Flush();
}

void OutputFile::StartWriteBack() {
  Flush();
  // The file waits with others (write_back.h): it keeps no buffer meanwhile.
  std::string().swap(buffer_);
  if (handle_) handle_->StartWriteBack();
}

void OutputFile::StartSync() {
  if (handle_ && mode_ == Mode::kReplaceWhole) handle_->StartSync();
}

void OutputFile::Close() {
  // A file written in place whose new content is all in the buffer (or
  // empty) has it compared and written in one write.
  if (buffer_.size() < kFileBufferSize) StartInPlace(/*whole=*/true);
  Flush();
  CheckBreak(files_->console);
  if (!handle_) return;
  if (mode_ == Mode::kReplaceWhole) {
    int error = handle_->Sync();
    if (error != 0) FailFileOperation(*files_, error, path_, FileOperation::kWrite);
  }
  int error = handle_->Close();
  handle_.reset();
  if (error != 0) FailFileOperation(*files_, error, path_, FileOperation::kWrite);
  if (mode_ == Mode::kReplaceWhole && !in_place_) {
    // The entry may have turned read-only while the file was being written.
    CheckReplaceable(*files_, path_);
    if (backup_path_.empty()) {
      PutInPlace(*files_, temporary_path_, path_);
      temporary_path_.clear();
    } else {
      // From the exchange on, the temporary name may hold the earlier file:
      // a second break must not remove it.
      ForgetTemporaryFile(break_slot_);
      break_slot_ = -1;
      const KeptEarlier kept = ReplaceKeepingEarlier(*files_, path_, &temporary_path_, backup_path_,
                                                     std::move(earlier_), earlier_version_, own_);
      kept_as_ = kept.path;
      kept_differed_ = !kept_as_.empty();
      if (kept.changed && !kept_as_.empty()) {
        files_->console.WriteErrorLine(DiagnosticLine(
            files_->console, FailureContext{ShownPath(path_),
                                            "changed during the run; the changed file is kept as " +
                                                ShownPath(kept_as_),
                                            0, ""}));
      }
    }
    ForgetTemporaryFile(break_slot_);
    break_slot_ = -1;
  }
}

bool OutputFile::OwnFile() {
  std::string path = path_;
  std::string bytes;
  std::size_t size = 0;
  if (!ReadFileIfExists(*files_, path, bytes, &size)) return true;
  bytes.resize(size);
  return own_(bytes);
}

void OutputFile::KeepEarlierAs(std::string_view backup_dos_path, bool (*own)(std::string_view)) {
  backup_path_ = std::string(backup_dos_path);
  own_ = own;
  // Only a file replaced whole is compared at Close (one written in place is
  // compared before its first write).
  if (mode_ == Mode::kReplaceWhole && !in_place_ && !flushed_ && buffer_.empty()) {
    EntryInfo info;
    if (files_->disk.Stat(path_, &info) == 0) earlier_version_ = info.version;
    earlier_ = EarlierBytes::Open(*files_, path_);
  }
}

void DeleteFile(FileSession& files, std::string_view dos_path) {
  CheckBreak(files.console);
  std::string path = FindEntry(files, dos_path);
  files.text_files_read.erase(path);  // the run's own file, gone by its own hand
  EntryInfo info;
  int error = files.disk.Stat(path, &info);
  if (error != 0) FailFileOperation(files, error, path, FileOperation::kDelete);
  if (!IsReplaceable(info)) RefuseEntry(files, info, path, FileOperation::kDelete);
  error = files.disk.Remove(path);
  if (error != 0) FailFileOperation(files, error, path, FileOperation::kDelete);
}

}  // namespace zent
