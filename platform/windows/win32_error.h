// Windows error codes (GetLastError) as the host error numbers (errno values)
// that the file layer and host_error.h work with: the one table of that
// mapping.
#ifndef ZENT_PLATFORM_WINDOWS_WIN32_ERROR_H_
#define ZENT_PLATFORM_WINDOWS_WIN32_ERROR_H_

namespace zent {

// A file that another program holds open without sharing it (a sharing or
// lock violation) is ETXTBSY: DOS error 5, told as "the file is in use by
// another program" (host_error_text.cc). An unknown code is EIO.
int ErrnoFromWin32(unsigned long error);

// ErrnoFromWin32(GetLastError()).
int LastErrno();

}  // namespace zent

#endif  // ZENT_PLATFORM_WINDOWS_WIN32_ERROR_H_
