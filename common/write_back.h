// Files replaced whole, completed a group at a time: the wait for a group of
// files to reach the device overlaps the work on the group after it, and
// their durability waits, begun together, share the file system's journal
// commits. Each file is complete and in place or not there at all, in the
// order handed over, exactly as when each was closed at once.
#ifndef ZENT_COMMON_WRITE_BACK_H_
#define ZENT_COMMON_WRITE_BACK_H_

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>

#include "common/files.h"

namespace zent {

// A file handed over is complete: its write-back to the device starts at
// once. When half of `in_flight` files have been handed over since the last
// group began its waits, that last group is closed (each file made durable,
// then renamed into place, as OutputFile::Close does), in the order the files
// were handed over, and the durability waits of the new group begin together;
// Finish closes every file that waits. A file leaves the queue only once it is
// in place. When the run ends early (a keyboard break, a failure in the work
// on a later file), every file handed over before the end is still closed and
// renamed, in order, as the queue goes away; a power loss leaves every file
// old or new, none in place before an earlier one (each rename comes after
// the file is durable, and the renames of one directory reach the device in
// the order made). What is shown stays the same too, except that a failure
// of the durability wait itself (a device error) is met up to `in_flight`
// files later than when each was closed at once, at the first file whose wait
// failed; then neither that file nor any handed over after it goes in place.
// A file written in place (files.h) is not kept waiting: it is closed at
// once, after every file before it.
class WriteBackQueue {
 public:
  // At most `in_flight` files wait; each holds a temporary file, and a
  // second keyboard break must find them all (keyboard_break.h). Enough wait
  // together for their durability waits to share the file system's journal
  // commits (the host's run in the background, disk.h). The files are
  // those of the run `files`.
  explicit WriteBackQueue(FileSession& files, std::size_t in_flight = 128)
      : files_(files), in_flight_(in_flight) {}
  ~WriteBackQueue();
  WriteBackQueue(const WriteBackQueue&) = delete;
  WriteBackQueue& operator=(const WriteBackQueue&) = delete;

  // Takes a complete file (OutputFile::Mode::kReplaceWhole).
  void Add(std::unique_ptr<OutputFile> file);
  // Closes every file that waits.
  void Finish();

 private:
  // Puts the oldest file in place and only then lets it go.
  void CloseOldest();
  // Begins the durability waits of the files that wait without one.
  void StartSyncs();

  FileSession& files_;
  std::size_t in_flight_;
  std::deque<std::unique_ptr<OutputFile>> waiting_;
  // How many of the oldest files have their durability waits begun.
  std::size_t started_ = 0;
  bool failed_ = false;  // a file could not be put in place
  // Whether the open-file limit leaves room for every file that may wait,
  // found at the first hand-over.
  std::optional<bool> room_for_all_;
};

}  // namespace zent

#endif  // ZENT_COMMON_WRITE_BACK_H_
