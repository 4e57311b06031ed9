// Files replaced whole, completed a few at a time: the wait for a file to
// reach the device overlaps the work on the files after it.
//
// A file handed over is complete: its write-back to the device starts at
// once, and it is closed (made durable, then renamed into place, as
// OutputFile::Close does) when more than `in_flight` files wait, in the order
// they were handed over, or at Finish. A file leaves the queue only once it
// is in place. When the run ends early (a keyboard break, a failure in the
// work on a later file), every file handed over before the end is still
// closed and renamed, in order, as the queue goes away: each file is complete
// and in place or not there at all, exactly as when each was closed at once,
// and a power loss leaves every file old or new. What is shown stays the
// same too, except that a failure of the durability wait itself (a device
// error) is met up to `in_flight` files later than when each was closed at
// once; then neither that file nor any handed over after it goes in place,
// so the files in place are still those handed over before some point. A
// file written in place (files.h) is not kept waiting: it is closed at once,
// after every file before it.
#ifndef ZENT_COMMON_WRITE_BACK_H_
#define ZENT_COMMON_WRITE_BACK_H_

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>

#include "common/files.h"

namespace zent {

class WriteBackQueue {
 public:
  // At most `in_flight` files wait; each holds a temporary file, and a
  // second keyboard break must find them all (keyboard_break.h).
  explicit WriteBackQueue(std::size_t in_flight = 6) : in_flight_(in_flight) {}
  ~WriteBackQueue();
  WriteBackQueue(const WriteBackQueue&) = delete;
  WriteBackQueue& operator=(const WriteBackQueue&) = delete;

  // Takes a complete file (OutputFile::Mode::kReplaceWhole).
  void Add(std::unique_ptr<OutputFile> file, Where where = Where::current());
  // Closes every file that waits.
  void Finish(Where where = Where::current());

 private:
  // Puts the oldest file in place and only then lets it go.
  void CloseOldest(Where where);

  std::size_t in_flight_;
  std::deque<std::unique_ptr<OutputFile>> waiting_;
  bool failed_ = false;  // a file could not be put in place
  // Whether the open-file limit leaves room for every file that may wait,
  // found at the first hand-over.
  std::optional<bool> room_for_all_;
};

}  // namespace zent

#endif  // ZENT_COMMON_WRITE_BACK_H_
