#include "common/files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

#include "common/dos_names.h"
#include "common/drive_map.h"
#include "common/host.h"
#include "platform/host_error.h"
#include "platform/keyboard_break.h"

namespace zent {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr char kCtrlZ = 0x1A;

[[noreturn]] void Fail(int host_error, const std::string& path, const char* operation,
                       Where where) {
  CheckBreak();  // an operation cut short by a keyboard break is no failure
  RuntimeFailure(DosErrorForPath(host_error, path),
                 FailureContext{ShownPath(path), operation, host_error, ""}, where);
}

// An entry that may not be replaced or deleted: error 5.
[[noreturn]] void Refuse(const EntryInfo& info, const std::string& path, const char* operation,
                         Where where) {
  RuntimeFailure(kAccessDenied,
                 FailureContext{ShownPath(path), operation, info.is_directory ? EISDIR : 0,
                                info.is_directory ? "" : "the file is read-only"},
                 where);
}

// An existing entry that a new file would replace must be a writable file.
// Returns its permission bits, or nothing when there is no such entry.
std::optional<unsigned> CheckReplaceable(const std::string& path, Where where) {
  EntryInfo info;
  if (TheDisk().Stat(path, &info) != 0) return std::nullopt;
  if (info.is_directory || !info.writable) Refuse(info, path, "cannot replace", where);
  return info.mode;
}

}  // namespace

InputFile::InputFile(std::string_view dos_path, Where where) : path_(FindEntry(dos_path)) {
  CheckBreak();
  int error = TheDisk().OpenRead(path_, &handle_);
  if (error != 0) Fail(error, path_, "cannot open for reading", where);
}

InputFile::~InputFile() = default;

void InputFile::Fill(Where where) {
  CheckBreak();
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  std::size_t got = 0;
  int error = handle_->Read(buffer_.get(), kBufferSize, &got);
  if (error != 0) Fail(error, path_, "cannot read", where);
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

void InputFile::Close(Where where) {
  CheckBreak();
  if (!handle_) return;
  int error = handle_->Close();
  handle_.reset();
  if (error != 0) Fail(error, path_, "cannot close", where);
}

TextReader::TextReader(std::string_view dos_path, Where where) {
  // A first pass decides the line ends: any carriage return before the end
  // of the text makes it a DOS file.
  {
    InputFile scan(dos_path, where);
    unix_lines_ = true;
    for (int c = scan.Get(where); c >= 0 && c != kCtrlZ; c = scan.Get(where)) {
      if (c == '\r') {
        unix_lines_ = false;
        break;
      }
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
  if (decoder_) {
    // The bytes of the line are read as those of any other line, then decoded.
    std::unique_ptr<LineDecoder> decoder = std::move(decoder_);
    constexpr std::size_t kMost = std::numeric_limits<std::size_t>::max();
    std::string raw = ReadLine(max_length < (kMost - 4) / 4 ? 4 * max_length + 4 : kMost, where);
    decoder_ = std::move(decoder);
    return decoder_->Decode(raw, max_length);
  }
  const int end_of_line = unix_lines_ ? 10 : 13;  // LF or CR
  std::string line;
  for (;;) {
    int c = file_->Peek(where);
    if (c < 0 || c == kCtrlZ) return line;
    file_->Get(where);
    if (c == end_of_line) break;
    if (line.size() < max_length) line.push_back(static_cast<char>(c));
  }
  if (!unix_lines_ && file_->Peek(where) == '\n') file_->Get(where);
  return line;
}

void TextReader::Close(Where where) { file_->Close(where); }

RecordReader::RecordReader(std::string_view dos_path, std::size_t record_size, Where where)
    : file_(dos_path, where), record_size_(record_size) {}

bool RecordReader::AtEnd(Where where) { return file_.Peek(where) < 0; }

std::string RecordReader::Read(Where where) {
  std::string record(record_size_, '\0');
  if (std::size_t got = file_.Take(record.data(), record_size_, where); got < record_size_) {
    RuntimeFailure(
        kReadPastEnd,
        FailureContext{ShownPath(file_.path()),
                       "cannot read a record of " + std::to_string(record_size_) + " bytes", 0,
                       "the file ends after " + std::to_string(got) + " of them"},
        where);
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
    if (error != 0) Fail(error, path_, "cannot create", where);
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
      Fail(error, path_, "cannot create", where);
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
  if (error != 0) Fail(error, path_, "cannot write", where);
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

void OutputFile::Close(Where where) {
  Flush(where);
  CheckBreak();
  if (!handle_) return;
  if (mode_ == Mode::kReplaceWhole) {
    int error = handle_->Sync();
    if (error != 0) Fail(error, path_, "cannot write", where);
  }
  int error = handle_->Close();
  handle_.reset();
  if (error != 0) Fail(error, path_, "cannot write", where);
  if (mode_ == Mode::kReplaceWhole) {
    // The entry may have turned read-only while the file was being written.
    CheckReplaceable(path_, where);
    error = TheDisk().Rename(temporary_path_, path_);
    if (error != 0) Fail(error, path_, "cannot replace", where);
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
  if (error != 0) Fail(error, path, "cannot delete", where);
  if (info.is_directory || !info.writable) Refuse(info, path, "cannot delete", where);
  error = TheDisk().Remove(path);
  if (error != 0) Fail(error, path, "cannot delete", where);
}

}  // namespace zent
