// The programs' file operations, each checked at once: a failure ends the run
// with the run-time failure report (failure.h), so every call that returns
// has succeeded. Names are DOS names (dos_names.h). Every operation polls the
// keyboard break.
//
// Text files read: a line ends at a carriage return, and a line feed directly
// after it is skipped with it; a lone line feed is part of the line. A file
// that holds no carriage return at all (made on Unix) has its lines ended by
// line feeds instead. Ctrl-Z (0x1A) or the physical end ends the file; a last
// line without a line end is still read. Text files written end every line
// with CR LF and get no Ctrl-Z.
#ifndef ZENT_COMMON_FILES_H_
#define ZENT_COMMON_FILES_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/failure.h"
#include "common/file_session.h"
#include "platform/disk.h"

namespace zent {

// A file read from the start, through a buffer.
class InputFile {
 public:
  InputFile(FileSession& files, std::string_view dos_path, Where where);
  // The file as the constructor opens it, or nothing when no entry of that
  // name exists: the existence test and the opening in one lookup.
  static std::unique_ptr<InputFile> OpenIfExists(FileSession& files, std::string_view dos_path,
                                                 Where where);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The next byte without taking it; -1 at the physical end.
  int Peek(Where where);
  int Get(Where where);
  // Takes up to `size` bytes; fewer only at the physical end.
  std::size_t Take(char* out, std::size_t size, Where where);
  // The bytes read ahead and not yet taken (read first when there are none);
  // empty at the physical end. Skip takes `count` of them.
  std::string_view Ahead(Where where);
  void Skip(std::size_t count) { position_ += count; }
  void Close(Where where);
  const std::string& path() const { return path_; }

 private:
  InputFile(std::string path, std::unique_ptr<ReadHandle> handle);
  void Fill(Where where);
  std::string path_;
  std::unique_ptr<ReadHandle> handle_;
  std::unique_ptr<char[]> buffer_;
  std::size_t filled_ = 0;
  std::size_t position_ = 0;
  bool at_end_ = false;
};

// A step between the bytes of a text file and the lines its reader yields,
// for text files kept in another encoding than the programs' code page 437.
// Line ends and Ctrl-Z are found in the bytes, so an encoding must keep
// them as ASCII does.
class LineDecoder {
 public:
  virtual ~LineDecoder() = default;
  // The line of `raw` bytes as the programs see it, cut to `max_length`
  // characters. `raw` holds at least 4 * max_length + 4 bytes of the line
  // (all of it when it is shorter), room for max_length characters of up to
  // four bytes each.
  virtual std::string Decode(std::string_view raw, std::size_t max_length) = 0;
};

class TextReader {
 public:
  TextReader(FileSession& files, std::string_view dos_path, Where where = Where::current());
  // True at the physical end or before a Ctrl-Z.
  bool AtEnd(Where where = Where::current());
  // The next line, cut to `max_length` characters; the rest of it is skipped.
  // At the end of the file: the empty text.
  std::string ReadLine(std::size_t max_length, Where where = Where::current());
  // The same into `line`, whose storage is used again.
  void ReadLine(std::string& line, std::size_t max_length, Where where = Where::current());
  void Close(Where where = Where::current());
  // Every line read from now on passes through `decoder`.
  void DecodeWith(std::unique_ptr<LineDecoder> decoder) { decoder_ = std::move(decoder); }

 private:
  std::unique_ptr<InputFile> file_;
  bool unix_lines_ = false;
  std::unique_ptr<LineDecoder> decoder_;
};

// The run-time failure of a file of `record_size`-byte records whose last
// record holds only `got` bytes: error 100, told in words with the path.
[[noreturn]] void ShortRecordFailure(const std::string& host_path, std::size_t record_size,
                                     std::size_t got, Where where);

// A file of fixed-size records, read from the start.
class RecordReader {
 public:
  RecordReader(FileSession& files, std::string_view dos_path, std::size_t record_size,
               Where where = Where::current());
  bool AtEnd(Where where = Where::current());
  // The next record; a short last record is run-time error 100.
  std::string Read(Where where = Where::current());
  void Close(Where where = Where::current());

 private:
  InputFile file_;
  std::size_t record_size_;
};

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
//
// Temporary files are named ".NAME.<pid>.<n>.tmp", or ".<pid>.<n>.tmp" when
// that is longer than the directory allows a name to be. Before the first
// temporary file of a run is created in a directory, the temporary files
// there of processes that no longer run are removed.
class OutputFile {
 public:
  enum class Mode { kTruncate, kReplaceWhole };

  OutputFile(FileSession& files, std::string_view dos_path, Mode mode,
             Where where = Where::current());
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::string_view bytes, Where where = Where::current());
  // `line` followed by CR LF.
  void WriteLine(std::string_view line, Where where = Where::current());
  void Close(Where where = Where::current());
  // Writes out what is buffered and starts the write-back of the file to the
  // device, for a Close that comes later (write_back.h).
  void StartWriteBack(Where where = Where::current());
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
  // again; what Close decides is the same.
  void KeepEarlierAs(std::string_view backup_dos_path);

 private:
  void Flush(Where where);
  void CreateAnew(const std::optional<unsigned>& replaced_mode, Where where);
  // Before the first write to a file written in place: the backup, then
  // emptying it. `whole`: the buffer holds all of the new content.
  void StartInPlace(Where where, bool whole = false);
  void KeepEarlierCopy(Where where);
  // The earlier file compared with the new bytes as they are written.
  class EarlierBytes;
  FileSession* files_;
  std::unique_ptr<EarlierBytes> earlier_;
  bool in_place_ = false;
  bool truncated_ = false;
  bool flushed_ = false;  // bytes have gone to the handle
  std::string backup_path_;
  Mode mode_;
  std::string path_;
  std::string temporary_path_;
  int break_slot_ = -1;  // where a second keyboard break finds the temporary file
  std::unique_ptr<WriteHandle> handle_;
  std::string buffer_;
};

// What an OutputFile of `dos_path` would fail with at its construction (an
// entry that may not be replaced, a directory that is missing or refuses the
// new file), found without changing anything; nothing when the disk shows no
// reason.
std::optional<FailureContext> WhyNotWritable(FileSession& files, std::string_view dos_path);

// Deletes a file; a read-only one is error 5.
void DeleteFile(FileSession& files, std::string_view dos_path, Where where = Where::current());

// True when the two host paths hold the same bytes.
bool SameBytes(FileSession& files, const std::string& first_path, const std::string& second_path,
               Where where = Where::current());

// The process id in a temporary file name of the programs, 0 for any other
// name.
long TemporaryFileOwner(std::string_view name);

// Syncs, once each, the directories in which the run renamed files, so that
// the renames outlast a power loss; called as the run ends. A failure is a
// run-time failure when `check` is set and ignored otherwise (a run that is
// ending for another reason).
void SyncRenamedDirectories(FileSession& files, bool check, Where where = Where::current());

}  // namespace zent

#endif  // ZENT_COMMON_FILES_H_
