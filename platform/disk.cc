#include "platform/disk.h"

#include <algorithm>

namespace zent {
namespace {

// Reads `handle` to its end into `bytes` from their start (`bytes` made
// larger while the file fills it, `*size` the bytes it gave), at most
// `limit` bytes: Read's error, or 0.
int ReadToEnd(ReadHandle& handle, std::string& bytes, std::size_t* size, std::size_t limit) {
  *size = 0;
  while (*size < limit) {
    if (*size == bytes.size()) bytes.resize(std::max<std::size_t>(2 * bytes.size(), 1));
    std::size_t got = 0;
    const std::size_t room = std::min(bytes.size(), limit) - *size;
    if (const int error = handle.Read(bytes.data() + *size, room, &got); error != 0) {
      return error;
    }
    if (got == 0) return 0;
    *size += got;
  }
  return 0;
}

}  // namespace

int Disk::ReadWhole(const std::string& path, std::string& bytes, std::size_t* size,
                    ReadStep* failed, std::size_t limit) {
  *size = 0;
  std::unique_ptr<ReadHandle> handle;
  if (const int error = OpenRead(path, &handle); error != 0) {
    *failed = ReadStep::kOpen;
    return error;
  }
  if (const int error = ReadToEnd(*handle, bytes, size, limit); error != 0) {
    *failed = ReadStep::kRead;
    return error;
  }
  if (const int error = handle->Close(); error != 0) {
    *failed = ReadStep::kClose;
    return error;
  }
  return 0;
}

}  // namespace zent
