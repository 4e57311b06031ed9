// Host paths between the byte strings of the programs and the UTF-16 names of
// the Windows file system.
//
// A path is taken apart at its separators ('/' and '\'); each part is
// converted on its own, so that a directory from the command line (UTF-8) and
// a menu name from the board (code page 437) may meet in one path:
//  - a part that is well-formed UTF-8 and holds a byte of 128 or above is
//    UTF-8 (the command line, the working directory, names listed below);
//  - any other part is code page 437, byte for byte, as MS-DOS names were.
// A name from the file system is given back in code page 437 when every one
// of its characters has a byte there, otherwise in UTF-8, so that a name
// listed and used again names the same file.
#ifndef ZENT_PLATFORM_WINDOWS_WIDE_PATH_H_
#define ZENT_PLATFORM_WINDOWS_WIDE_PATH_H_

#include <string>
#include <string_view>

namespace zent {

// The UTF-16 form of `path`; its separators become '\'. A path that is a
// drive alone ("C:") is the root of that drive.
std::wstring WideFromHostPath(std::string_view path);

// The UTF-16 form of one name, or of any text the programs hand to the
// system (an argument), by the rule for one part of a path.
std::wstring WideFromHostName(std::string_view name);

// The host form of a name or path from the file system; '\' becomes '/'.
std::string HostPathFromWide(std::wstring_view path);

// Plain conversions between UTF-8 and UTF-16 (ill-formed input: U+FFFD).
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

// The path for the file system calls: absolute, with the "\\?\" prefix that
// lifts the limit of 260 characters (relative paths are taken from the
// working directory first). A path naming a device (device_names.h) in any
// part is refused: "" then.
std::wstring LongPath(std::string_view path);

}  // namespace zent

#endif  // ZENT_PLATFORM_WINDOWS_WIDE_PATH_H_
