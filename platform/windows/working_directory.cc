// The working directory on Windows: paths with '/' between their parts, as
// the rest of the programs write them ("C:/BBS/QBBS").
#include "platform/working_directory.h"

#include <windows.h>

#include <vector>

#include "platform/windows/wide_path.h"
#include "platform/windows/win32_error.h"

namespace zent {

// WideFromHostPath turns "C:" into "C:\"; Windows would take the bare drive as the current
// directory on it.
int ChangeWorkingDirectory(const std::string& directory) {
  return SetCurrentDirectoryW(WideFromHostPath(directory).c_str()) ? 0 : LastErrno();
}

std::string WorkingDirectory() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (n == 0) return "";
    // A result that fits is counted without its null, so n equal to the size means too small, and
    // the loop asks again with more room.
    if (n < buffer.size()) return HostPathFromWide(std::wstring_view(buffer.data(), n));
    buffer.resize(n + 1);
  }
}

bool IsAbsoluteHostPath(std::string_view path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
  // "C:QBBS" fails here, since it starts from the current directory of drive C.
  return path.size() >= 3 && path[1] == ':' && (path[2] == '/' || path[2] == '\\') &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

std::string HostDriveRoot(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return "";
  // Bit 0 stands for A, so C tests bit 2, the mask 4. The range check above keeps the shift within
  // 0 to 25.
  if ((GetLogicalDrives() & (1u << (letter - 'A'))) == 0) return "";
  return std::string(1, letter) + ":/";
}

std::string WithHostSeparators(std::string host_path) {
  for (char& c : host_path) {
    if (c == '/') c = '\\';
  }
  return host_path;
}

}  // namespace zent
