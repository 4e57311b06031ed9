// An in-memory Disk for tests: files and directories in maps, with the
// host's error numbers, read-only files and a way to make writes fail as on a
// full disk. It also models what the file layer must be careful about:
// symbolic links (followed by reads and by a create that is not exclusive,
// never by an exclusive create, which meets them as existing entries),
// entries that are no regular file (a FIFO), directories without write
// permission, a limit on the length of a name and the directories synced.
#ifndef ZENT_TESTS_SUPPORT_MEMORY_DISK_H_
#define ZENT_TESTS_SUPPORT_MEMORY_DISK_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/disk.h"

namespace zent {

class MemoryDisk : public Disk {
 public:
  struct File {
    std::string bytes;
    bool writable = true;
    // Given anew whenever the file is made or written, kept by a rename: as
    // the host's file identity and modification time together.
    std::uint64_t version = 0;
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
  // After this many more files have been synced, the next sync fails with
  // EIO (a device error met by the durability wait), once. Negative: never.
  void FailSyncsAfter(long syncs) { sync_budget_ = syncs; }
  // Whether CreateScratch gives scratch files (ENOSYS when not), and how
  // many bytes they may hold in all before a write fails with ENOSPC.
  void SetScratch(bool available, long budget = -1) {
    scratch_available_ = available;
    scratch_budget_ = budget;
  }
  // The scratch files made so far.
  int ScratchFilesMade() const { return scratch_made_; }
  // A symbolic link at `path` to `target` (a path of this disk).
  void AddLink(const std::string& path, const std::string& target);
  bool HasLink(const std::string& path) const;
  // An entry that is neither a file nor a directory, such as a FIFO.
  void AddSpecial(const std::string& path);
  // A directory whose entries cannot be added, removed or renamed (its files
  // can still be written).
  void SetDirectoryWritable(const std::string& path, bool writable);
  // Names (the last part of a path) longer than this are ENAMETOOLONG.
  void SetNameLimit(std::size_t limit) { name_limit_ = limit; }
  // The directories synced so far, in order ("" is the current directory).
  const std::vector<std::string>& SyncedDirectories() const { return synced_; }

  int OpenRead(const std::string& path, std::unique_ptr<ReadHandle>* out) override;
  int Create(const std::string& path, bool exclusive, std::unique_ptr<WriteHandle>* out) override;
  int OpenInPlace(const std::string& path, std::unique_ptr<WriteHandle>* out) override;
  int SyncDirectory(const std::string& directory) override;
  int Remove(const std::string& path) override;
  int Rename(const std::string& from, const std::string& to) override;
  // Swaps two files; EINVAL after SetExchangeSupported(false), as on a file
  // system that cannot.
  int Exchange(const std::string& a, const std::string& b) override;
  void SetExchangeSupported(bool supported) { exchange_supported_ = supported; }
  int Stat(const std::string& path, EntryInfo* info) override;
  int List(const std::string& directory, std::vector<std::string>* names) override;
  int MayChangeEntries(const std::string& directory) override;
  int CreateScratch(std::unique_ptr<ScratchHandle>* out) override;

  // Used by the write handles.
  int Append(const std::string& path, const char* data, std::size_t size);
  int Clear(const std::string& path);
  int SyncFile();

 private:
  bool DirectoryExists(const std::string& path) const;
  bool DirectoryWritable(const std::string& path) const;
  // The path a link at `path` leads to (links followed), or `path` itself.
  std::string Resolve(const std::string& path) const;
  std::map<std::string, std::string> links_;
  std::set<std::string> specials_;
  std::set<std::string> read_only_directories_;
  std::vector<std::string> synced_;
  std::size_t name_limit_ = 255;
  std::map<std::string, File> files_;
  std::set<std::string> directories_;
  bool exchange_supported_ = true;
  long write_budget_ = -1;
  long sync_budget_ = -1;
  bool scratch_available_ = true;
  long scratch_budget_ = -1;
  int scratch_made_ = 0;
  std::uint64_t next_version_ = 1;
};

}  // namespace zent

#endif  // ZENT_TESTS_SUPPORT_MEMORY_DISK_H_
