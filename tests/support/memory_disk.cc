/*
 * Models a file system in memory, with failures that a test can set up. Files, links, specials and
 * directories are held apart under normalized paths, and each operation answers with 0 or an errno
 * value. Write handles keep no bytes: they call back into the disk by path, where Append and Clear
 * change the file, while a read handle works on its own copy. Creating or changing a file's bytes
 * takes a fresh number from one shared version counter, which Stat reports. The write, scratch and
 * sync budgets belong to the disk, so all its handles draw on them together.
 */
#include "tests/support/memory_disk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zent {
namespace {

// Gives each path one spelling to serve as a key: "./MENUS/" becomes "MENUS", and "." becomes "",
// the root. A ".." is not resolved.
std::string Normalize(std::string path) {
  while (path.rfind("./", 0) == 0) path.erase(0, 2);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path == "." ? "" : path;
}

std::string Parent(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Length of the last part only: for "MENUS/TOP.MNU" it is 13 - 5 - 1 = 7.
std::size_t NameLength(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path.size() : path.size() - slash - 1;
}

class MemoryReadHandle : public ReadHandle {
 public:
  explicit MemoryReadHandle(std::string bytes) : bytes_(std::move(bytes)) {}
  // The end of the file is no error: 10 bytes read 4 at a time give 4, 4, 2 and then 0, each with
  // result 0.
  int Read(char* buffer, std::size_t size, std::size_t* got) override {
    *got = std::min(size, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, *got);
    position_ += *got;
    return 0;
  }
  int Close() override { return 0; }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

// Holds the path, not the file, so each write goes to whatever file has that path at the time and
// gives ENOENT when there is none. The disk must outlive the handle.
class MemoryWriteHandle : public WriteHandle {
 public:
  MemoryWriteHandle(MemoryDisk* disk, std::string path) : disk_(disk), path_(std::move(path)) {}
  int Write(const char* data, std::size_t size) override {
    return disk_->Append(path_, data, size);
  }
  int Sync() override { return disk_->SyncFile(); }
  int SetMode(unsigned) override { return 0; }
  int Truncate() override { return disk_->Clear(path_); }
  int Close() override { return 0; }

 private:
  MemoryDisk* disk_;
  std::string path_;
};

class MemoryScratchHandle : public ScratchHandle {
 public:
  explicit MemoryScratchHandle(long* budget) : budget_(budget) {}
  int WriteAt(std::uint64_t offset, const char* data, std::size_t size) override {
    if (*budget_ >= 0) {
      // A refused write spends nothing, so a smaller one may still fit afterwards. Append differs:
      // there a refusal uses up the budget.
      if (static_cast<long>(size) > *budget_) return ENOSPC;
      *budget_ -= static_cast<long>(size);
    }
    // Grows only when needed. Writing 10 bytes at offset 100 of an empty scratch makes 110 bytes,
    // the first 100 zero.
    if (bytes_.size() < offset + size) bytes_.resize(offset + size);
    std::memcpy(bytes_.data() + offset, data, size);
    return 0;
  }
  int ReadAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    // A read reaching past the end fails as a whole; no partial count is given.
    if (offset + size > bytes_.size()) return EIO;
    std::memcpy(buffer, bytes_.data() + offset, size);
    return 0;
  }

 private:
  long* budget_;
  std::string bytes_;
};

}  // namespace

int MemoryDisk::CreateScratch(std::unique_ptr<ScratchHandle>* out) {
  if (!scratch_available_) return ENOSYS;
  ++scratch_made_;
  *out = std::make_unique<MemoryScratchHandle>(&scratch_budget_);
  return 0;
}

void MemoryDisk::AddFile(const std::string& path, std::string bytes, bool writable) {
  std::string p = Normalize(path);
  AddDirectory(Parent(p));
  files_[p] = File{std::move(bytes), writable, next_version_++};
}

// Adds the ancestors too: "A/B" also adds "A". The loop stops at the root, which is never stored
// because DirectoryExists takes it as present.
void MemoryDisk::AddDirectory(const std::string& path) {
  std::string p = Normalize(path);
  while (!p.empty()) {
    directories_.insert(p);
    p = Parent(p);
  }
}

bool MemoryDisk::HasFile(const std::string& path) const {
  return files_.count(Normalize(path)) != 0;
}

// A missing file and an empty one both give an empty string; HasFile tells them apart.
std::string MemoryDisk::Bytes(const std::string& path) const {
  auto it = files_.find(Normalize(path));
  return it == files_.end() ? std::string() : it->second.bytes;
}

std::set<std::string> MemoryDisk::FilePaths() const {
  std::set<std::string> paths;
  for (const auto& [path, file] : files_) paths.insert(path);
  return paths;
}

bool MemoryDisk::DirectoryExists(const std::string& path) const {
  std::string p = Normalize(path);
  return p.empty() || directories_.count(p) != 0;
}

int MemoryDisk::OpenRead(const std::string& path, std::unique_ptr<ReadHandle>* out) {
  std::string p = Resolve(Normalize(path));
  if (DirectoryExists(p)) return EISDIR;
  if (specials_.count(p) != 0) return EPERM;
  auto it = files_.find(p);
  if (it == files_.end()) return ENOENT;
  *out = std::make_unique<MemoryReadHandle>(it->second.bytes);
  return 0;
}

int MemoryDisk::Create(const std::string& path, bool exclusive, std::unique_ptr<WriteHandle>* out) {
  std::string p = Normalize(path);
  if (NameLength(p) > name_limit_) return ENAMETOOLONG;
  // Must come before Resolve, which replaces the link's name with its target. An exclusive create
  // thus refuses even a link whose target is missing.
  if (exclusive && (links_.count(p) != 0 || specials_.count(p) != 0)) return EEXIST;
  p = Resolve(p);
  if (!DirectoryExists(Parent(p))) return ENOENT;
  if (DirectoryExists(p)) return EISDIR;
  if (specials_.count(p) != 0) return EPERM;
  auto it = files_.find(p);
  if (it != files_.end() && exclusive) return EEXIST;
  // Only a new name needs a writable directory; an existing file can be emptied in a read-only
  // one.
  if (it == files_.end() && !DirectoryWritable(Parent(p))) return EACCES;
  files_[p].bytes.clear();
  files_[p].version = next_version_++;
  *out = std::make_unique<MemoryWriteHandle>(this, p);
  return 0;
}

// Links are refused, not followed. The old bytes stay, and writes are added after them unless
// Truncate is called first.
int MemoryDisk::OpenInPlace(const std::string& path, std::unique_ptr<WriteHandle>* out) {
  std::string p = Normalize(path);
  if (links_.count(p) != 0 || specials_.count(p) != 0) return EPERM;
  if (DirectoryExists(p)) return EISDIR;
  auto it = files_.find(p);
  if (it == files_.end()) return ENOENT;
  if (!it->second.writable) return EACCES;
  *out = std::make_unique<MemoryWriteHandle>(this, p);
  return 0;
}

// A budget of 2 lets two syncs pass and fails the third with EIO; the budget then becomes -1, and
// later syncs succeed.
int MemoryDisk::SyncFile() {
  if (sync_budget_ == 0) {
    sync_budget_ = -1;
    return EIO;
  }
  if (sync_budget_ > 0) --sync_budget_;
  return 0;
}

int MemoryDisk::SyncDirectory(const std::string& directory) {
  std::string d = Normalize(directory);
  if (!DirectoryExists(d)) return ENOENT;
  synced_.push_back(d);
  return 0;
}

// Removes a link itself, not its target. A directory counts as not found here.
int MemoryDisk::Remove(const std::string& path) {
  std::string p = Normalize(path);
  bool exists = files_.count(p) != 0 || links_.count(p) != 0 || specials_.count(p) != 0;
  if (!exists) return ENOENT;
  if (!DirectoryWritable(Parent(p))) return EACCES;
  files_.erase(p);
  links_.erase(p);
  specials_.erase(p);
  return 0;
}

int MemoryDisk::Rename(const std::string& from, const std::string& to) {
  std::string source = Normalize(from);
  auto it = files_.find(source);
  if (it == files_.end()) return ENOENT;
  std::string target = Normalize(to);
  if (NameLength(target) > name_limit_) return ENAMETOOLONG;
  if (!DirectoryExists(Parent(target))) return ENOENT;
  if (DirectoryExists(target)) return EISDIR;
  if (!DirectoryWritable(Parent(source)) || !DirectoryWritable(Parent(target))) return EACCES;
  // Moved out before the erase, which destroys the entry. All checks are done by now, so a failed
  // rename changes nothing.
  File file = std::move(it->second);
  files_.erase(it);
  links_.erase(target);
  specials_.erase(target);
  files_[target] = std::move(file);
  return 0;
}

int MemoryDisk::Exchange(const std::string& a, const std::string& b) {
  if (!exchange_supported_) return EINVAL;
  auto first = files_.find(Normalize(a));
  auto second = files_.find(Normalize(b));
  if (first == files_.end() || second == files_.end()) return ENOENT;
  if (!DirectoryWritable(Parent(first->first)) || !DirectoryWritable(Parent(second->first))) {
    return EACCES;
  }
  // Swaps the whole entries, so version and writable flag travel with the bytes.
  std::swap(first->second, second->second);
  return 0;
}

int MemoryDisk::Stat(const std::string& path, EntryInfo* info) {
  std::string p = Resolve(Normalize(path));
  if (DirectoryExists(p)) {
    *info = EntryInfo{};
    info->is_directory = true;
    return 0;
  }
  if (specials_.count(p) != 0) {
    *info = EntryInfo{};
    info->is_special = true;
    return 0;
  }
  auto it = files_.find(p);
  if (it == files_.end()) return ENOENT;
  *info = EntryInfo{};
  // Looks up the path as given, since p is already the target. A link to a directory or special
  // has returned above without this flag.
  info->is_link = links_.count(Normalize(path)) != 0;
  info->writable = it->second.writable;
  info->version.file = it->second.version;
  info->version.size = static_cast<std::int64_t>(it->second.bytes.size());
  return 0;
}

int MemoryDisk::List(const std::string& directory, std::vector<std::string>* names) {
  std::string d = Normalize(directory);
  if (!DirectoryExists(d)) return ENOENT;
  names->clear();
  auto add_child = [&](const std::string& p) {
    // Takes direct children only: in "MENUS", "MENUS/TOP.MNU" is listed as "TOP.MNU" and
    // "MENUS/SUB/X" is passed over.
    if (!p.empty() && Parent(p) == d) {
      names->push_back(d.empty() ? p : p.substr(d.size() + 1));
    }
  };
  for (const auto& [p, file] : files_) add_child(p);
  for (const auto& [p, target] : links_) add_child(p);
  for (const std::string& p : specials_) add_child(p);
  for (const std::string& p : directories_) add_child(p);
  return 0;
}

int MemoryDisk::Append(const std::string& path, const char* data, std::size_t size) {
  if (write_budget_ >= 0) {
    if (static_cast<long>(size) > write_budget_) {
      // With 100 left, a write of 60 passes and a second of 60 stores nothing and sets the budget
      // to 0, so every later non-empty write fails too. A negative budget means no limit.
      write_budget_ = 0;
      return ENOSPC;
    }
    write_budget_ -= static_cast<long>(size);
  }
  auto it = files_.find(path);
  if (it == files_.end()) return ENOENT;
  it->second.bytes.append(data, size);
  it->second.version = next_version_++;
  return 0;
}

int MemoryDisk::Clear(const std::string& path) {
  auto it = files_.find(path);
  if (it == files_.end()) return ENOENT;
  it->second.bytes.clear();
  it->second.version = next_version_++;
  return 0;
}

void MemoryDisk::AddLink(const std::string& path, const std::string& target) {
  std::string p = Normalize(path);
  AddDirectory(Parent(p));
  // The target counts from the root of the disk, not from the link's directory, and need not
  // exist.
  links_[p] = Normalize(target);
}

bool MemoryDisk::HasLink(const std::string& path) const {
  return links_.count(Normalize(path)) != 0;
}

void MemoryDisk::AddSpecial(const std::string& path) {
  std::string p = Normalize(path);
  AddDirectory(Parent(p));
  specials_.insert(p);
}

void MemoryDisk::SetDirectoryWritable(const std::string& path, bool writable) {
  std::string p = Normalize(path);
  if (writable) {
    read_only_directories_.erase(p);
  } else {
    read_only_directories_.insert(p);
  }
}

int MemoryDisk::MayChangeEntries(const std::string& directory) {
  const std::string p = Resolve(Normalize(directory));
  if (!DirectoryExists(p)) return ENOENT;
  return DirectoryWritable(p) ? 0 : EACCES;
}

bool MemoryDisk::DirectoryWritable(const std::string& path) const {
  return read_only_directories_.count(Normalize(path)) == 0;
}

// Matches whole paths, so a link standing for a directory inside a path is not followed. The limit
// on hops ends a loop such as A to B to A, and the result is then still a link's name.
std::string MemoryDisk::Resolve(const std::string& path) const {
  std::string p = path;
  for (int hops = 0; hops < 40; ++hops) {
    auto it = links_.find(p);
    if (it == links_.end()) return p;
    p = it->second;
  }
  return p;
}

}  // namespace zent
