// The floor of tools/bench: the file-system work of a compile or a
// decompile with none of the language work, so that the benchmark can say
// how far each program is above what the disk alone costs.
//
//   bench_floor compile MANIFEST    in a board directory, as zent does: reads
//       CONFIG.BBS and the three sources, writes a MENUS.DAT of the size the
//       manifest gives and reads it back, writes each menu file of the
//       manifest (its size in bytes) into the menu directory the durable way
//       (temporary file, fsync, rename), deletes MENUS.DAT.
//   bench_floor batch MANIFEST      the same as compile, except that the menu
//       files are all written as temporary files first, then made durable by
//       one sync of the file system, then all renamed, and the menu
//       directory synced once: what the disk costs when the durability of
//       every file is waited for together.
//   bench_floor decompile MANIFEST  as unzent does: reads every menu file of
//       the manifest once and an earlier MENUS.ZNT, writes a MENUS.ZNT of the
//       size the manifest gives the durable way.
//
//   bench_floor time OUT PROGRAM [ARGS...]  runs PROGRAM with its output
//       thrown away and appends "WALL USER SYSTEM PEAK_KB EXIT" (seconds) to
//       the file OUT.
//
// MANIFEST: a first line with the size of MENUS.DAT (compile) or MENUS.ZNT
// (decompile) and the menu directory (ending in '/'), then one line
// "NAME SIZE" per menu file. Any failure ends the run with exit code 1.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBlock = 1 << 16;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_floor: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

struct Manifest {
  long long total = 0;
  std::string directory;
  std::vector<std::pair<std::string, long long>> files;
};

Manifest ReadManifest(const char* path) {
  std::ifstream in(path);
  Manifest manifest;
  if (!(in >> manifest.total >> manifest.directory)) Fail(std::string(path) + ": bad manifest");
  std::string name;
  long long size = 0;
  while (in >> name >> size) manifest.files.emplace_back(name, size);
  return manifest;
}

// Reads a whole file through a 64 KB buffer, as the programs' readers do.
void ReadWhole(const std::string& path) {
  static char buffer[kBlock];
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(path);
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) Fail(path);
    if (n == 0) break;
  }
  ::close(fd);
}

// Writes `size` bytes into `fd` in 64 KB pieces.
void WriteBytes(int fd, long long size, const std::string& path) {
  static const std::string block(kBlock, 'x');
  while (size > 0) {
    std::size_t piece =
        size < static_cast<long long>(kBlock) ? static_cast<std::size_t>(size) : kBlock;
    if (::write(fd, block.data(), piece) != static_cast<ssize_t>(piece)) Fail(path);
    size -= static_cast<long long>(piece);
  }
}

// The temporary file beside `path`.
std::string TemporaryFor(const std::string& path) {
  return path + "." + std::to_string(::getpid()) + ".tmp";
}

// A file replaced whole: written beside its place, made durable, renamed.
void WriteDurably(const std::string& path, long long size) {
  std::string temporary = TemporaryFor(path);
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) Fail(temporary);
  WriteBytes(fd, size, temporary);
  if (::fsync(fd) != 0) Fail(temporary);
  if (::close(fd) != 0) Fail(temporary);
  if (::rename(temporary.c_str(), path.c_str()) != 0) Fail(path);
}

// Reads the sources, writes MENUS.DAT and reads it back, as the compile does
// before its menu files.
void CompileBefore(const Manifest& manifest) {
  for (const char* source : {"CONFIG.BBS", "DEFAULTS.ZNT", "MACROS.ZNT", "MENUS.ZNT"}) {
    ReadWhole(source);
  }
  int fd = ::open("MENUS.DAT", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) Fail("MENUS.DAT");
  WriteBytes(fd, manifest.total, "MENUS.DAT");
  ::close(fd);
  ReadWhole("MENUS.DAT");
}

void Compile(const Manifest& manifest) {
  CompileBefore(manifest);
  for (const auto& [name, size] : manifest.files) WriteDurably(manifest.directory + name, size);
  if (::unlink("MENUS.DAT") != 0) Fail("MENUS.DAT");
}

void CompileBatch(const Manifest& manifest) {
  CompileBefore(manifest);
  for (const auto& [name, size] : manifest.files) {
    const std::string temporary = TemporaryFor(manifest.directory + name);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) Fail(temporary);
    WriteBytes(fd, size, temporary);
    if (::close(fd) != 0) Fail(temporary);
  }
  int directory = ::open(manifest.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) Fail(manifest.directory);
  if (::syncfs(directory) != 0) Fail("syncfs");
  for (const auto& file : manifest.files) {
    const std::string path = manifest.directory + file.first;
    if (::rename(TemporaryFor(path).c_str(), path.c_str()) != 0) Fail(path);
  }
  if (::fsync(directory) != 0) Fail(manifest.directory);
  ::close(directory);
  if (::unlink("MENUS.DAT") != 0) Fail("MENUS.DAT");
}

void Decompile(const Manifest& manifest) {
  for (const auto& file : manifest.files) ReadWhole(manifest.directory + file.first);
  // The earlier MENUS.ZNT is read whole, as unzent compares it with the new
  // one to keep it as MENUS.BAK when they differ.
  if (::access("MENUS.ZNT", F_OK) == 0) ReadWhole("MENUS.ZNT");
  WriteDurably("MENUS.ZNT", manifest.total);
}

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

int Time(const char* out, char** command) {
  timespec start{}, end{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t child = ::fork();
  if (child < 0) Fail("fork");
  if (child == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(command[0], command);
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) Fail("wait4");
  ::clock_gettime(CLOCK_MONOTONIC, &end);
  const double wall = static_cast<double>(end.tv_sec - start.tv_sec) +
                      static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
  FILE* file = std::fopen(out, "a");
  if (file == nullptr) Fail(out);
  std::fprintf(file, "%.4f %.4f %.4f %ld %d\n", wall, Seconds(usage.ru_utime),
               Seconds(usage.ru_stime), usage.ru_maxrss,
               WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  std::fclose(file);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "time") == 0) return Time(argv[2], argv + 3);
  if (argc != 3) {
    std::fprintf(
        stderr,
        "usage: bench_floor compile|batch|decompile MANIFEST | time OUT PROGRAM [ARGS...]\n");
    return 2;
  }
  const Manifest manifest = ReadManifest(argv[2]);
  if (std::strcmp(argv[1], "compile") == 0) {
    Compile(manifest);
  } else if (std::strcmp(argv[1], "batch") == 0) {
    CompileBatch(manifest);
  } else if (std::strcmp(argv[1], "decompile") == 0) {
    Decompile(manifest);
  } else {
    std::fprintf(stderr, "bench_floor: unknown mode %s\n", argv[1]);
    return 2;
  }
  return 0;
}
