/*
 * Makes throwaway directories for tests, reads and writes files in them, and locates and starts
 * the built programs. Paths travel as host strings: PathFrom turns one into an fs::path and
 * HostFrom turns it back, and the ScratchDir members pass a relative name through PathOf before
 * they touch the disk. FindOnPath stands apart and gives its strings to std::filesystem directly.
 * RunProgramIn resolves a name with ProgramPath and leaves the run itself to RunProcess.
 */
#include "tests/support/scratch.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "tests/support/in_process.h"
#ifdef _WIN32
#include "platform/windows/wide_path.h"
#endif

namespace zent::testing {

namespace fs = std::filesystem;

std::string FindOnPath(const std::string& program) {
#ifdef _WIN32
  constexpr char kSeparator = ';';
#else
  constexpr char kSeparator = ':';
#endif
  const char* path = std::getenv("PATH");
  std::istringstream directories(path != nullptr ? path : "");
  for (std::string directory; std::getline(directories, directory, kSeparator);) {
    // An empty entry stands for the working directory: with ':' as separator, "/bin::/usr/bin"
    // tries "./" second.
    const fs::path candidate = fs::path(directory.empty() ? "." : directory) / program;
    std::error_code error;
    // The error_code overload keeps an unreadable entry from throwing, so the search moves on.
    // Links are followed: a link to an executable file counts.
    const fs::file_status status = fs::status(candidate, error);
    if (!error && fs::is_regular_file(status) &&
        (status.permissions() & fs::perms::owner_exec) != fs::perms::none) {
      return candidate.string();
    }
  }
  return "";
}

// Paths as the programs take them: on Windows by the programs' own rule
// (wide_path.h), not the ANSI code page that std::filesystem would use.
#ifdef _WIN32
constexpr const char* kProgramSuffix = ".exe";
fs::path PathFrom(std::string_view host) { return fs::path(WideFromHostPath(host)); }
std::string HostFrom(const fs::path& path) { return HostPathFromWide(path.wstring()); }
#else
constexpr const char* kProgramSuffix = "";
fs::path PathFrom(std::string_view host) { return fs::path(std::string(host)); }
std::string HostFrom(const fs::path& path) { return path.string(); }
#endif

ScratchDir::ScratchDir() {
  // A new directory of a random name, made by this process alone (as
  // mkdtemp makes it, on every host).
  static std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path path = fs::temp_directory_path() / ("zent-test-" + std::to_string(random()));
    std::error_code error;
    // False without an error means that the name is taken, so another one is drawn; true means
    // that this call made the directory.
    if (fs::create_directory(path, error)) {
      path_ = HostFrom(path);
      return;
    }
  }
  throw std::runtime_error("cannot make a scratch directory");
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Read-only files and directories left by a test must not stop the clean-up.
  for (auto it = fs::recursive_directory_iterator(PathFrom(path_), ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // This must come before the increment, which opens a directory to descend into it and needs
    // the permissions added here.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(PathFrom(path_), ignored);
}

// `relative` must not be absolute, as operator/ would then drop path_.
std::string ScratchDir::PathOf(std::string_view relative) const {
  return HostFrom(PathFrom(path_) / PathFrom(relative));
}

void ScratchDir::Write(std::string_view relative, std::string_view bytes) const {
  fs::path p = PathFrom(PathOf(relative));
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Catches a failed open too, since writing to an unopened stream sets its error state.
  if (!out) throw std::runtime_error("cannot write " + HostFrom(p));
}

std::string ScratchDir::Read(std::string_view relative) const {
  std::ifstream in(PathFrom(PathOf(relative)), std::ios::binary);
  std::ostringstream bytes;
  // A file that cannot be opened reads as "", just like an empty one; Exists tells them apart.
  bytes << in.rdbuf();
  return bytes.str();
}

bool ScratchDir::Exists(std::string_view relative) const {
  // The link itself is examined, so a dangling link exists.
  return fs::exists(fs::symlink_status(PathFrom(PathOf(relative))));
}

void ScratchDir::MakeDirectory(std::string_view relative) const {
  fs::create_directories(PathFrom(PathOf(relative)));
}

std::vector<std::string> ScratchDir::List(std::string_view relative) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(PathFrom(PathOf(relative)))) {
    names.push_back(HostFrom(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

void ScratchDir::WriteConfig(std::string_view menu_path, std::size_t size) const {
  Write("CONFIG.BBS", ConfigRecord(menu_path, size));
}

std::string ProgramPath(const std::string& name) {
  const char* bin = std::getenv("ZENT_BIN");
  // Made absolute because the program may start in another directory, where a relative ZENT_BIN
  // would no longer lead to it.
  return HostFrom(fs::absolute(PathFrom(bin != nullptr ? bin : ZENT_BIN_DIR) /
                               PathFrom(name + kProgramSuffix)));
}

RunResult RunProgramIn(const std::string& name, const std::string& directory,
                       const std::map<std::string, std::string>& extra_env) {
  return RunProcess(ProgramPath(name), {}, directory, extra_env);
}

std::string SourcePath(std::string_view relative) {
  return HostFrom(PathFrom(ZENT_SOURCE_DIR) / PathFrom(relative));
}

std::vector<std::string> ScreenRows(std::string_view output) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string_view::npos) end = output.size();
    rows.emplace_back(output.substr(start, end - start));
    // Steps over the line feed: "a\n\nb" gives "a", "", "b", while "a\n" gives only "a". After a
    // last row without one, start passes the size and the loop ends.
    start = end + 1;
  }
  return rows;
}

}  // namespace zent::testing
