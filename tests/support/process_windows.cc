// Runs of the built programs as separate processes: CreateProcessW, the
// output through pipes. Windows has no signals to send: the tests that need
// them are POSIX tests.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>
#include <thread>

#include "platform/windows/wide_path.h"
#include "tests/support/scratch.h"

namespace zent::testing {
namespace {

// One argument as CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& word) {
  if (!word.empty() && word.find_first_of(L" \t\"") == std::wstring::npos) return word;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

// The environment of this process with `extra_env` set, as CreateProcessW
// takes it (sorted names, each "NAME=VALUE\0", one more "\0" at the end).
std::wstring EnvironmentWith(const std::map<std::string, std::string>& extra_env) {
  std::map<std::wstring, std::wstring> variables;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
      const std::wstring text = entry;
      const std::size_t equals = text.find(L'=', 1);
      if (equals != std::wstring::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    FreeEnvironmentStringsW(block);
  }
  for (const auto& [name, value] : extra_env) variables[WideFromUtf8(name)] = WideFromUtf8(value);
  std::wstring block;
  for (const auto& [name, value] : variables) block += name + L"=" + value + L'\0';
  return block + L'\0';
}

// Starts `program` with its standard output into `*output` and its standard
// error into `*errors` (into `*output` too when `errors` is null), standard
// input from NUL.
HANDLE Start(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& directory, const std::map<std::string, std::string>& extra_env,
             HANDLE* output, HANDLE* errors, int* pid) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out_write = nullptr;
  HANDLE err_write = nullptr;
  if (!CreatePipe(output, &out_write, &inherit, 0)) throw std::runtime_error("pipe failed");
  SetHandleInformation(*output, HANDLE_FLAG_INHERIT, 0);
  if (errors != nullptr) {
    if (!CreatePipe(errors, &err_write, &inherit, 0)) throw std::runtime_error("pipe failed");
    SetHandleInformation(*errors, HANDLE_FLAG_INHERIT, 0);
  }
  HANDLE null_in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_in;
  startup.hStdOutput = out_write;
  startup.hStdError = errors != nullptr ? err_write : out_write;
  std::wstring command = Quoted(WideFromHostPath(program));
  for (const std::string& argument : arguments) {
    command += L" " + Quoted(WideFromHostName(argument));
  }
  std::wstring environment = EnvironmentWith(extra_env);
  const std::wstring wide_directory = WideFromHostPath(directory);
  PROCESS_INFORMATION info{};
  // Under a heavy load Wine now and then fails to start a process at once;
  // a few more tries tell that apart from a program that cannot start.
  BOOL started = FALSE;
  DWORD error = 0;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    if (attempt > 0) Sleep(200 * attempt);
    started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                             CREATE_UNICODE_ENVIRONMENT, environment.data(),
                             directory.empty() ? nullptr : wide_directory.c_str(), &startup, &info);
    if (!started) error = GetLastError();
  }
  CloseHandle(out_write);
  if (err_write != nullptr) CloseHandle(err_write);
  CloseHandle(null_in);
  if (!started) {
    throw std::runtime_error("cannot start " + program + ": Windows error " +
                             std::to_string(error));
  }
  CloseHandle(info.hThread);
  *pid = static_cast<int>(info.dwProcessId);
  return info.hProcess;
}

// Everything `pipe` gives until its other end is closed.
void ReadAll(HANDLE pipe, std::string* into) {
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) into->append(buffer, n);
}

// What `pipe` holds now, without waiting; false once its other end is
// closed and it is empty.
bool ReadAvailable(HANDLE pipe, std::string* into) {
  DWORD available = 0;
  if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return false;
  while (available > 0) {
    char buffer[4096];
    DWORD n = 0;
    if (!ReadFile(pipe, buffer, available < sizeof buffer ? available : sizeof buffer, &n,
                  nullptr) ||
        n == 0) {
      return false;
    }
    into->append(buffer, n);
    available -= n;
  }
  return true;
}

int ExitCodeOf(HANDLE process) {
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  return static_cast<int>(code);
}

// How long a program may run before it counts as hanging.
constexpr DWORD kHangMs = 60000;

}  // namespace

RunResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& directory,
                     const std::map<std::string, std::string>& extra_env) {
  HANDLE output = nullptr;
  HANDLE errors = nullptr;
  int pid = 0;
  HANDLE process = Start(program, arguments, directory, extra_env, &output, &errors, &pid);
  RunResult result;
  // Both pipes are read as they fill, so that neither can block the program.
  std::thread error_reader([&] { ReadAll(errors, &result.errors); });
  ReadAll(output, &result.output);
  error_reader.join();
  WaitForSingleObject(process, INFINITE);
  result.exit_code = ExitCodeOf(process);
  CloseHandle(output);
  CloseHandle(errors);
  CloseHandle(process);
  return result;
}

RunningProgram::RunningProgram(const std::string& name, const std::string& directory,
                               const std::function<void()>& in_child) {
  if (in_child) ADD_FAILURE() << "nothing runs in a child process before the program on Windows";
  HANDLE output = nullptr;
  process_ = Start(ProgramPath(name), {}, directory, {}, &output, nullptr, &pid_);
  output_pipe_ = output;
}

RunningProgram::~RunningProgram() {
  if (!ended_) {
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, INFINITE);
  }
  CloseHandle(output_pipe_);
  CloseHandle(process_);
}

void RunningProgram::Signal(int signal_number) const {
  ADD_FAILURE() << "no signal " << signal_number << " can be sent on Windows";
}

void RunningProgram::Drain(bool /*block*/) { ReadAvailable(output_pipe_, &output_); }

bool RunningProgram::WaitForOutput(std::string_view text) {
  const ULONGLONG deadline = GetTickCount64() + kHangMs;
  while (GetTickCount64() < deadline) {
    if (output_.find(text) != std::string::npos) return true;
    if (!ReadAvailable(output_pipe_, &output_)) return output_.find(text) != std::string::npos;
    Sleep(1);
  }
  return false;
}

RunResult RunningProgram::Wait() {
  RunResult result;
  const ULONGLONG deadline = GetTickCount64() + kHangMs;
  while (!ended_) {
    ReadAvailable(output_pipe_, &output_);
    if (WaitForSingleObject(process_, 1) == WAIT_OBJECT_0) {
      ended_ = true;
      result.exit_code = ExitCodeOf(process_);
    } else if (GetTickCount64() > deadline) {
      TerminateProcess(process_, 1);
      WaitForSingleObject(process_, INFINITE);
      ended_ = true;
      result.exit_code = -2;
    }
  }
  ReadAll(output_pipe_, &output_);
  result.output = output_;
  return result;
}

}  // namespace zent::testing
