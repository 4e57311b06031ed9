#include "common/file_reading.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "common/dos_names.h"
#include "common/drive_map.h"
#include "common/file_checks.h"
#include "platform/host_error.h"

namespace zent {
namespace {

constexpr char kCtrlZ = 0x1A;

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
InputFile::InputFile(FileSession& files, std::string_view dos_path)
    : files_(files), path_(HostPath(dos_path)) {
  CheckBreak(files.console);
  if (files.disk.OpenRead(path_, &handle_) == 0) return;
  CheckBreak(files.console);  // a keyboard break cuts a waiting open short
  path_ = FindEntry(files, dos_path);
  int error = files.disk.OpenRead(path_, &handle_);
  if (error != 0) FailFileOperation(files, error, path_, FileOperation::kOpen);
}

bool ReadFileIfExists(FileSession& files, std::string& path, std::string& bytes, std::size_t* size,
                      std::size_t limit) {
  CheckBreak(files.console);
  MakeHostPath(path);
  ReadStep failed = ReadStep::kOpen;
  int error = files.disk.ReadWhole(path, bytes, size, &failed, limit);
  if (error != 0 && failed == ReadStep::kOpen) {
    CheckBreak(files.console);  // a keyboard break cuts a waiting open short
    path = FindExistingEntry(files, path);
    if (path.empty()) return false;
    error = files.disk.ReadWhole(path, bytes, size, &failed, limit);
  }
  CheckBreak(files.console);
  if (error != 0) {
    FailFileOperation(files, error, path,
                      failed == ReadStep::kOpen   ? FileOperation::kOpen
                      : failed == ReadStep::kRead ? FileOperation::kRead
                                                  : FileOperation::kClose);
  }
  return true;
}

InputFile::~InputFile() = default;

void InputFile::Fill() {
  CheckBreak(files_.console);
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kFileBufferSize);
  std::size_t got = 0;
  int error = handle_->Read(buffer_.get(), kFileBufferSize, &got);
  if (error != 0) FailFileOperation(files_, error, path_, FileOperation::kRead);
  filled_ = got;
  position_ = 0;
  at_end_ = got == 0;
}

std::size_t InputFile::Take(char* out, std::size_t size) {
  std::size_t taken = 0;
  bool straight = false;  // reading into `out` already
  while (taken < size) {
    if (position_ < filled_) {
      const std::size_t n = std::min(size - taken, filled_ - position_);
      std::memcpy(out + taken, buffer_.get() + position_, n);
      position_ += n;
      taken += n;
      continue;
    }
    if (at_end_) break;
    if (!straight && size - taken < kFileBufferSize) {
      Fill();
      continue;
    }
    // A buffer's worth or more is wanted and none is buffered: it is read
    // straight into place rather than through the buffer, to the end of
    // the request (or of the file).
    straight = true;
    CheckBreak(files_.console);
    std::size_t got = 0;
    if (const int error = handle_->Read(out + taken, size - taken, &got); error != 0) {
      FailFileOperation(files_, error, path_, FileOperation::kRead);
    }
    at_end_ = got == 0;
    taken += got;
  }
  return taken;
}

void InputFile::Close() {
  CheckBreak(files_.console);
  if (!handle_) return;
  int error = handle_->Close();
  handle_.reset();
  if (error != 0) FailFileOperation(files_, error, path_, FileOperation::kClose);
}

TextReader::TextReader(FileSession& files, std::string_view dos_path) {
  // A first pass decides the line ends: any carriage return before the end
  // of the text makes it a DOS file.
  {
    InputFile scan(files, dos_path);
    if (EntryInfo info; files.disk.Stat(scan.path(), &info) == 0) {
      files.text_files_read.try_emplace(scan.path(), info.version);
    }
    unix_lines_ = true;
    for (std::string_view ahead = scan.Ahead(); !ahead.empty(); ahead = scan.Ahead()) {
      const std::size_t stop = FirstOfEither(ahead, '\r', kCtrlZ);
      if (stop != std::string_view::npos) {
        unix_lines_ = ahead[stop] != '\r';
        break;
      }
      scan.Skip(ahead.size());
    }
    scan.Close();
  }
  file_ = std::make_unique<InputFile>(files, dos_path);
}

bool TextReader::AtEnd() {
  int c = file_->Peek();
  return c < 0 || c == kCtrlZ;
}

void TextReader::ReadLine(std::string& line, std::size_t max_length) {
  if (decoder_) {
    // The bytes of the line are read as those of any other line, then decoded.
    std::unique_ptr<LineDecoder> decoder = std::move(decoder_);
    constexpr std::size_t kMost = std::numeric_limits<std::size_t>::max();
    std::string raw;
    ReadLine(raw, max_length < (kMost - 4) / 4 ? 4 * max_length + 4 : kMost);
    decoder_ = std::move(decoder);
    line = decoder_->Decode(raw, max_length);
    return;
  }
  const char end_of_line = unix_lines_ ? '\n' : '\r';
  line.clear();
  for (;;) {
    const std::string_view ahead = file_->Ahead();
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
  if (!unix_lines_ && file_->Peek() == '\n') file_->Get();
}

void TextReader::Close() { file_->Close(); }

RecordReader::RecordReader(FileSession& files, std::string_view dos_path, std::size_t record_size)
    : file_(files, dos_path), record_size_(record_size) {}

void ShortRecordFailure(FileSession& files, const std::string& host_path, std::size_t record_size,
                        std::size_t got) {
  RuntimeFailure(files.console, kReadPastEnd,
                 FailureContext{ShownPath(host_path),
                                "cannot read a record of " + std::to_string(record_size) + " bytes",
                                0, "the file ends after " + std::to_string(got) + " of them"},
                 PlaceOf(FileOperation::kRead, host_path));
}

std::string RecordReader::Read() {
  std::string record(record_size_, '\0');
  if (std::size_t got = file_.Take(record.data(), record_size_); got < record_size_) {
    ShortRecordFailure(file_.files(), file_.path(), record_size_, got);
  }
  return record;
}

void RecordReader::Close() { file_.Close(); }

bool SameBytes(FileSession& files, const std::string& first_path, const std::string& second_path) {
  InputFile first(files, first_path);
  InputFile second(files, second_path);
  auto a = std::make_unique_for_overwrite<char[]>(kFileBufferSize);
  auto b = std::make_unique_for_overwrite<char[]>(kFileBufferSize);
  bool same = true;
  for (;;) {
    const std::size_t got = first.Take(a.get(), kFileBufferSize);
    if (second.Take(b.get(), kFileBufferSize) != got || std::memcmp(a.get(), b.get(), got) != 0) {
      same = false;
      break;
    }
    if (got == 0) break;
  }
  first.Close();
  second.Close();
  return same;
}

void TellChangedTextFiles(FileSession& files) {
  for (const auto& [path, version] : files.text_files_read) {
    EntryInfo now;
    if (files.disk.Stat(path, &now) == 0 && SameFileAndContent(now.version, version)) continue;
    files.console.WriteErrorLine(DiagnosticLine(
        files.console,
        FailureContext{ShownPath(path), "changed during the run; the run used it as it was before",
                       0, ""}));
  }
  files.text_files_read.clear();
}

}  // namespace zent
