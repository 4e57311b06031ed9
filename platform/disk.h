// The file system as the programs need it, behind one small interface so that
// tests can run every file operation against an in-memory disk.
//
// Paths are host paths ('/' separated; a path without a directory lies in the
// current directory). Every operation returns the host error number (an errno
// value), 0 on success; turning it into the programs' own error numbers is
// done in one place (host_error.h).
#ifndef ZENT_PLATFORM_DISK_H_
#define ZENT_PLATFORM_DISK_H_

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zent {

class ReadHandle {
 public:
  virtual ~ReadHandle() = default;
  // Reads up to `size` bytes; `*got` is 0 at the end of the file.
  virtual int Read(char* buffer, std::size_t size, std::size_t* got) = 0;
  virtual int Close() = 0;
};

class WriteHandle {
 public:
  virtual ~WriteHandle() = default;
  // Writes all `size` bytes or fails.
  virtual int Write(const char* data, std::size_t size) = 0;
  // Makes what was written durable before the file is renamed into place.
  virtual int Sync() = 0;
  // Asks for what was written to go to the device now, without waiting, so
  // that a later Sync has less to wait for. A hint: nothing fails.
  virtual void StartWriteBack() {}
  // Begins the durability wait in the background where the host can, so
  // that the waits of several files overlap and share the device's journal
  // commits; Sync then gives its result. Nothing fails here; without the
  // means (the default) Sync does all the waiting.
  virtual void StartSync() {}
  // Sets the permission bits (those of the file that this one replaces).
  virtual int SetMode(unsigned mode) = 0;
  // Gives the file the owner and group of the file that it replaces, as far
  // as the process may (EPERM otherwise, which the caller tells as a
  // warning). Where files have no owner, nothing is done.
  virtual int SetOwner(std::uint32_t /*owner*/, std::uint32_t /*group*/) { return 0; }
  // Empties the file (one opened in place, before its new content).
  virtual int Truncate() = 0;
  virtual int Close() = 0;
};

// A file without a name, for what a run sets aside and reads back itself:
// it is gone when the handle goes or the process ends, however it ends.
class ScratchHandle {
 public:
  virtual ~ScratchHandle() = default;
  // Writes all `size` bytes at `offset` or fails.
  virtual int WriteAt(std::uint64_t offset, const char* data, std::size_t size) = 0;
  // Reads all `size` bytes at `offset` or fails.
  virtual int ReadAt(std::uint64_t offset, char* buffer, std::size_t size) = 0;
};

// Which file an entry is and how far its content has come: two lookups of a
// regular file give the same version only when it was neither replaced nor
// written between them.
struct FileVersion {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  friend bool operator==(const FileVersion&, const FileVersion&) = default;
};

// True when the two versions are of the same file with the same content, as
// far as its identity, size and modification time tell: a rename changes
// the status-change time alone, so that is not compared.
inline bool SameFileAndContent(const FileVersion& a, const FileVersion& b) {
  return a.device == b.device && a.file == b.file && a.size == b.size &&
         a.modified_ns == b.modified_ns;
}

struct EntryInfo {
  bool is_directory = false;
  // False when no write permission bit is set: the host's form of the DOS
  // read-only attribute (judged by the mode bits, so it holds for root too).
  bool writable = true;
  unsigned mode = 0644;  // permission bits
  // Neither a directory nor a regular file (a FIFO, a device, a socket): the
  // programs neither read nor replace such an entry.
  bool is_special = false;
  // The owning user and group, where entries have them (0 elsewhere).
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  FileVersion version;
  // A symbolic link: the rest is of the entry it leads to, and a file that
  // replaces the link takes nothing from that entry.
  bool is_link = false;
};

// The step of Disk::ReadWhole that failed.
enum class ReadStep { kOpen, kRead, kClose };

class Disk {
 public:
  virtual ~Disk() = default;
  // Opens a regular file (after following links); a directory is EISDIR,
  // any other entry EPERM, and neither waits (a FIFO without a writer).
  virtual int OpenRead(const std::string& path, std::unique_ptr<ReadHandle>* out) = 0;
  // Reads the whole regular file `path`, opened as OpenRead opens it, into
  // `bytes` from their start: `bytes` is made larger (twice as large, at
  // least one byte) while the file fills it, never smaller, and `*size` is
  // how many of them the file gave. Where it fails, `*failed` says in which
  // step. The file is closed before the call returns. At most `limit` bytes
  // are read: a file that holds more gives `limit` of them.
  int ReadWhole(const std::string& path, std::string& bytes, std::size_t* size, ReadStep* failed,
                std::size_t limit = SIZE_MAX);
  // Creates or truncates `path`; with `exclusive` an existing entry is EEXIST,
  // a symbolic link included (it is never followed). A file that a process
  // of the superuser creates in a directory of another owner gets that
  // directory's owner and group, so that the directory's owner may still
  // replace and read it.
  virtual int Create(const std::string& path, bool exclusive,
                     std::unique_ptr<WriteHandle>* out) = 0;
  // Opens the existing regular file `path` for writing where it is, keeping
  // its content until Truncate; a symbolic link is EPERM (never followed).
  virtual int OpenInPlace(const std::string& path, std::unique_ptr<WriteHandle>* out) = 0;
  // Makes the entries of `directory` ("" is the current directory) durable:
  // the renames and removals done in it.
  virtual int SyncDirectory(const std::string& directory) = 0;
  virtual int Remove(const std::string& path) = 0;
  // Replaces `to` by `from` in one step.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  // Swaps the two existing entries `a` and `b` in one step, so that neither
  // name is missing at any moment and whatever `b` held at that instant is
  // afterwards at `a`. ENOSYS, EINVAL or EOPNOTSUPP where the system or the
  // file system cannot do it; the caller then renames instead.
  virtual int Exchange(const std::string& /*a*/, const std::string& /*b*/) { return ENOSYS; }
  // ENOENT when there is no such entry.
  virtual int Stat(const std::string& path, EntryInfo* info) = 0;
  // The names of the entries of `directory` ("" is the current directory).
  virtual int List(const std::string& directory, std::vector<std::string>* names) = 0;
  // 0 when this process may add, remove and rename entries of `directory`
  // ("" is the current directory), the host error (EACCES, EROFS) when it
  // may not. Changes nothing: for telling beforehand what a run would meet.
  virtual int MayChangeEntries(const std::string& /*directory*/) { return 0; }
  // A scratch file on the file system of the current directory; ENOSYS
  // where there is no file that leaves nothing behind (the default).
  virtual int CreateScratch(std::unique_ptr<ScratchHandle>* /*out*/) { return ENOSYS; }
  // True when `count` (at most 128) more files could be opened now within the
  // process's limit on open files: a hint for how many to keep open at once.
  virtual bool CanOpenMore(int /*count*/) { return true; }
  // True when the paths name the host's own files, which a second keyboard
  // break may remove by name (keyboard_break.h); false for a disk of models.
  virtual bool HoldsHostFiles() const { return false; }
};

// The host's own file system.
Disk& HostDisk();

}  // namespace zent

#endif  // ZENT_PLATFORM_DISK_H_
