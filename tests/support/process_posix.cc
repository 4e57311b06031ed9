// Runs of the built programs as separate processes: fork and exec.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "tests/support/scratch.h"

namespace zent::testing {

// `program` must be a path, as execv searches no PATH, and a relative one would be resolved after
// the change to `directory`. The call returns only when both pipes have reached their end and the
// process has been reaped.
RunResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& directory,
                     const std::map<std::string, std::string>& extra_env) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // The pointers reach into `words`, which must not change from here until execv.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int out[2];
  int err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    int null_in = ::open("/dev/null", O_RDONLY);
    ::dup2(null_in, 0);
    // The parent sees a failed set-up only as an exit code: 126 when the directory cannot be
    // entered, 127 when execv returns.
    if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(126);
    for (const auto& [key, value] : extra_env) ::setenv(key.c_str(), value.c_str(), 1);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  RunResult result;
  // Both pipes are read as they fill, so that neither can block the program.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&result.output, &result.errors};
  char buffer[4096];
  int open_pipes = 2;
  while (open_pipes > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A hang-up without data sets POLLHUP, not POLLIN, so any event leads to a read; its 0 then
      // closes the pipe. poll skips the -1 left in a closed slot.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
        continue;
      }
      into[i]->append(buffer, static_cast<std::size_t>(n));
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A program killed by SIGKILL (9) gives 137, which an ordinary exit with 137 would give too.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

RunningProgram::RunningProgram(const std::string& name, const std::string& directory,
                               const std::function<void()>& in_child) {
  const std::string program = ProgramPath(name);
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    int null_in = ::open("/dev/null", O_RDONLY);
    ::dup2(null_in, 0);
    // This closes the pipe's original descriptors and null_in as well; 0, 1 and 2 already hold the
    // copies. It comes before in_child, so the callback cannot use a descriptor of the test in
    // this range.
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(126);
    if (in_child) in_child();
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  output_fd_ = out[0];
  ::fcntl(output_fd_, F_SETFL, O_NONBLOCK);
}

// Once Wait has reaped the process its number may belong to another one, so `ended_` must keep the
// kill from being sent.
RunningProgram::~RunningProgram() {
  if (!ended_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (output_fd_ >= 0) ::close(output_fd_);
}

void RunningProgram::Signal(int signal_number) const { ::kill(pid_, signal_number); }

void RunningProgram::Drain(bool block) {
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(output_fd_, buffer, sizeof buffer);
    if (n > 0) {
      output_.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && block) {
      ::usleep(200);
      continue;
    }
    return;
  }
}

// The search covers all output gathered so far, so text that arrived before the call counts, as
// does text split over two reads. 300000 polls with sleeps of 200 microseconds make about a
// minute.
bool RunningProgram::WaitForOutput(std::string_view text) {
  for (int polls = 0; polls < 300000; ++polls) {
    if (output_.find(text) != std::string::npos) return true;
    char buffer[4096];
    ssize_t n = ::read(output_fd_, buffer, sizeof buffer);
    if (n > 0) {
      output_.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      return output_.find(text) != std::string::npos;
    } else {
      ::usleep(200);
    }
  }
  return false;
}

RunResult RunningProgram::Wait() {
  RunResult result;
  int status = 0;
  for (int polls = 0; !ended_; ++polls) {
    // Emptying the pipe in each round keeps a program with much output from blocking on a full
    // pipe and never ending.
    Drain(false);
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      ended_ = true;
    } else if (polls > 300000) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      ended_ = true;
      result.exit_code = -2;
    } else {
      ::usleep(200);
    }
  }
  // The program may have written between the last Drain and its end; those bytes are still in the
  // pipe.
  Drain(false);
  if (result.exit_code != -2) {
    end_signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  result.output = output_;
  return result;
}

}  // namespace zent::testing
