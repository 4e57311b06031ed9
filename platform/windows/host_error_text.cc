// The host's texts of the error numbers that the Windows layer gives (as
// win32_error.h maps them), worded as on POSIX hosts so that a reason reads
// the same on both; the C library's own text for any other.
#include <cerrno>
#include <cstring>

#include "platform/host_error.h"

namespace zent {

std::string HostErrorText(int host_error) {
  switch (host_error) {
    case ENOENT:
      return "No such file or directory";
    case ENOTDIR:
      return "Not a directory";
    case EACCES:
      return "Permission denied";
    case EPERM:
      return "Operation not permitted";
    case ETXTBSY:
      return "the file is in use by another program";
    case EEXIST:
      return "File exists";
    case EISDIR:
      return "Is a directory";
    case ENOSPC:
      return "No space left on device";
    case EFBIG:
      return "File too large";
    case EROFS:
      return "Read-only file system";
    case EMFILE:
      return "Too many open files";
    case ENOMEM:
      return "Cannot allocate memory";
    case ENAMETOOLONG:
      return "File name too long";
    case EPIPE:
      return "Broken pipe";
    case EIO:
      return "Input/output error";
    case EOPNOTSUPP:
      return "Operation not supported";
    default:
      return std::strerror(host_error);
  }
}

}  // namespace zent
