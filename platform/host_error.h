// Host error numbers turned into the DOS error numbers that the programs
// report ("Runtime error 002 ..."): the one table of that mapping.
#ifndef ZENT_PLATFORM_HOST_ERROR_H_
#define ZENT_PLATFORM_HOST_ERROR_H_

#include <string>

namespace zent {

// DOS and run-time error numbers the programs report.
enum DosError : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kReadPastEnd = 100,
  kWriteFault = 101,
  kWriteProtected = 150,
  kHardwareFailure = 162,
  kOutOfStorage = 203,
};

// The DOS number for an errno value (never 0: an unknown error is a device
// error, 162).
int DosErrorFromErrno(int host_error);

// The host's own text for an errno value ("No such file or directory").
std::string HostErrorText(int host_error);

}  // namespace zent

#endif  // ZENT_PLATFORM_HOST_ERROR_H_
