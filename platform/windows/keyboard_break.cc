// The break on Windows: the console control handler, which Windows runs on a
// thread of its own. Ctrl-C and Ctrl-Break are the keyboard break; closing
// the console window, logging off and shutting down are a termination, after
// which Windows ends the process as soon as the handler returns, so the
// handler waits there until the run has cleaned up (EndByTerminationSignal).
#include "platform/keyboard_break.h"

#include <windows.h>

#include <array>
#include <atomic>
#include <mutex>
#include <string>

#include "platform/windows/wide_path.h"

namespace zent {
namespace {

// The exit code of a process ended by a break (STATUS_CONTROL_C_EXIT), as
// Windows gives it to a program that does not handle the break.
constexpr UINT kEndedByBreak = 0xC000013A;

std::atomic<int> break_pending{0};
// The control event of a termination, plus one (0: none).
std::atomic<int> termination_event{0};
HANDLE run_finished = nullptr;

// Temporary files that a second break must not leave behind: as many as
// the POSIX layer keeps (every file that waits to go in place, and those
// being written). The handler runs beside the run's thread, so the two take
// turns on the paths.
constexpr std::size_t kSlots = 136;
std::mutex temporary_mutex;
std::array<std::wstring, kSlots> temporary_paths;
std::array<bool, kSlots> slot_used = {};
// What a second break writes to standard error (under temporary_mutex).
std::string immediate_end_notice;

BOOL WINAPI OnControl(DWORD event) {
  const bool termination = event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT;
  if (break_pending.load() != 0) {
    // A second break while the first is still waiting to be handled: end at
    // once, removing the temporary files.
    // Left locked: the process ends here.
    temporary_mutex.lock();
    for (std::size_t i = 0; i < kSlots; ++i) {
      if (slot_used[i]) DeleteFileW(temporary_paths[i].c_str());
    }
    if (!immediate_end_notice.empty()) {
      DWORD notice_written = 0;
      WriteFile(GetStdHandle(STD_ERROR_HANDLE), immediate_end_notice.data(),
                static_cast<DWORD>(immediate_end_notice.size()), &notice_written, nullptr);
    }
    if (termination || termination_event.load() != 0) ExitProcess(kEndedByBreak);
    const char text[] = "^C\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, sizeof text - 1, &written, nullptr);
    ExitProcess(255);
  }
  if (termination) termination_event.store(static_cast<int>(event) + 1);
  break_pending.store(1);
  if (termination && run_finished != nullptr) {
    // Windows allows a few seconds; the run usually needs far less.
    WaitForSingleObject(run_finished, INFINITE);
  }
  return TRUE;
}

// The language server's: nothing of a board is written, so nothing is
// left to clean up.
BOOL WINAPI OnEndRequest(DWORD event) {
  ExitProcess(event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? 255 : kEndedByBreak);
}

}  // namespace

void InstallEndRequestHandler() {
  SetConsoleCtrlHandler(OnControl, FALSE);
  SetConsoleCtrlHandler(OnEndRequest, TRUE);
}

int EndRequestSignal() { return 0; }

void EndAsRequested() {}

void InstallBreakHandler() {
  if (run_finished == nullptr) run_finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnControl, TRUE);
}

bool BreakPending() { return break_pending.load() != 0; }

bool BreakFromKeyboard() { return termination_event.load() == 0; }

void EndByTerminationSignal() {
  if (termination_event.load() == 0) return;
  if (run_finished != nullptr) SetEvent(run_finished);
  ExitProcess(kEndedByBreak);
}

void SetBreakPending(bool pending) { break_pending.store(pending ? 1 : 0); }

void SetImmediateEndNotice(const std::string& line) {
  const std::lock_guard<std::mutex> hold(temporary_mutex);
  immediate_end_notice = line.substr(0, 255);
}

int RegisterTemporaryFile(const std::string& path) {
  std::wstring wide = LongPath(path);
  if (wide.empty()) return -1;
  const std::lock_guard<std::mutex> lock(temporary_mutex);
  for (std::size_t i = 0; i < kSlots; ++i) {
    if (!slot_used[i]) {
      temporary_paths[i] = std::move(wide);
      slot_used[i] = true;
      return static_cast<int>(i);
    }
  }
  return -1;
}

void ForgetTemporaryFile(int slot) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= kSlots) return;
  const std::lock_guard<std::mutex> lock(temporary_mutex);
  slot_used[static_cast<std::size_t>(slot)] = false;
}

}  // namespace zent
