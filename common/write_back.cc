#include "common/write_back.h"

#include <utility>

namespace zent {

void WriteBackQueue::Add(std::unique_ptr<OutputFile> file, Where where) {
  file->StartWriteBack(where);
  waiting_.push_back(std::move(file));
  while (waiting_.size() > in_flight_) {
    std::unique_ptr<OutputFile> oldest = std::move(waiting_.front());
    waiting_.pop_front();
    oldest->Close(where);
  }
}

void WriteBackQueue::Finish(Where where) {
  while (!waiting_.empty()) {
    std::unique_ptr<OutputFile> oldest = std::move(waiting_.front());
    waiting_.pop_front();
    oldest->Close(where);
  }
}

WriteBackQueue::~WriteBackQueue() {
  // The run is ending early: the files that were complete before the end
  // still go in place. One that fails to has ended the run already with its
  // report; its temporary file goes with it.
  while (!waiting_.empty()) {
    std::unique_ptr<OutputFile> oldest = std::move(waiting_.front());
    waiting_.pop_front();
    try {
      oldest->Close();
    } catch (const ProgramEnd&) {
    }
  }
}

}  // namespace zent
