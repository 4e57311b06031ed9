/*
 * Translates errno values through one switch whose default takes the rest, so even 0 gives a
 * nonzero number.
 */
#include "platform/host_error.h"

#include <cerrno>

namespace zent {

int DosErrorFromErrno(int host_error) {
  switch (host_error) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ETXTBSY:
    case EBUSY:
      return kAccessDenied;
    case ENOSPC:
#ifdef EDQUOT  // a quota: not every host has one
    case EDQUOT:
#endif
    // A file grown past the size limit is reported like a full disk, as 101.
    case EFBIG:
      return kWriteFault;
    case EROFS:
      return kWriteProtected;
    case ENOMEM:
      return kOutOfStorage;
    default:
      return kHardwareFailure;
  }
}

}  // namespace zent
