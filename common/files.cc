#include "common/files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "common/dos_names.h"
#include "common/host.h"
#include "platform/host_error.h"
#include "platform/keyboard_break.h"

namespace zent {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr char kCtrlZ = 0x1A;

[[noreturn]] void Fail(int host_error, const std::string& path, Where where) {
  CheckBreak();  // an operation cut short by a keyboard break is no failure
  RuntimeFailure(DosErrorForPath(host_error, path), where);
}

// An existing entry that a new file would replace must be a writable file.
// Returns its permission bits, or nothing when there is no such entry.
std::optional<unsigned> CheckReplaceable(const std::string& path, Where where) {
  EntryInfo info;
  if (TheDisk().Stat(path, &info) != 0) return std::nullopt;
  if (info.is_directory || !info.writable) RuntimeFailure(kAccessDenied, where);
  return info.mode;
}

// The position of the first `a` or `b` in `text` (npos when neither is
// there), with two memchr scans rather than one test per byte.
std::size_t FirstOfEither(std::string_view text, char a, char b) {
  const std::size_t at_a = text.find(a);
  const std::size_t at_b = text.substr(0, at_a).find(b);
  return at_b != std::string_view::npos ? at_b : at_a;
}

}  // namespace

// The name as given is opened first; only when that fails is it looked up
// as FindEntry finds it, so an entry found under its own name costs no
// lookup of its own.
InputFile::InputFile(std::string_view dos_path, Where where) : path_(HostPath(dos_path)) {
  CheckBreak();
  if (TheDisk().OpenRead(path_, &handle_) == 0) return;
  CheckBreak();  // a keyboard break cuts a waiting open short
  path_ = FindEntry(dos_path);
  int error = TheDisk().OpenRead(path_, &handle_);
  if (error != 0) Fail(error, path_, where);
}

InputFile::InputFile(std::string path, std::unique_ptr<ReadHandle> handle)
    : path_(std::move(path)), handle_(std::move(handle)) {}

std::unique_ptr<InputFile> InputFile::OpenIfExists(std::string_view dos_path, Where where) {
  CheckBreak();
  std::string path = HostPath(dos_path);
  std::unique_ptr<ReadHandle> handle;
  if (TheDisk().OpenRead(path, &handle) != 0) {
    CheckBreak();
    path = FindExistingEntry(dos_path);
    if (path.empty()) return nullptr;
    int error = TheDisk().OpenRead(path, &handle);
    if (error != 0) Fail(error, path, where);
  }
  return std::unique_ptr<InputFile>(new InputFile(std::move(path), std::move(handle)));
}

InputFile::~InputFile() = default;

void InputFile::Fill(Where where) {
  CheckBreak();
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  std::size_t got = 0;
  int error = handle_->Read(buffer_.get(), kBufferSize, &got);
  if (error != 0) Fail(error, path_, where);
  filled_ = got;
  position_ = 0;
  at_end_ = got == 0;
}

int InputFile::Peek(Where where) {
  if (position_ >= filled_ && !at_end_) Fill(where);
  if (position_ >= filled_) return -1;
  return static_cast<unsigned char>(buffer_[position_]);
}

int InputFile::Get(Where where) {
  int c = Peek(where);
  if (c >= 0) ++position_;
  return c;
}

std::size_t InputFile::Take(char* out, std::size_t size, Where where) {
  std::size_t taken = 0;
  while (taken < size && Peek(where) >= 0) {
    std::size_t n = std::min(size - taken, filled_ - position_);
    std::memcpy(out + taken, buffer_.get() + position_, n);
    position_ += n;
    taken += n;
  }
  return taken;
}

std::string_view InputFile::Ahead(Where where) {
  if (position_ >= filled_ && !at_end_) Fill(where);
  return std::string_view(buffer_.get() + position_, filled_ - position_);
}

void InputFile::Close(Where where) {
  CheckBreak();
  if (!handle_) return;
  int error = handle_->Close();
  handle_.reset();
  if (error != 0) Fail(error, path_, where);
}

TextReader::TextReader(std::string_view dos_path, Where where) {
  // A first pass decides the line ends: any carriage return before the end
  // of the text makes it a DOS file.
  {
    InputFile scan(dos_path, where);
    unix_lines_ = true;
    for (std::string_view ahead = scan.Ahead(where); !ahead.empty(); ahead = scan.Ahead(where)) {
      const std::size_t stop = FirstOfEither(ahead, '\r', kCtrlZ);
      if (stop != std::string_view::npos) {
        unix_lines_ = ahead[stop] != '\r';
        break;
      }
      scan.Skip(ahead.size());
    }
    scan.Close(where);
  }
  file_ = std::make_unique<InputFile>(dos_path, where);
}

bool TextReader::AtEnd(Where where) {
  int c = file_->Peek(where);
  return c < 0 || c == kCtrlZ;
}

std::string TextReader::ReadLine(std::size_t max_length, Where where) {
  std::string line;
  ReadLine(line, max_length, where);
  return line;
}

void TextReader::ReadLine(std::string& line, std::size_t max_length, Where where) {
  const char end_of_line = unix_lines_ ? '\n' : '\r';
  line.clear();
  for (;;) {
    const std::string_view ahead = file_->Ahead(where);
    if (ahead.empty()) return;
    const std::size_t stop = FirstOfEither(ahead, end_of_line, kCtrlZ);
    const std::size_t part = stop == std::string_view::npos ? ahead.size() : stop;
    if (line.size() < max_length)
      line.append(ahead.substr(0, std::min(part, max_length - line.size())));
    if (stop == std::string_view::npos) {
      file_->Skip(part);
      continue;
    }
    if (ahead[stop] == kCtrlZ) {
      file_->Skip(part);
      return;
    }
    file_->Skip(part + 1);
    break;
  }
  if (!unix_lines_ && file_->Peek(where) == '\n') file_->Get(where);
}

void TextReader::Close(Where where) { file_->Close(where); }

RecordReader::RecordReader(std::string_view dos_path, std::size_t record_size, Where where)
    : file_(dos_path, where), record_size_(record_size) {}

bool RecordReader::AtEnd(Where where) { return file_.Peek(where) < 0; }

std::string RecordReader::Read(Where where) {
  std::string record(record_size_, '\0');
  if (file_.Take(record.data(), record_size_, where) < record_size_) {
    RuntimeFailure(kReadPastEnd, where);
  }
  return record;
}

void RecordReader::Close(Where where) { file_.Close(where); }

OutputFile::OutputFile(std::string_view dos_path, Mode mode, Where where)
    : mode_(mode), path_(NameForCreate(dos_path)) {
  CheckBreak();
  const std::optional<unsigned> replaced_mode = CheckReplaceable(path_, where);
  if (mode_ == Mode::kTruncate) {
    int error = TheDisk().Create(path_, false, &handle_);
    if (error != 0) Fail(error, path_, where);
    return;
  }
  std::string directory = DirectoryOf(path_);
  std::string prefix = (directory.empty() ? "" : directory + "/") + "." + BaseNameOf(path_) + "." +
                       std::to_string(::getpid()) + ".";
  for (int attempt = 0;; ++attempt) {
    temporary_path_ = prefix + std::to_string(attempt) + ".tmp";
    int error = TheDisk().Create(temporary_path_, true, &handle_);
    if (error == 0) break;
    if (error != EEXIST || attempt > 1000) {
      temporary_path_.clear();
      Fail(error, path_, where);
    }
  }
  if (&TheDisk() == &HostDisk()) break_slot_ = RegisterTemporaryFile(temporary_path_);
  // The new file keeps the permissions of the one it replaces.
  if (replaced_mode) handle_->SetMode(*replaced_mode);
}

OutputFile::~OutputFile() {
  // A file written in place keeps everything written before the run ended.
  if (handle_ && mode_ == Mode::kTruncate && !buffer_.empty()) {
    handle_->Write(buffer_.data(), buffer_.size());
  }
  if (handle_) handle_->Close();
  if (!temporary_path_.empty()) TheDisk().Remove(temporary_path_);
  ForgetTemporaryFile(break_slot_);
}

void OutputFile::Flush(Where where) {
  if (buffer_.empty()) return;
  int error = handle_->Write(buffer_.data(), buffer_.size());
  buffer_.clear();
  if (error != 0) Fail(error, path_, where);
}

void OutputFile::Write(std::string_view bytes, Where where) {
  CheckBreak();
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferSize) Flush(where);
}

void OutputFile::WriteLine(std::string_view line, Where where) {
  Write(line, where);
  Write("\r\n", where);
}

void OutputFile::StartWriteBack(Where where) {
  Flush(where);
  if (handle_) handle_->StartWriteBack();
}

void OutputFile::Close(Where where) {
  Flush(where);
  CheckBreak();
  if (!handle_) return;
  if (mode_ == Mode::kReplaceWhole) {
    int error = handle_->Sync();
    if (error != 0) Fail(error, path_, where);
  }
  int error = handle_->Close();
  handle_.reset();
  if (error != 0) Fail(error, path_, where);
  if (mode_ == Mode::kReplaceWhole) {
    // The entry may have turned read-only while the file was being written.
    CheckReplaceable(path_, where);
    error = TheDisk().Rename(temporary_path_, path_);
    if (error != 0) Fail(error, path_, where);
    temporary_path_.clear();
    ForgetTemporaryFile(break_slot_);
    break_slot_ = -1;
  }
}

void DeleteFile(std::string_view dos_path, Where where) {
  CheckBreak();
  std::string path = FindEntry(dos_path);
  EntryInfo info;
  int error = TheDisk().Stat(path, &info);
  if (error != 0) Fail(error, path, where);
  if (info.is_directory || !info.writable) RuntimeFailure(kAccessDenied, where);
  error = TheDisk().Remove(path);
  if (error != 0) Fail(error, path, where);
}

}  // namespace zent
