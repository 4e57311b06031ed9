// The host file system through the Windows API: wide-character long paths
// (wide_path.h), a replacement that is one MoveFileExW, and a file held open
// by another program reported as such (win32_error.h).
#include <windows.h>

#include <cerrno>

#include "platform/disk.h"
#include "platform/keyboard_break.h"
#include "platform/windows/wide_path.h"
#include "platform/windows/win32_error.h"

namespace zent {
namespace {

// Other programs may read, write and rename a file while it is read here, as
// with POSIX files; a file written here is shared for reading only.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Closes `handle`, which is left invalid so that no destructor closes it
// again; the host error, 0 on success.
int CloseOwned(HANDLE& handle) {
  const HANDLE closing = handle;
  handle = INVALID_HANDLE_VALUE;
  return CloseHandle(closing) ? 0 : LastErrno();
}

class WindowsReadHandle : public ReadHandle {
 public:
  explicit WindowsReadHandle(HANDLE handle) : handle_(handle) {}
  ~WindowsReadHandle() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  int Read(char* buffer, std::size_t size, std::size_t* got) override {
    DWORD n = 0;
    const DWORD ask = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!ReadFile(handle_, buffer, ask, &n, nullptr)) return LastErrno();
    *got = n;
    return 0;
  }
  int Close() override { return CloseOwned(handle_); }

 private:
  HANDLE handle_;
};

class WindowsWriteHandle : public WriteHandle {
 public:
  explicit WindowsWriteHandle(HANDLE handle) : handle_(handle) {}
  ~WindowsWriteHandle() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  int Write(const char* data, std::size_t size) override {
    while (size > 0) {
      DWORD n = 0;
      const DWORD ask = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
      if (!WriteFile(handle_, data, ask, &n, nullptr)) return LastErrno();
      if (n == 0) return ENOSPC;
      data += n;
      size -= n;
    }
    return 0;
  }
  int Sync() override { return FlushFileBuffers(handle_) ? 0 : LastErrno(); }
  // The one permission Windows files have: read-only or not.
  int SetMode(unsigned mode) override {
    if ((mode & 0222) != 0) return 0;
    FILE_BASIC_INFO info{};
    if (!GetFileInformationByHandleEx(handle_, FileBasicInfo, &info, sizeof info))
      return LastErrno();
    info.FileAttributes |= FILE_ATTRIBUTE_READONLY;
    return SetFileInformationByHandle(handle_, FileBasicInfo, &info, sizeof info) ? 0 : LastErrno();
  }
  int Truncate() override {
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(handle_, zero, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_))
      return LastErrno();
    return 0;
  }
  int Close() override { return CloseOwned(handle_); }

 private:
  HANDLE handle_;
};

// A file in the temporary directory that Windows deletes when its one
// handle is closed, by the process or by its end, however it ends.
class WindowsScratchHandle : public ScratchHandle {
 public:
  explicit WindowsScratchHandle(HANDLE handle) : handle_(handle) {}
  ~WindowsScratchHandle() override { CloseHandle(handle_); }
  int WriteAt(std::uint64_t offset, const char* data, std::size_t size) override {
    while (size > 0) {
      OVERLAPPED place = At(offset);
      DWORD n = 0;
      const DWORD ask = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
      if (!WriteFile(handle_, data, ask, &n, &place)) return LastErrno();
      if (n == 0) return ENOSPC;
      data += n;
      size -= n;
      offset += n;
    }
    return 0;
  }
  int ReadAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    while (size > 0) {
      OVERLAPPED place = At(offset);
      DWORD n = 0;
      const DWORD ask = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
      if (!ReadFile(handle_, buffer, ask, &n, &place)) return LastErrno();
      if (n == 0) return EIO;  // past the end: never written
      buffer += n;
      size -= n;
      offset += n;
    }
    return 0;
  }

 private:
  static OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(offset);
    place.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return place;
  }
  HANDLE handle_;
};

// Windows counts time in 100 ns steps from 1601.
std::int64_t Nanoseconds(LARGE_INTEGER t) { return static_cast<std::int64_t>(t.QuadPart) * 100; }

// 0 for a regular file; EISDIR for a directory, EPERM for anything else (a
// device, a pipe). A link is followed.
int RegularFileError(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrno();
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
  return 0;
}

// True when another program holds `path` open without letting it be
// removed or replaced.
bool InUse(const std::wstring& path) {
  HANDLE handle = CreateFileW(path.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

int KeepIfDisk(HANDLE handle) {
  if (GetFileType(handle) == FILE_TYPE_DISK) return 0;
  CloseHandle(handle);
  return EPERM;
}

class WindowsDisk : public Disk {
 public:
  bool HoldsHostFiles() const override { return true; }
  int OpenRead(const std::string& path, std::unique_ptr<ReadHandle>* out) override {
    const std::wstring wide = LongPath(path);
    if (wide.empty()) return EPERM;
    if (int error = RegularFileError(wide); error != 0) return error;
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastErrno();
    if (int error = KeepIfDisk(handle); error != 0) return error;
    *out = std::make_unique<WindowsReadHandle>(handle);
    return 0;
  }
  int Create(const std::string& path, bool exclusive, std::unique_ptr<WriteHandle>* out) override {
    const std::wstring wide = LongPath(path);
    if (wide.empty()) return EACCES;
    HANDLE handle =
        CreateFileW(wide.c_str(), GENERIC_WRITE | GENERIC_READ, FILE_SHARE_READ, nullptr,
                    exclusive ? CREATE_NEW : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastErrno();
    *out = std::make_unique<WindowsWriteHandle>(handle);
    return 0;
  }
  int OpenInPlace(const std::string& path, std::unique_ptr<WriteHandle>* out) override {
    const std::wstring wide = LongPath(path);
    if (wide.empty()) return EPERM;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrno();
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EPERM;  // never followed
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE | GENERIC_READ, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastErrno();
    if (int error = KeepIfDisk(handle); error != 0) return error;
    *out = std::make_unique<WindowsWriteHandle>(handle);
    return 0;
  }
  // A rename is made durable by MOVEFILE_WRITE_THROUGH itself; Windows has
  // no sync of a directory.
  int SyncDirectory(const std::string& /*directory*/) override { return 0; }
  int Remove(const std::string& path) override {
    const std::wstring wide = LongPath(path);
    if (wide.empty()) return EPERM;
    if (DeleteFileW(wide.c_str())) return 0;
    const int error = LastErrno();
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      return EISDIR;
    return error;
  }
  int Rename(const std::string& from, const std::string& to) override {
    const std::wstring wide_from = LongPath(from);
    const std::wstring wide_to = LongPath(to);
    if (wide_from.empty() || wide_to.empty()) return EPERM;
    if (MoveFileExW(wide_from.c_str(), wide_to.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return 0;
    }
    const DWORD error = GetLastError();
    // A file that another program holds open without sharing its removal is
    // "access denied" here too: asked for once more, it says which it is.
    if (error == ERROR_ACCESS_DENIED && InUse(wide_to)) return ETXTBSY;
    return ErrnoFromWin32(error);
  }
  int Stat(const std::string& path, EntryInfo* info) override {
    const std::wstring wide = LongPath(path);
    if (wide.empty()) return ENOENT;
    // Opened for its attributes only: neither a sharing nor a lock stands in
    // the way. FILE_FLAG_BACKUP_SEMANTICS opens directories too.
    HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastErrno();
    BY_HANDLE_FILE_INFORMATION by_handle{};
    FILE_BASIC_INFO basic{};
    const bool known = GetFileInformationByHandle(handle, &by_handle) &&
                       GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic);
    const DWORD type = GetFileType(handle);
    const int error = known ? 0 : LastErrno();
    CloseHandle(handle);
    if (error != 0) return error;
    const DWORD attributes = by_handle.dwFileAttributes;
    info->is_directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info->writable = (attributes & FILE_ATTRIBUTE_READONLY) == 0 || info->is_directory;
    info->mode = info->writable ? 0666 : 0444;
    info->is_special = !info->is_directory && type != FILE_TYPE_DISK;
    info->version = FileVersion{
        by_handle.dwVolumeSerialNumber,
        static_cast<std::uint64_t>(by_handle.nFileIndexHigh) << 32 | by_handle.nFileIndexLow,
        static_cast<std::int64_t>(static_cast<std::uint64_t>(by_handle.nFileSizeHigh) << 32 |
                                  by_handle.nFileSizeLow),
        Nanoseconds(basic.LastWriteTime), Nanoseconds(basic.ChangeTime)};
    return 0;
  }
  int CreateScratch(std::unique_ptr<ScratchHandle>* out) override {
    wchar_t directory[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, directory);
    if (length == 0 || length > MAX_PATH) return LastErrno();
    wchar_t path[MAX_PATH + 1];
    if (GetTempFileNameW(directory, L"zen", 0, path) == 0) return LastErrno();
    // GetTempFileNameW made the file; it is opened again to be deleted on
    // close, which only a handle asked for so can do.
    HANDLE handle = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                TRUNCATE_EXISTING,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const int error = LastErrno();
      DeleteFileW(path);
      return error;
    }
    *out = std::make_unique<WindowsScratchHandle>(handle);
    return 0;
  }
  int List(const std::string& directory, std::vector<std::string>* names) override {
    std::wstring pattern = LongPath(directory);
    if (pattern.empty()) return ENOTDIR;
    if (pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // An empty directory (no entry at all, not even ".").
      if (error == ERROR_FILE_NOT_FOUND) {
        names->clear();
        return 0;
      }
      return ErrnoFromWin32(error);
    }
    names->clear();
    do {
      const std::wstring_view name = found.cFileName;
      if (name != L"." && name != L"..") names->push_back(HostPathFromWide(name));
    } while (FindNextFileW(search, &found));
    const DWORD error = GetLastError();
    FindClose(search);
    return error == ERROR_NO_MORE_FILES ? 0 : ErrnoFromWin32(error);
  }
};

}  // namespace

Disk& HostDisk() {
  static WindowsDisk disk;
  return disk;
}

}  // namespace zent
