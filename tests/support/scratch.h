// Whole-program test support: scratch directories, files in them, and runs
// of the built programs as separate processes.
#ifndef ZENT_TESTS_SUPPORT_SCRATCH_H_
#define ZENT_TESTS_SUPPORT_SCRATCH_H_

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zent::testing {

// A fresh directory below the system's temporary directory, removed with
// everything in it when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // `relative` below the directory; parent directories are created.
  std::string PathOf(std::string_view relative) const;
  void Write(std::string_view relative, std::string_view bytes) const;
  std::string Read(std::string_view relative) const;
  bool Exists(std::string_view relative) const;
  void MakeDirectory(std::string_view relative) const;
  // The names of the entries of a subdirectory ("" for the directory itself),
  // sorted.
  std::vector<std::string> List(std::string_view relative = "") const;
  // Writes CONFIG.BBS: a 9711-byte record (or `size` bytes) whose MenuPath is
  // `menu_path`.
  void WriteConfig(std::string_view menu_path, std::size_t size = 9711) const;

 private:
  std::string path_;
};

// The path of `program` on PATH; empty when it is not there.
std::string FindOnPath(const std::string& program);

// The rows of a screen as a pipe receives it: `output` split at each line
// feed (a last row without one counts too).
std::vector<std::string> ScreenRows(std::string_view output);

struct RunResult {
  int exit_code = -1;
  std::string output;  // standard output (a pipe), as UTF-8
  std::string errors;  // standard error (a pipe of its own)
};

// Runs `program` with `arguments` in `directory` ("" for the test's own
// working directory), with `extra_env` added to the environment, standard
// output and standard error into two pipes and no standard input. Waits for
// it to end.
RunResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& directory,
                     const std::map<std::string, std::string>& extra_env = {});

// Runs the built program `name` ("zent" or "unzent") in `directory`, without
// arguments, as RunProcess does.
RunResult RunProgramIn(const std::string& name, const std::string& directory,
                       const std::map<std::string, std::string>& extra_env = {});

// A built program running as RunProgramIn runs it, for tests that act on it
// while it runs (signals, a second run beside it). `in_child` runs in the new
// process just before the program starts (to set a resource limit, say).
// Descriptors other than the three standard ones are closed in the child.
class RunningProgram {
 public:
  RunningProgram(const std::string& name, const std::string& directory,
                 const std::function<void()>& in_child = {});
  ~RunningProgram();  // a program still running is killed
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  int pid() const { return pid_; }
  void Signal(int signal_number) const;
  // Reads the output until it holds `text`; false when the output ends first.
  bool WaitForOutput(std::string_view text);
  // Waits for the end. A program that has not ended after a minute is killed
  // and reported with exit code -2: a hang, never a result.
  RunResult Wait();
  // The signal that ended it (0 when it exited); valid after Wait.
  int end_signal() const { return end_signal_; }

 private:
  void Drain(bool block);
  int pid_ = -1;
#ifdef _WIN32
  void* process_ = nullptr;  // the process and the pipe's read end
  void* output_pipe_ = nullptr;
#else
  int output_fd_ = -1;  // the read end of the output pipe
#endif
  int end_signal_ = 0;
  bool ended_ = false;
  std::string output_;
};

// The path of a built program: in the build directory, or in $ZENT_BIN when
// that is set.
std::string ProgramPath(const std::string& name);

// A path in the source tree (the example board, for instance).
std::string SourcePath(std::string_view relative);

}  // namespace zent::testing

#endif  // ZENT_TESTS_SUPPORT_SCRATCH_H_
