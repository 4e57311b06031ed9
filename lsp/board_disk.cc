/*
 * Answers a check's reads from two layers: the texts handed over at construction, and the host
 * disk for a path they lack. Resolve gives both the key looked up in open_files_ and the path
 * passed to the host, so the keys must be spelled as Resolve spells them. List merges the two
 * layers instead of choosing one. open_files_ stays as constructed, which lets Stat keep each hash
 * it computes; it does so without a lock, so one BoardDisk serves one thread.
 */
#include "lsp/board_disk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/host_paths.h"
#include "common/text_hash.h"
#include "lsp/documents.h"

namespace zent::lsp {
namespace {

// Shares ownership of the text, so a handle stays readable after the disk that opened it is gone.
class TextReadHandle : public ReadHandle {
 public:
  explicit TextReadHandle(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}
  // The end is told by *got being 0 with a return of 0: 8 bytes read 3 at a time come as 3, 3, 2,
  // then 0.
  int Read(char* buffer, std::size_t size, std::size_t* got) override {
    *got = std::min(size, bytes_->size() - position_);
    std::memcpy(buffer, bytes_->data() + position_, *got);
    position_ += *got;
    return 0;
  }
  int Close() override { return 0; }

 private:
  std::shared_ptr<const std::string> bytes_;
  std::size_t position_ = 0;
};

}  // namespace

BoardDisk::BoardDisk(std::string board,
                     std::map<std::string, std::shared_ptr<const std::string>> open_files,
                     Disk& host)
    : board_(std::move(board)), open_files_(std::move(open_files)), host_(host) {}

std::string BoardDisk::Resolve(const std::string& path) const {
  std::string_view rest = path;
  while (rest.starts_with("./")) rest.remove_prefix(2);
  if (rest == ".") rest = "";
  if (rest.starts_with("/")) return std::string(rest);
#ifdef _WIN32
  // "C:/x" is absolute too.
  if (rest.size() >= 2 && rest[1] == ':') return std::string(rest);
#endif
  if (rest.empty()) return board_;
  // The root already ends in its slash: X below "/" is "/X", not "//X".
  return board_ == "/" ? "/" + std::string(rest) : board_ + "/" + std::string(rest);
}

int BoardDisk::OpenRead(const std::string& path, std::unique_ptr<ReadHandle>* out) {
  const std::string resolved = Resolve(path);
  if (auto it = open_files_.find(resolved); it != open_files_.end()) {
    *out = std::make_unique<TextReadHandle>(it->second);
    return 0;
  }
  return host_.OpenRead(resolved, out);
}

int BoardDisk::Create(const std::string&, bool, std::unique_ptr<WriteHandle>*) { return EROFS; }
int BoardDisk::OpenInPlace(const std::string&, std::unique_ptr<WriteHandle>*) { return EROFS; }
int BoardDisk::SyncDirectory(const std::string&) { return EROFS; }
int BoardDisk::Remove(const std::string&) { return EROFS; }
int BoardDisk::Rename(const std::string&, const std::string&) { return EROFS; }

int BoardDisk::Stat(const std::string& path, EntryInfo* info) {
  const std::string resolved = Resolve(path);
  if (auto it = open_files_.find(resolved); it != open_files_.end()) {
    *info = EntryInfo{};
    info->version.size = static_cast<std::int64_t>(it->second->size());
    // The same text is the same version; any change is another.
    auto [hash, added] = text_hashes_.try_emplace(resolved, 0);
    // Only a newly added entry is hashed; later calls reuse the value.
    if (added) hash->second = TextHash(*it->second);
    info->version.file = hash->second;
    return 0;
  }
  return host_.Stat(resolved, info);
}

int BoardDisk::MayChangeEntries(const std::string& directory) {
  return host_.MayChangeEntries(Resolve(directory));
}

int BoardDisk::List(const std::string& directory, std::vector<std::string>* names) {
  const std::string resolved = Resolve(directory);
  names->clear();
  // The error is held back, since open documents may still supply names.
  const int error = host_.List(resolved, names);
  bool added = false;
  for (const auto& [path, bytes] : open_files_) {
    if (DirectoryOf(path) != resolved) continue;
    std::string name = BaseNameOf(path);
    if (std::find(names->begin(), names->end(), name) == names->end()) {
      names->push_back(std::move(name));
      added = true;
    }
  }
  // One added name makes the listing a success, even where the host failed because it lacks the
  // directory.
  return added ? 0 : error;
}

}  // namespace zent::lsp
