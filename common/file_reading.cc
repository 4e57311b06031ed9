#include "common/file_reading.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "common/dos_names.h"
#include "common/drive_map.h"
#include "common/file_checks.h"
#include "common/host.h"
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
InputFile::InputFile(FileSession& files, std::string_view dos_path, Where where)
    : path_(HostPath(dos_path)) {
  CheckBreak();
  if (TheDisk().OpenRead(path_, &handle_) == 0) return;
  CheckBreak();  // a keyboard break cuts a waiting open short
  path_ = FindEntry(files, dos_path);
  int error = TheDisk().OpenRead(path_, &handle_);
  if (error != 0) FailFileOperation(error, path_, "cannot open for reading", where);
}

bool ReadFileIfExists(FileSession& files, std::string& path, std::string& bytes, std::size_t* size,
                      Where where) {
  CheckBreak();
  MakeHostPath(path);
  ReadStep failed = ReadStep::kOpen;
  int error = TheDisk().ReadWhole(path, bytes, size, &failed);
  if (error != 0 && failed == ReadStep::kOpen) {
    CheckBreak();  // a keyboard break cuts a waiting open short
    path = FindExistingEntry(files, path);
    if (path.empty()) return false;
    error = TheDisk().ReadWhole(path, bytes, size, &failed);
  }
  CheckBreak();
  if (error != 0) {
    FailFileOperation(error, path,
                      failed == ReadStep::kOpen   ? "cannot open for reading"
                      : failed == ReadStep::kRead ? "cannot read"
                                                  : "cannot close",
                      where);
  }
  return true;
}

InputFile::~InputFile() = default;

void InputFile::Fill(Where where) {
  CheckBreak();
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kFileBufferSize);
  std::size_t got = 0;
  int error = handle_->Read(buffer_.get(), kFileBufferSize, &got);
  if (error != 0) FailFileOperation(error, path_, "cannot read", where);
  filled_ = got;
  position_ = 0;
  at_end_ = got == 0;
}

std::size_t InputFile::Take(char* out, std::size_t size, Where where) {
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
      Fill(where);
      continue;
    }
    // A buffer's worth or more is wanted and none is buffered: it is read
    // straight into place rather than through the buffer, to the end of
    // the request (or of the file).
    straight = true;
    CheckBreak();
    std::size_t got = 0;
    if (const int error = handle_->Read(out + taken, size - taken, &got); error != 0) {
      FailFileOperation(error, path_, "cannot read", where);
    }
    at_end_ = got == 0;
    taken += got;
  }
  return taken;
}

void InputFile::Close(Where where) {
  CheckBreak();
  if (!handle_) return;
  int error = handle_->Close();
  handle_.reset();
  if (error != 0) FailFileOperation(error, path_, "cannot close", where);
}

TextReader::TextReader(FileSession& files, std::string_view dos_path, Where where) {
  // A first pass decides the line ends: any carriage return before the end
  // of the text makes it a DOS file.
  {
    InputFile scan(files, dos_path, where);
    if (EntryInfo info; TheDisk().Stat(scan.path(), &info) == 0) {
      files.text_files_read.try_emplace(scan.path(), info.version);
    }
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
  file_ = std::make_unique<InputFile>(files, dos_path, where);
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
  if (decoder_) {
    // The bytes of the line are read as those of any other line, then decoded.
    std::unique_ptr<LineDecoder> decoder = std::move(decoder_);
    constexpr std::size_t kMost = std::numeric_limits<std::size_t>::max();
    std::string raw;
    ReadLine(raw, max_length < (kMost - 4) / 4 ? 4 * max_length + 4 : kMost, where);
    decoder_ = std::move(decoder);
    line = decoder_->Decode(raw, max_length);
    return;
  }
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

RecordReader::RecordReader(FileSession& files, std::string_view dos_path, std::size_t record_size,
                           Where where)
    : file_(files, dos_path, where), record_size_(record_size) {}

bool RecordReader::AtEnd(Where where) { return file_.Peek(where) < 0; }

void ShortRecordFailure(const std::string& host_path, std::size_t record_size, std::size_t got,
                        Where where) {
  RuntimeFailure(kReadPastEnd,
                 FailureContext{ShownPath(host_path),
                                "cannot read a record of " + std::to_string(record_size) + " bytes",
                                0, "the file ends after " + std::to_string(got) + " of them"},
                 where);
}

std::string RecordReader::Read(Where where) {
  std::string record(record_size_, '\0');
  if (std::size_t got = file_.Take(record.data(), record_size_, where); got < record_size_) {
    ShortRecordFailure(file_.path(), record_size_, got, where);
  }
  return record;
}

void RecordReader::Close(Where where) { file_.Close(where); }

bool SameBytes(FileSession& files, const std::string& first_path, const std::string& second_path,
               Where where) {
  InputFile first(files, first_path, where);
  InputFile second(files, second_path, where);
  auto a = std::make_unique_for_overwrite<char[]>(kFileBufferSize);
  auto b = std::make_unique_for_overwrite<char[]>(kFileBufferSize);
  bool same = true;
  for (;;) {
    const std::size_t got = first.Take(a.get(), kFileBufferSize, where);
    if (second.Take(b.get(), kFileBufferSize, where) != got ||
        std::memcmp(a.get(), b.get(), got) != 0) {
      same = false;
      break;
    }
    if (got == 0) break;
  }
  first.Close(where);
  second.Close(where);
  return same;
}

void TellChangedTextFiles(FileSession& files) {
  for (const auto& [path, version] : files.text_files_read) {
    EntryInfo now;
    if (TheDisk().Stat(path, &now) == 0 && SameFileAndContent(now.version, version)) continue;
    TheConsole().WriteErrorLine(DiagnosticLine(FailureContext{
        ShownPath(path), "changed during the run; the run used it as it was before", 0, ""}));
  }
  files.text_files_read.clear();
}

}  // namespace zent
