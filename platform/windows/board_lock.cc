#include "platform/board_lock.h"

#include <windows.h>

#include "platform/keyboard_break.h"
#include "platform/windows/wide_path.h"

namespace zent {
namespace {

// The locked byte: far past the end of any CONFIG.BBS, so that the lock
// stands in the way of no read of the file (a Windows lock is kept by every
// other handle, this process's own too).
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

// How often a wait for the lock looks for a break.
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
                              OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return;
  }
  OVERLAPPED place{};
  place.OffsetHigh = kLockOffsetHigh;
  place.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  bool locked =
      LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place) != 0;
  if (!locked && GetLastError() == ERROR_LOCK_VIOLATION) {
    on_wait();
    ResetEvent(place.hEvent);
    locked = LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &place) != 0;
    if (!locked && GetLastError() == ERROR_IO_PENDING) {
      while (WaitForSingleObject(place.hEvent, kBreakPollMs) == WAIT_TIMEOUT) {
        if (BreakPending()) {
          CancelIoEx(handle, &place);
          interrupted_ = true;
          break;
        }
      }
      DWORD ignored = 0;
      locked = GetOverlappedResult(handle, &place, &ignored, TRUE) != 0 && !interrupted_;
    }
  }
  CloseHandle(place.hEvent);
  if (!locked) {
    CloseHandle(handle);
    return;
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
