// The host file system through POSIX calls.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/disk.h"
#include "platform/keyboard_break.h"
#include "platform/posix/posix_sync_pool.h"

namespace zent {
namespace {

class PosixReadHandle : public ReadHandle {
 public:
  // `size`: the file's size when it was opened.
  PosixReadHandle(int fd, off_t size) : fd_(fd), left_(size) {}
  ~PosixReadHandle() override {
    if (fd_ >= 0) ::close(fd_);
  }
  int Read(char* buffer, std::size_t size, std::size_t* got) override {
    // A read that stopped short exactly at the size the file had when it
    // was opened has met the end: the read that would give 0 is spared.
    if (at_end_) {
      *got = 0;
      return 0;
    }
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) {
        *got = static_cast<std::size_t>(n);
        left_ -= n;
        at_end_ = n > 0 && static_cast<std::size_t>(n) < size && left_ == 0;
        return 0;
      }
      // A keyboard break interrupts a read that waits (a pipe, a device).
      if (errno != EINTR || BreakPending()) return errno;
    }
  }
  int Close() override {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
  off_t left_;  // of the size at the open, may go below 0 when the file grew
  bool at_end_ = false;
};

// A file written. Its durability wait may run in the background from
// StartSync on (posix_sync_pool.h); Sync then takes that wait's result,
// and waits again itself only for what changed after it began. A failed wait
// fails every later Sync too: once the device has lost written bytes, a
// second fsync may well succeed without them.
class PosixWriteHandle : public WriteHandle {
 public:
  PosixWriteHandle(int fd, SyncPool* syncs) : fd_(fd), syncs_(syncs) {}
  ~PosixWriteHandle() override {
    if (fd_ >= 0) PosixWriteHandle::Close();
  }
  int Write(const char* data, std::size_t size) override {
    changed_ = true;
    while (size > 0) {
      ssize_t n = ::write(fd_, data, size);
      if (n < 0) {
        if (errno == EINTR && !BreakPending()) continue;
        return errno;
      }
      if (n == 0) return ENOSPC;
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return 0;
  }
  int Sync() override {
    if (sync_error_ == 0 && in_background_) {
      in_background_ = false;
      sync_error_ = syncs_->Wait(&job_);
      if (sync_error_ == 0 && !changed_) return 0;
    }
    if (sync_error_ == 0) sync_error_ = ::fsync(fd_) == 0 ? 0 : errno;
    if (sync_error_ == 0) changed_ = false;
    return sync_error_;
  }
  void StartWriteBack() override {
#ifdef SYNC_FILE_RANGE_WRITE
    // Starting the write-back allocates the file's blocks: a worker does it,
    // not the run's own thread.
    if (syncs_ == nullptr || writing_back_) return;
    const int fd = fd_;
    write_back_.work = [fd] {
      (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
      return 0;
    };
    writing_back_ = true;
    syncs_->Submit(&write_back_);
#endif
  }
  void StartSync() override {
    if (syncs_ == nullptr || in_background_ || sync_error_ != 0) return;
    const int fd = fd_;
    job_.work = [fd] { return ::fsync(fd) == 0 ? 0 : errno; };
    changed_ = false;
    in_background_ = true;
    syncs_->Submit(&job_);
  }
  // A new file mostly has the owner and mode asked for already: one fstat
  // spares the change, which would be written to the journal all the same.
  int SetOwner(std::uint32_t owner, std::uint32_t group) override {
    if (const struct stat* now = Status();
        now != nullptr && now->st_uid == owner && now->st_gid == group) {
      return 0;
    }
    changed_ = true;
    status_known_ = false;
    return ::fchown(fd_, static_cast<uid_t>(owner), static_cast<gid_t>(group)) == 0 ? 0 : errno;
  }
  int SetMode(unsigned mode) override {
    if (const struct stat* now = Status(); now != nullptr && (now->st_mode & 07777) == mode) {
      return 0;
    }
    changed_ = true;
    status_known_ = false;
    return ::fchmod(fd_, static_cast<mode_t>(mode)) == 0 ? 0 : errno;
  }
  int Truncate() override {
    changed_ = true;
    return ::ftruncate(fd_, 0) == 0 ? 0 : errno;
  }
  int Close() override {
    // The background work uses the descriptor: it is done with first.
    if (writing_back_) syncs_->Withdraw(&write_back_);
    writing_back_ = false;
    if (in_background_) syncs_->Withdraw(&job_);
    in_background_ = false;
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  // The file's status as an fstat found it after its latest change of
  // owner or mode; null when the fstat fails.
  const struct stat* Status() {
    if (!status_known_) status_known_ = ::fstat(fd_, &status_) == 0;
    return status_known_ ? &status_ : nullptr;
  }

  int fd_;
  SyncPool* syncs_;  // null: every wait is Sync's own
  struct stat status_ {};
  bool status_known_ = false;
  SyncPool::Job job_;
  SyncPool::Job write_back_;  // started, never waited for but by Close
  bool writing_back_ = false;
  bool in_background_ = false;
  bool changed_ = true;  // since the background wait began
  int sync_error_ = 0;
};

// Threads for the durability waits in the background: enough for many
// fsyncs to be under way together. Each may carry a journal commit for many
// files; where there is no journal each writes its own file's blocks and
// asks for its own cache flush, and the device takes flushes that come
// together as one (docs/speed.md has the measurements).
constexpr int kSyncThreads = 16;

class PosixScratchHandle : public ScratchHandle {
 public:
  explicit PosixScratchHandle(int fd) : fd_(fd) {}
  ~PosixScratchHandle() override { ::close(fd_); }
  int WriteAt(std::uint64_t offset, const char* data, std::size_t size) override {
    while (size > 0) {
      ssize_t n = ::pwrite(fd_, data, size, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      if (n == 0) return ENOSPC;
      data += n;
      offset += static_cast<std::uint64_t>(n);
      size -= static_cast<std::size_t>(n);
    }
    return 0;
  }
  int ReadAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    while (size > 0) {
      ssize_t n = ::pread(fd_, buffer, size, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      if (n == 0) return EIO;  // shorter than written
      buffer += n;
      offset += static_cast<std::uint64_t>(n);
      size -= static_cast<std::size_t>(n);
    }
    return 0;
  }

 private:
  int fd_;
};

std::int64_t Nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + static_cast<std::int64_t>(t.tv_nsec);
}

std::string OrCurrent(const std::string& path) { return path.empty() ? "." : path; }

int EndNonBlocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
  return 0;
}

// 0 for a regular file, its size in `*size` when that is given; EISDIR for
// a directory, EPERM for any other entry.
int RegularFileError(int fd, off_t* size = nullptr) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return EPERM;
  if (size != nullptr) *size = st.st_size;
  return 0;
}

// Opens `path` to read when it is a regular file: the descriptor and the
// file's size then; otherwise nothing is left open.
int OpenRegularToRead(const std::string& path, int* fd, off_t* size) {
  // Without O_NONBLOCK the open of a FIFO would wait for a writer. Only a
  // regular file is kept, and O_NONBLOCK does not change how a regular
  // file is read, so the flag stays.
  do {
    *fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (*fd < 0 && errno == EINTR && !BreakPending());
  if (*fd < 0) return errno;
  if (const int error = RegularFileError(*fd, size); error != 0) {
    ::close(*fd);
    *fd = -1;
    return error;
  }
  return 0;
}

// An entry opened with O_NONBLOCK (so that a FIFO does not wait for its
// other end) is kept when it is a regular file, blocking again; otherwise it
// is closed, and the reason returned.
int KeepIfRegular(int fd) {
  int error = RegularFileError(fd);
  if (error == 0) error = EndNonBlocking(fd);
  if (error != 0) ::close(fd);
  return error;
}

// A new file of the superuser in a directory of another owner takes that
// directory's owner and group; a failure leaves it as it is.
void GiveDirectoryOwner(int fd, const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : path.substr(0, slash);
  struct stat st;
  if (::stat(directory.c_str(), &st) != 0 || st.st_uid == 0) return;
  (void)!::fchown(fd, st.st_uid, st.st_gid);
}

class PosixDisk : public Disk {
 public:
  bool HoldsHostFiles() const override { return true; }
  int OpenRead(const std::string& path, std::unique_ptr<ReadHandle>* out) override {
    int fd = -1;
    off_t size = 0;
    if (const int error = OpenRegularToRead(path, &fd, &size); error != 0) return error;
    *out = std::make_unique<PosixReadHandle>(fd, size);
    return 0;
  }
  int Create(const std::string& path, bool exclusive, std::unique_ptr<WriteHandle>* out) override {
    int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (exclusive ? O_EXCL | O_NOFOLLOW : 0);
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return errno;
    if (exclusive && ::geteuid() == 0) GiveDirectoryOwner(fd, path);
    *out = std::make_unique<PosixWriteHandle>(fd, &syncs_);
    return 0;
  }
  int OpenInPlace(const std::string& path, std::unique_ptr<WriteHandle>* out) override {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return errno == ELOOP ? EPERM : errno;
    if (int error = KeepIfRegular(fd); error != 0) return error;
    *out = std::make_unique<PosixWriteHandle>(fd, &syncs_);
    return 0;
  }
  int SyncDirectory(const std::string& directory) override {
    int fd = ::open(OrCurrent(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // Some file systems cannot sync a directory (and need not).
    return error == EINVAL ? 0 : error;
  }
  int Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 ? 0 : errno; }
  int Rename(const std::string& from, const std::string& to) override {
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }
  int Exchange(const std::string& a, const std::string& b) override {
#ifdef RENAME_EXCHANGE
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
#else
    (void)a;
    (void)b;
    return ENOSYS;
#endif
  }
  int Stat(const std::string& path, EntryInfo* info) override {
    struct stat st;
    if (::lstat(OrCurrent(path).c_str(), &st) != 0) return errno;
    info->is_link = S_ISLNK(st.st_mode);
    if (info->is_link && ::stat(path.c_str(), &st) != 0) return errno;
    info->is_directory = S_ISDIR(st.st_mode);
    info->writable = (st.st_mode & 0222) != 0;
    info->mode = st.st_mode & 07777;
    info->is_special = !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode);
    info->owner = static_cast<std::uint32_t>(st.st_uid);
    info->group = static_cast<std::uint32_t>(st.st_gid);
    info->version = FileVersion{
        static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
        static_cast<std::int64_t>(st.st_size), Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
    return 0;
  }
  int List(const std::string& directory, std::vector<std::string>* names) override {
    DIR* dir = ::opendir(OrCurrent(directory).c_str());
    if (dir == nullptr) return errno;
    names->clear();
    errno = 0;
    while (struct dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names->push_back(std::move(name));
    }
    int error = errno;
    ::closedir(dir);
    return error;
  }
  int MayChangeEntries(const std::string& directory) override {
    return ::access(OrCurrent(directory).c_str(), W_OK | X_OK) == 0 ? 0 : errno;
  }
  int CreateScratch(std::unique_ptr<ScratchHandle>* out) override {
#ifdef O_TMPFILE
    // A file that never had a name: nothing is left if the run is killed.
    int fd = ::open(".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    *out = std::make_unique<PosixScratchHandle>(fd);
    return 0;
#else
    (void)out;
    return ENOSYS;
#endif
  }
  bool CanOpenMore(int count) override {
    // Descriptors taken and given back at once; /dev/null, as any directory
    // of the board may be unreadable.
    constexpr int kMostTaken = 256;
    int taken[kMostTaken];
    int n = 0;
    while (n < count && n < kMostTaken) {
      taken[n] = n == 0 ? ::open("/dev/null", O_RDONLY | O_CLOEXEC)
                        : ::fcntl(taken[0], F_DUPFD_CLOEXEC, 0);
      if (taken[n] < 0) break;
      ++n;
    }
    for (int i = 0; i < n; ++i) ::close(taken[i]);
    return n == count;
  }

 private:
  SyncPool syncs_{kSyncThreads, SyncPool::StartThreadWithoutSignals};
};

}  // namespace

Disk& HostDisk() {
  static PosixDisk disk;
  return disk;
}

}  // namespace zent
