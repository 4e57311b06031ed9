// The standard streams on Windows: the system's handles behind the C
// library's descriptors, so that no line end is ever turned into CR LF. A
// pipe or a file gets the bytes as they are (UTF-8, as on POSIX); a console
// gets the same text as UTF-16 through WriteConsoleW, whatever its code page.
#include "platform/standard_streams.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "platform/windows/wide_path.h"
#include "platform/windows/win32_error.h"

namespace zent {

int WriteToDescriptor(int fd, std::string_view bytes) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return EBADF;
  if (DWORD mode = 0; GetConsoleMode(handle, &mode)) {
    const std::wstring wide = WideFromUtf8(bytes);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
      DWORD n = 0;
      const DWORD ask = rest.size() > 0x4000 ? 0x4000 : static_cast<DWORD>(rest.size());
      if (!WriteConsoleW(handle, rest.data(), ask, &n, nullptr)) return LastErrno();
      if (n == 0) return EIO;
      rest.remove_prefix(n);
    }
    return 0;
  }
  while (!bytes.empty()) {
    DWORD n = 0;
    const DWORD ask = bytes.size() > 0x10000 ? 0x10000 : static_cast<DWORD>(bytes.size());
    if (!WriteFile(handle, bytes.data(), ask, &n, nullptr)) return LastErrno();
    if (n == 0) return EIO;
    bytes.remove_prefix(n);
  }
  return 0;
}

int WriteStandardOutput(std::string_view text) { return WriteToDescriptor(1, text); }

int WriteStandardError(std::string_view text) { return WriteToDescriptor(2, text); }

int ReadStandardInput(char* buffer, std::size_t size, std::size_t* got) {
  *got = 0;
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(0));
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return EBADF;
  DWORD n = 0;
  const DWORD ask = size > 0x10000 ? 0x10000 : static_cast<DWORD>(size);
  if (!ReadFile(handle, buffer, ask, &n, nullptr)) {
    // The writer of a pipe has closed it: the end of the input.
    if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
    return LastErrno();
  }
  *got = n;
  return 0;
}

}  // namespace zent
