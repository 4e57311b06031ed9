#include "platform/board_lock.h"

#include <windows.h>

#include "platform/keyboard_break.h"
#include "platform/windows/wide_path.h"
#include "platform/windows/win32_error.h"

namespace zent {
namespace {

// The locked byte: far past the end of any CONFIG.BBS, so that the lock
// stands in the way of no read of the file (a Windows lock is kept by every
// other handle, this process's own too).
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

// How often a run waiting for the lock tries it again and looks for a
// break.
constexpr DWORD kBreakPollMs = 50;

HANDLE AsHandle(long long value) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(value)); }

}  // namespace

BoardLock::BoardLock(const std::string& path, const std::function<void()>& on_wait) {
  const std::wstring wide = LongPath(path);
  if (wide.empty()) return;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return;
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return;
  }
  // Tried again and again rather than waited for in one call: a wait that
  // a break can cut short needs an overlapped lock, which not every host
  // implements (Wine does not).
  bool told = false;
  for (;;) {
    OVERLAPPED place{};
    place.OffsetHigh = kLockOffsetHigh;
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place))
      break;
    if (const DWORD error = GetLastError();
        error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
      failure_ = ErrnoFromWin32(error);  // a file system without locks
      CloseHandle(handle);
      return;
    }
    if (!told) {
      on_wait();
      told = true;
    }
    if (BreakPending()) {
      interrupted_ = true;
      CloseHandle(handle);
      return;
    }
    Sleep(kBreakPollMs);
  }
  fd_ = static_cast<long long>(reinterpret_cast<intptr_t>(handle));
}

BoardLock::~BoardLock() {
  if (fd_ >= 0) CloseHandle(AsHandle(fd_));
}

bool ProcessRunning(long pid) {
  if (pid <= 0) return true;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool running = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

long CurrentProcessId() { return static_cast<long>(GetCurrentProcessId()); }

}  // namespace zent
