// A long sequence of fixed-size records, appended and then read back mostly
// in order, that keeps only two blocks of them in memory: the others lie in
// a scratch file (disk.h), which leaves nothing behind however the run ends.
// Where the disk has no scratch file, or one fails to be written, the
// records stay in memory instead, as many as there are.
#ifndef ZENT_COMMON_SCRATCH_LOG_H_
#define ZENT_COMMON_SCRATCH_LOG_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "common/failure.h"
#include "platform/disk.h"
#include "platform/host_error.h"

namespace zent {

// `Codec` turns a record into its kSize bytes and back:
//   static constexpr std::size_t kSize;
//   static void Put(const T& record, char* bytes);
//   static T Get(const char* bytes);
// A block that cannot be read back ends the run as any failed read does:
// with the run-time failure of the host error.
template <typename T, typename Codec, std::size_t kBlock = 4096>
class ScratchLog {
 public:
  // The scratch file is made on `disk`; a failed read-back of it ends the
  // run on `console`.
  ScratchLog(Disk& disk, Console& console) : disk_(disk), console_(console) {}
  ScratchLog(const ScratchLog&) = delete;
  ScratchLog& operator=(const ScratchLog&) = delete;
  ScratchLog& operator=(std::initializer_list<T> records) {
    clear();
    for (const T& record : records) push_back(record);
    return *this;
  }

  bool empty() const { return size() == 0; }
  std::size_t size() const { return set_aside_ + tail_.size(); }
  // The last record, which is always in memory. Not when empty.
  T& back() { return tail_.back(); }
  void push_back(const T& record) {
    if (tail_.size() == kBlock && SetAside()) tail_.clear();
    tail_.push_back(record);
  }
  // Record `index` (< size()). A record set aside is read with its block.
  T operator[](std::size_t index) const {
    if (index >= set_aside_) return tail_[index - set_aside_];
    const std::size_t block = index / kBlock;
    if (block != cached_block_) Load(block);
    return cache_[index % kBlock];
  }
  void clear() {
    tail_.clear();
    cache_.clear();
    cached_block_ = kNone;
    set_aside_ = 0;
    file_.reset();
    no_file_ = false;
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static constexpr std::size_t kBlockBytes = kBlock * Codec::kSize;

  // Writes the full tail after the blocks set aside; false when it stays.
  bool SetAside() {
    if (!file_ && (no_file_ || disk_.CreateScratch(&file_) != 0)) {
      no_file_ = true;
      return false;
    }
    std::string bytes(kBlockBytes, '\0');
    for (std::size_t i = 0; i < kBlock; ++i) Codec::Put(tail_[i], bytes.data() + i * Codec::kSize);
    const std::uint64_t offset = static_cast<std::uint64_t>(set_aside_) * Codec::kSize;
    if (file_->WriteAt(offset, bytes.data(), bytes.size()) != 0) {
      // What is set aside already stays readable; the rest stays here.
      no_file_ = true;
      return false;
    }
    set_aside_ += kBlock;
    return true;
  }
  void Load(std::size_t block) const {
    std::string bytes(kBlockBytes, '\0');
    cache_.assign(kBlock, T{});
    cached_block_ = block;
    const std::uint64_t offset = static_cast<std::uint64_t>(block) * kBlockBytes;
    if (const int error = file_->ReadAt(offset, bytes.data(), bytes.size()); error != 0) {
      CheckBreak(console_);
      RuntimeFailure(console_, DosErrorFromErrno(error),
                     FailureContext{"scratch file", "cannot read", error, ""},
                     FailurePlace{FileKind::kOther, FileOperation::kRead});
    }
    for (std::size_t i = 0; i < kBlock; ++i)
      cache_[i] = Codec::Get(bytes.data() + i * Codec::kSize);
  }

  Disk& disk_;
  Console& console_;
  std::vector<T> tail_;  // the records after those set aside
  std::size_t set_aside_ = 0;
  std::unique_ptr<ScratchHandle> file_;
  bool no_file_ = false;  // set aside no more
  mutable std::vector<T> cache_;
  mutable std::size_t cached_block_ = kNone;
};

}  // namespace zent

#endif  // ZENT_COMMON_SCRATCH_LOG_H_
