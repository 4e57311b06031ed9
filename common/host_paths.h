// Host paths put together and taken apart: '/' is the separator, a path
// without one lies in the current directory ("" as a directory), and "/" is
// the root. Every part of the programs that joins or splits a host path does
// it here.
#ifndef ZENT_COMMON_HOST_PATHS_H_
#define ZENT_COMMON_HOST_PATHS_H_

#include <string>
#include <string_view>

namespace zent {

// `name` inside `directory`: `name` itself for "", one '/' between them
// otherwise (none added after a directory that ends in one).
std::string JoinPath(std::string_view directory, std::string_view name);

// The directory part of a host path ("" for the current directory, "/" for
// an entry of the root) and the name after it; JoinPath of the two gives
// the path again.
std::string DirectoryOf(std::string_view host_path);
std::string BaseNameOf(std::string_view host_path);

}  // namespace zent

#endif  // ZENT_COMMON_HOST_PATHS_H_
