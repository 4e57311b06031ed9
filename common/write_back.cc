#include "common/write_back.h"

#include <utility>

#include "common/failure.h"

namespace zent {

void WriteBackQueue::CloseOldest() {
  try {
    waiting_.front()->Close();
  } catch (const ProgramEnd& end) {
    // A keyboard break is seen before the file is touched, and the file
    // stays queued to go in place as the queue goes away; any other end
    // leaves it (and so every later file) out.
    if (end.exit_code != kExitBreak) failed_ = true;
    throw;
  }
  waiting_.pop_front();
  if (started_ > 0) --started_;
}

void WriteBackQueue::StartSyncs() {
  for (std::size_t i = started_; i < waiting_.size(); ++i) waiting_[i]->StartSync();
  started_ = waiting_.size();
}

void WriteBackQueue::Add(std::unique_ptr<OutputFile> file) {
  // A file written in place changes as soon as it is written: it may be
  // written only once every file before it is in place, and so is closed at
  // once, after them.
  if (file->writes_in_place()) {
    Finish();
    file->Close();
    return;
  }
  file->StartWriteBack();
  waiting_.push_back(std::move(file));
  // Each file waiting holds a descriptor: under a low limit on open files
  // fewer wait, so that the files the run opens next (the next menu file, a
  // directory listing) open as when each file was closed at once.
  // Room for every file that may wait and the spare ones, seen once, holds
  // for the run: what else the run keeps open does not grow while files are
  // handed over. Without that room each hand-over looks again.
  constexpr int kSpareDescriptors = 2;
  if (!room_for_all_) {
    const std::size_t more = in_flight_ >= waiting_.size() ? in_flight_ - waiting_.size() : 0;
    room_for_all_ = files_.disk.CanOpenMore(static_cast<int>(more) + kSpareDescriptors);
  }
  while (!*room_for_all_ && !waiting_.empty() && !files_.disk.CanOpenMore(kSpareDescriptors)) {
    CloseOldest();
  }
  // A group complete: the one before it, whose waits began when it was
  // complete, goes in place, and the waits of this one begin together.
  const std::size_t group = in_flight_ > 1 ? in_flight_ / 2 : 1;
  if (waiting_.size() - started_ >= group) {
    while (started_ > 0) CloseOldest();
    StartSyncs();
  }
}

void WriteBackQueue::Finish() {
  StartSyncs();
  while (!waiting_.empty()) CloseOldest();
}

WriteBackQueue::~WriteBackQueue() {
  // The run is ending early: the files that were complete before the end
  // still go in place, up to one that fails to. That one has ended the run
  // already, or ends it now without a second report on the screen (its line
  // on standard error says what failed); the temporary files of it and of
  // those after it go as the files go.
  const EndAlreadyShown end_shown(files_.console);
  try {
    if (!failed_) StartSyncs();
    while (!failed_ && !waiting_.empty()) CloseOldest();
  } catch (const ProgramEnd&) {
  }
}

}  // namespace zent
