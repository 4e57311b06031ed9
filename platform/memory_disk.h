// An in-memory Disk for tests: files and directories in maps, with the
// host's error numbers, read-only files and a way to make writes fail as on a
// full disk.
#ifndef ZENT_PLATFORM_MEMORY_DISK_H_
#define ZENT_PLATFORM_MEMORY_DISK_H_

#include <map>
#include <set>
#include <string>

#include "platform/disk.h"

namespace zent {

class MemoryDisk : public Disk {
 public:
  struct File {
    std::string bytes;
    bool writable = true;
  };

  // Paths are normalised: "./x" and "x" name the same file; "" and "." are
  // the current directory, which always exists.
  void AddFile(const std::string& path, std::string bytes, bool writable = true);
  void AddDirectory(const std::string& path);
  bool HasFile(const std::string& path) const;
  // The bytes of a file (empty when there is none).
  std::string Bytes(const std::string& path) const;
  // All file paths, sorted.
  std::set<std::string> FilePaths() const;
  // After this many more bytes have been written (to any file), writes fail
  // with ENOSPC. Negative: no limit.
  void FailWritesAfter(long bytes) { write_budget_ = bytes; }

  int OpenRead(const std::string& path, std::unique_ptr<ReadHandle>* out) override;
  int Create(const std::string& path, bool exclusive, std::unique_ptr<WriteHandle>* out) override;
  int Remove(const std::string& path) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Stat(const std::string& path, EntryInfo* info) override;
  int List(const std::string& directory, std::vector<std::string>* names) override;

  // Used by the write handles.
  int Append(const std::string& path, const char* data, std::size_t size);

 private:
  bool DirectoryExists(const std::string& path) const;
  std::map<std::string, File> files_;
  std::set<std::string> directories_;
  long write_budget_ = -1;
};

}  // namespace zent

#endif  // ZENT_PLATFORM_MEMORY_DISK_H_
