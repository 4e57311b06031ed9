#include "common/files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "common/dos_names.h"
#include "common/drive_map.h"
#include "common/host.h"
#include "platform/board_lock.h"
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
FailureContext Refusal(const EntryInfo& info, const std::string& path, const char* operation) {
  return FailureContext{ShownPath(path), operation, info.is_directory ? EISDIR : 0,
                        info.is_directory ? ""
                        : info.is_special ? "not a regular file"
                                          : "the file is read-only"};
}

[[noreturn]] void Refuse(const EntryInfo& info, const std::string& path, const char* operation,
                         Where where) {
  RuntimeFailure(kAccessDenied, Refusal(info, path, operation), where);
}

// An existing entry that a new file would replace must be a writable file.
bool MayBeReplaced(const EntryInfo& info) {
  return !info.is_directory && !info.is_special && info.writable;
}

// Returns the permission bits of the entry a new file would replace, or
// nothing when there is no such entry.
std::optional<unsigned> CheckReplaceable(const std::string& path, Where where) {
  EntryInfo info;
  if (TheDisk().Stat(path, &info) != 0) return std::nullopt;
  if (!MayBeReplaced(info)) Refuse(info, path, "cannot replace", where);
  return info.mode;
}

std::string InDirectory(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The temporary files of a process that no longer runs (a run killed, a
// power loss) are removed from a directory before the run first writes a
// temporary file there. The process id in the name tells whose it is; a
// file that cannot be removed stays, as does any other name.
void RemoveStaleTemporaryFiles(FileSession& files, const std::string& directory) {
  if (!files.swept_directories.insert(directory).second) return;
  std::vector<std::string> names;
  if (TheDisk().List(directory, &names) != 0) return;
  for (const std::string& name : names) {
    const long owner = TemporaryFileOwner(name);
    if (owner != 0 && !ProcessRunning(owner)) TheDisk().Remove(InDirectory(directory, name));
  }
}

// Creates a temporary file beside `path`: ".NAME.<pid>.<n>.tmp", or
// ".<pid>.<n>.tmp" when that name is longer than the directory allows.
int CreateTemporaryFile(const std::string& path, std::string* temporary_path,
                        std::unique_ptr<WriteHandle>* handle) {
  const std::string directory = DirectoryOf(path);
  const std::string pid = std::to_string(::getpid());
  int error = 0;
  for (const std::string& stem : {"." + BaseNameOf(path) + "." + pid, "." + pid}) {
    for (int attempt = 0; attempt <= 1000; ++attempt) {
      *temporary_path = InDirectory(directory, stem + "." + std::to_string(attempt) + ".tmp");
      error = TheDisk().Create(*temporary_path, true, handle);
      if (error != EEXIST) break;
    }
    if (error != ENAMETOOLONG) break;
  }
  if (error != 0) temporary_path->clear();
  return error;
}

// Copies `from` to `to` through a temporary file beside `to`; false, with
// nothing left behind, when any step fails.
bool TryCopy(FileSession& files, const std::string& from, const std::string& to) {
  EntryInfo info;
  if (TheDisk().Stat(to, &info) == 0 && (info.is_directory || info.is_special || !info.writable))
    return false;
  std::unique_ptr<ReadHandle> in;
  if (TheDisk().OpenRead(from, &in) != 0) return false;
  std::string temporary;
  std::unique_ptr<WriteHandle> out;
  if (CreateTemporaryFile(to, &temporary, &out) != 0) return false;
  auto chunk = std::make_unique_for_overwrite<char[]>(kBufferSize);
  bool copied = true;
  for (std::size_t got = 0; copied;) {
    copied = in->Read(chunk.get(), kBufferSize, &got) == 0;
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

// True when the file at `path` holds exactly `bytes`.
bool SameBytesAs(FileSession& files, const std::string& path, std::string_view bytes, Where where) {
  InputFile file(files, path, where);
  std::string held(bytes.size() + 1, '\0');
  const std::size_t got = file.Take(held.data(), held.size(), where);
  file.Close(where);
  return got == bytes.size() && std::string_view(held.data(), got) == bytes;
}

// The directory refuses a new entry, but the file itself may be written.
bool MayWriteInPlace(int error, const std::optional<unsigned>& replaced_mode) {
  return (error == EACCES || error == EPERM) && replaced_mode.has_value();
}

// The position of the first `a` or `b` in `text` (npos when neither is
// there), with two memchr scans rather than one test per byte.
std::size_t FirstOfEither(std::string_view text, char a, char b) {
  const std::size_t at_a = text.find(a);
  const std::size_t at_b = text.substr(0, at_a).find(b);
  return at_b != std::string_view::npos ? at_b : at_a;
}

}  // namespace

// The bytes of the earlier file, read alongside the new ones as they are
// written, so that Close can tell whether they differ without reading the
// new file again, and stops reading at the first difference. It answers only
// where that is certain: for the file that was compared (the same version at
// Close as when it was opened) and when every read of it succeeded; anything
// else leaves the question to SameBytes at Close, as if there were no
// comparison at all. Nothing here fails or polls the keyboard break.
class OutputFile::EarlierBytes {
 public:
  // The comparison for the file at `path`, or nothing where there is no
  // regular file to compare with or it cannot be opened. Its descriptor is
  // held through the run only where that leaves room for the files the run
  // opens meanwhile (a menu file, a directory listing).
  static std::unique_ptr<EarlierBytes> Open(const std::string& path) {
    constexpr int kSpareDescriptors = 2;
    EntryInfo before;
    EntryInfo after;
    std::unique_ptr<ReadHandle> handle;
    if (TheDisk().Stat(path, &before) != 0 || before.is_directory || before.is_special ||
        !TheDisk().CanOpenMore(1 + kSpareDescriptors) || TheDisk().OpenRead(path, &handle) != 0) {
      return nullptr;
    }
    // The file opened is the one looked up when nothing changed in between.
    if (TheDisk().Stat(path, &after) != 0 || !(after.version == before.version)) {
      handle->Close();
      return nullptr;
    }
    return std::unique_ptr<EarlierBytes>(new EarlierBytes(std::move(handle), before.version));
  }

  ~EarlierBytes() {
    if (handle_) handle_->Close();
  }

  // The next bytes of the new file.
  void Compare(std::string_view bytes) {
    while (state_ == State::kSameSoFar && !bytes.empty()) {
      const std::size_t n = std::min(bytes.size(), kBufferSize);
      std::size_t got = 0;
      if (!ReadUpTo(n, &got)) return;
      if (got != n || std::memcmp(chunk_.get(), bytes.data(), n) != 0) {
        Stop(State::kDiffers);
        return;
      }
      bytes.remove_prefix(n);
    }
  }

  // After the last bytes: whether the file now at the path, at `version`,
  // differs from the new one; nothing when that is not known.
  std::optional<bool> Differs(const FileVersion& version) {
    if (state_ == State::kSameSoFar) {
      // The same only when the earlier file ends where the new one does.
      std::size_t got = 0;
      if (!ReadUpTo(1, &got)) return std::nullopt;
      const State end = got == 0 ? State::kSame : State::kDiffers;
      const int error = handle_->Close();
      handle_.reset();
      state_ = error == 0 ? end : State::kUnknown;
    }
    if (state_ == State::kUnknown || !(version == version_)) return std::nullopt;
    return state_ == State::kDiffers;
  }

 private:
  enum class State { kSameSoFar, kSame, kDiffers, kUnknown };

  EarlierBytes(std::unique_ptr<ReadHandle> handle, const FileVersion& version)
      : handle_(std::move(handle)),
        version_(version),
        chunk_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

  // Reads up to `size` bytes (fewer only at the end of the file) into the
  // chunk; false, with the comparison given up, when a read fails.
  bool ReadUpTo(std::size_t size, std::size_t* got) {
    *got = 0;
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

  void Stop(State state) {
    state_ = state;
    if (handle_) handle_->Close();
    handle_.reset();
  }

  std::unique_ptr<ReadHandle> handle_;
  FileVersion version_;
  std::unique_ptr<char[]> chunk_;
  State state_ = State::kSameSoFar;
};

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
  if (error != 0) Fail(error, path_, "cannot open for reading", where);
}

InputFile::InputFile(std::string path, std::unique_ptr<ReadHandle> handle)
    : path_(std::move(path)), handle_(std::move(handle)) {}

std::unique_ptr<InputFile> InputFile::OpenIfExists(FileSession& files, std::string_view dos_path,
                                                   Where where) {
  CheckBreak();
  std::string path = HostPath(dos_path);
  std::unique_ptr<ReadHandle> handle;
  if (TheDisk().OpenRead(path, &handle) != 0) {
    CheckBreak();
    path = FindExistingEntry(files, dos_path);
    if (path.empty()) return nullptr;
    int error = TheDisk().OpenRead(path, &handle);
    if (error != 0) Fail(error, path, "cannot open for reading", where);
  }
  return std::unique_ptr<InputFile>(new InputFile(std::move(path), std::move(handle)));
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

std::string_view InputFile::Ahead(Where where) {
  if (position_ >= filled_ && !at_end_) Fill(where);
  return std::string_view(buffer_.get() + position_, filled_ - position_);
}

void InputFile::Close(Where where) {
  CheckBreak();
  if (!handle_) return;
  int error = handle_->Close();
  handle_.reset();
  if (error != 0) Fail(error, path_, "cannot close", where);
}

TextReader::TextReader(FileSession& files, std::string_view dos_path, Where where) {
  // A first pass decides the line ends: any carriage return before the end
  // of the text makes it a DOS file.
  {
    InputFile scan(files, dos_path, where);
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

OutputFile::OutputFile(FileSession& files, std::string_view dos_path, Mode mode, Where where)
    : files_(&files), mode_(mode), path_(NameForCreate(files, dos_path)) {
  CheckBreak();
  const std::optional<unsigned> replaced_mode = CheckReplaceable(path_, where);
  if (mode_ == Mode::kTruncate) {
    CreateAnew(replaced_mode, where);
    return;
  }
  RemoveStaleTemporaryFiles(*files_, DirectoryOf(path_));
  int error = CreateTemporaryFile(path_, &temporary_path_, &handle_);
  if (error != 0 && MayWriteInPlace(error, replaced_mode) &&
      TheDisk().OpenInPlace(path_, &handle_) == 0) {
    in_place_ = true;
    return;
  }
  if (error != 0) Fail(error, path_, "cannot create", where);
  if (&TheDisk() == &HostDisk()) break_slot_ = RegisterTemporaryFile(temporary_path_);
  // The new file keeps the permissions of the one it replaces.
  if (replaced_mode) handle_->SetMode(*replaced_mode);
}

std::optional<FailureContext> WhyNotWritable(FileSession& files, std::string_view dos_path) {
  const std::string path = NameForCreate(files, dos_path);
  EntryInfo info;
  const bool exists = TheDisk().Stat(path, &info) == 0;
  if (exists && !MayBeReplaced(info)) return Refusal(info, path, "cannot replace");
  const std::string directory = DirectoryOf(path);
  EntryInfo place;
  int error = TheDisk().Stat(directory, &place);
  if (error == 0 && !place.is_directory) error = ENOTDIR;
  // A directory that refuses new entries still lets an existing file be
  // written in place.
  if (error == 0 && !exists) error = TheDisk().MayChangeEntries(directory);
  if (error != 0) return FailureContext{ShownPath(path), "cannot create", error, ""};
  return std::nullopt;
}

void OutputFile::CreateAnew(const std::optional<unsigned>& replaced_mode, Where where) {
  // Whatever the entry is (a symbolic link included), a new file takes its
  // place: nothing is written through it.
  int error = TheDisk().Remove(path_);
  if (error == 0 || error == ENOENT) {
    error = TheDisk().Create(path_, true, &handle_);
    if (error != 0) Fail(error, path_, "cannot create", where);
    return;
  }
  if (MayWriteInPlace(error, replaced_mode) && TheDisk().OpenInPlace(path_, &handle_) == 0) {
    in_place_ = true;
    StartInPlace(where);
    return;
  }
  Fail(error, path_, "cannot create", where);
}

void OutputFile::StartInPlace(Where where, bool whole) {
  if (!in_place_ || truncated_) return;
  truncated_ = true;
  // The copy is kept where the directory lets it be made; the new content is
  // compared only when it is all at hand.
  if (!backup_path_.empty() && !(whole && SameBytesAs(*files_, path_, buffer_, where))) {
    TryCopy(*files_, path_, NameForCreate(*files_, backup_path_));
  }
  int error = handle_->Truncate();
  if (error != 0) Fail(error, path_, "cannot write", where);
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
  StartInPlace(where);
  flushed_ = true;
  int error = handle_->Write(buffer_.data(), buffer_.size());
  if (error == 0 && earlier_) earlier_->Compare(buffer_);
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
  // Write("\r\n") without measuring the C string.
  CheckBreak();
  buffer_.append("\r\n", 2);
  if (buffer_.size() >= kBufferSize) Flush(where);
}

void OutputFile::StartWriteBack(Where where) {
  Flush(where);
  if (handle_) handle_->StartWriteBack();
}

void OutputFile::Close(Where where) {
  // A file written in place whose new content is all in the buffer (or
  // empty) has it compared and written in one write.
  if (buffer_.size() < kBufferSize) StartInPlace(where, /*whole=*/true);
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
  if (mode_ == Mode::kReplaceWhole && !in_place_) {
    // The entry may have turned read-only while the file was being written.
    CheckReplaceable(path_, where);
    if (!backup_path_.empty()) KeepEarlierCopy(where);
    error = TheDisk().Rename(temporary_path_, path_);
    if (error != 0) Fail(error, path_, "cannot replace", where);
    files_->renamed_directories.insert(DirectoryOf(path_));
    temporary_path_.clear();
    ForgetTemporaryFile(break_slot_);
    break_slot_ = -1;
  }
}

void OutputFile::KeepEarlierAs(std::string_view backup_dos_path) {
  backup_path_ = std::string(backup_dos_path);
  // Only a file replaced whole is compared at Close (one written in place is
  // compared before its first write).
  if (mode_ == Mode::kReplaceWhole && !in_place_ && !flushed_ && buffer_.empty()) {
    earlier_ = EarlierBytes::Open(path_);
  }
}

void OutputFile::KeepEarlierCopy(Where where) {
  std::unique_ptr<EarlierBytes> compared = std::move(earlier_);
  EntryInfo info;
  if (TheDisk().Stat(path_, &info) != 0) return;
  std::optional<bool> differs;
  if (compared) differs = compared->Differs(info.version);
  compared.reset();
  if (!differs) differs = !SameBytes(*files_, path_, temporary_path_, where);
  if (!*differs) return;
  InputFile earlier(*files_, path_, where);
  OutputFile copy(*files_, backup_path_, Mode::kReplaceWhole, where);
  auto chunk = std::make_unique_for_overwrite<char[]>(kBufferSize);
  while (std::size_t got = earlier.Take(chunk.get(), kBufferSize, where)) {
    copy.Write(std::string_view(chunk.get(), got), where);
  }
  earlier.Close(where);
  copy.Close(where);
}

bool SameBytes(FileSession& files, const std::string& first_path, const std::string& second_path,
               Where where) {
  InputFile first(files, first_path, where);
  InputFile second(files, second_path, where);
  auto a = std::make_unique_for_overwrite<char[]>(kBufferSize);
  auto b = std::make_unique_for_overwrite<char[]>(kBufferSize);
  bool same = true;
  for (;;) {
    const std::size_t got = first.Take(a.get(), kBufferSize, where);
    if (second.Take(b.get(), kBufferSize, where) != got ||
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

long TemporaryFileOwner(std::string_view name) {
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() < 2 || name.front() != '.' || !name.ends_with(kSuffix)) return 0;
  name.remove_suffix(kSuffix.size());
  const std::size_t attempt_dot = name.rfind('.');
  if (attempt_dot == std::string_view::npos || !AllDigits(name.substr(attempt_dot + 1))) return 0;
  name = name.substr(0, attempt_dot);
  const std::size_t pid_dot = name.rfind('.');
  if (pid_dot == std::string_view::npos || pid_dot == 1) return 0;
  const std::string_view pid = name.substr(pid_dot + 1);
  if (!AllDigits(pid) || pid.size() > 9) return 0;
  return std::stol(std::string(pid));
}

void SyncRenamedDirectories(FileSession& files, bool check, Where where) {
  std::set<std::string> directories;
  directories.swap(files.renamed_directories);
  for (const std::string& directory : directories) {
    int error = TheDisk().SyncDirectory(directory);
    if (error != 0 && check) Fail(error, directory, "cannot sync the directory", where);
  }
}

void DeleteFile(FileSession& files, std::string_view dos_path, Where where) {
  CheckBreak();
  std::string path = FindEntry(files, dos_path);
  EntryInfo info;
  int error = TheDisk().Stat(path, &info);
  if (error != 0) Fail(error, path, "cannot delete", where);
  if (info.is_directory || info.is_special || !info.writable)
    Refuse(info, path, "cannot delete", where);
  error = TheDisk().Remove(path);
  if (error != 0) Fail(error, path, "cannot delete", where);
}

}  // namespace zent
