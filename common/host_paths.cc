/*
 * Joins and splits host paths purely as text, around the last '/', without asking the disk.
 */
#include "common/host_paths.h"

namespace zent {

std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string DirectoryOf(std::string_view host_path) {
  const std::size_t slash = host_path.rfind('/');
  if (slash == std::string_view::npos) return "";
  // The root keeps its slash: for "/TOP.MNU" an empty result would mean the current directory.
  if (slash == 0) return "/";
  return std::string(host_path.substr(0, slash));
}

std::string BaseNameOf(std::string_view host_path) {
  const std::size_t slash = host_path.rfind('/');
  return std::string(slash == std::string_view::npos ? host_path : host_path.substr(slash + 1));
}

}  // namespace zent
