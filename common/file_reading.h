// Files read by the programs: a file through a buffer, text files by lines
// and files of fixed-size records.
//
// Text files read: a line ends at a carriage return, and a line feed directly
// after it is skipped with it; a lone line feed is part of the line. A file
// that holds no carriage return at all (made on Unix) has its lines ended by
// line feeds instead. Ctrl-Z (0x1A) or the physical end ends the file; a last
// line without a line end is still read.
#ifndef ZENT_COMMON_FILE_READING_H_
#define ZENT_COMMON_FILE_READING_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/failure.h"
#include "common/file_session.h"
#include "platform/disk.h"

namespace zent {

// A file read from the start, through a buffer.
class InputFile {
 public:
  InputFile(FileSession& files, std::string_view dos_path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The next byte without taking it; -1 at the physical end.
  // Defined here: the readers of text ask for every line end.
  int Peek() {
    if (position_ >= filled_ && !at_end_) Fill();
    if (position_ >= filled_) return -1;
    return static_cast<unsigned char>(buffer_[position_]);
  }
  int Get() {
    const int c = Peek();
    if (c >= 0) ++position_;
    return c;
  }
  // Takes up to `size` bytes; fewer only at the physical end. A request of
  // the buffer's size or more, with nothing read ahead, is read straight
  // into `out`.
  std::size_t Take(char* out, std::size_t size);
  // The bytes read ahead and not yet taken (read first when there are none);
  // empty at the physical end. Skip takes `count` of them.
  std::string_view Ahead() {
    if (position_ >= filled_ && !at_end_) Fill();
    return std::string_view(buffer_.get() + position_, filled_ - position_);
  }
  void Skip(std::size_t count) { position_ += count; }
  void Close();
  const std::string& path() const { return path_; }
  FileSession& files() const { return files_; }

 private:
  void Fill();
  FileSession& files_;
  std::string path_;
  std::unique_ptr<ReadHandle> handle_;
  std::unique_ptr<char[]> buffer_;
  std::size_t filled_ = 0;
  std::size_t position_ = 0;
  bool at_end_ = false;
};

// Reads the whole file `path` into `bytes` from their start, as
// Disk::ReadWhole does: true, with `*size` the bytes the file held, or false
// when no entry of that name exists. `path` is a DOS path on entry and the
// host path of the file read on return, in the caller's string so that the
// many small files of a run cost no allocation of their own. The file is
// found, opened, read and closed as InputFile does it, and fails as it
// fails.
// At most `limit` bytes are read.
bool ReadFileIfExists(FileSession& files, std::string& path, std::string& bytes, std::size_t* size,
                      std::size_t limit = SIZE_MAX);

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
  TextReader(FileSession& files, std::string_view dos_path);
  // True at the physical end or before a Ctrl-Z.
  bool AtEnd();
  // The next line into `line` (its storage used again), cut to `max_length`
  // characters; the rest of it is skipped. At the end of the file: the empty
  // text.
  void ReadLine(std::string& line, std::size_t max_length);
  void Close();
  // Every line read from now on passes through `decoder`.
  void DecodeWith(std::unique_ptr<LineDecoder> decoder) { decoder_ = std::move(decoder); }

 private:
  std::unique_ptr<InputFile> file_;
  bool unix_lines_ = false;
  std::unique_ptr<LineDecoder> decoder_;
};

// The run-time failure of a file of `record_size`-byte records whose last
// record holds only `got` bytes: error 100, told in words with the path.
[[noreturn]] void ShortRecordFailure(FileSession& files, const std::string& host_path,
                                     std::size_t record_size, std::size_t got);

// A file of fixed-size records, read from the start.
class RecordReader {
 public:
  RecordReader(FileSession& files, std::string_view dos_path, std::size_t record_size);
  // The next record; a short last record is run-time error 100.
  std::string Read();
  void Close();

 private:
  InputFile file_;
  std::size_t record_size_;
};

// True when the two host paths hold the same bytes.
bool SameBytes(FileSession& files, const std::string& first_path, const std::string& second_path);

// Says on standard error, one line each, which of the text files that the
// run read are no longer what they were when it first opened them (saved or
// removed by someone else meanwhile): the run's results come from the
// earlier text. Called as the run ends.
void TellChangedTextFiles(FileSession& files);

}  // namespace zent

#endif  // ZENT_COMMON_FILE_READING_H_
