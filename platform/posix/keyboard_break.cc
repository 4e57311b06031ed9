#include "platform/keyboard_break.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

namespace zent {
namespace {

volatile std::sig_atomic_t break_pending = 0;
volatile std::sig_atomic_t termination_signal = 0;
volatile std::sig_atomic_t end_request_signal = 0;

// Temporary files that a second break must not leave behind: a copy of each
// path, made before its slot is filled and freed only after the slot is
// emptied, so that the handler needs nothing but unlink(2). Enough slots for
// every file that waits to go in place (write_back.h), those being written
// and the files replaced that are still being removed (posix_disk.cc).
// Slots are filled and emptied on the run's own thread only, the one thread
// that takes signals, which the handler interrupts: it never meets a slot
// half filled or emptied.
constexpr std::size_t kSlots = 256;
constexpr std::size_t kPathSize = 4096;
std::array<std::atomic<char*>, kSlots> temporary_paths = {};
static_assert(std::atomic<char*>::is_always_lock_free);

// What a second break writes to standard error; its size is set last, so
// that the handler never writes a text half made.
constexpr std::size_t kNoticeSize = 255;
char immediate_end_notice[kNoticeSize];
std::atomic<std::size_t> immediate_end_notice_size{0};

// Ends the process by `signal_number` with its default action; also from
// within its own handler, where it is blocked until unblocked here.
void EndBySignal(int signal_number) {
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  ::raise(signal_number);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
}

void OnBreak(int signal_number) {
  if (break_pending) {
    // A second break while the first is still waiting to be handled: end at
    // once, removing the temporary files.
    for (const std::atomic<char*>& slot : temporary_paths) {
      if (const char* path = slot.load()) ::unlink(path);
    }
    if (const std::size_t size = immediate_end_notice_size.load(); size > 0) {
      (void)!::write(2, immediate_end_notice, size);
    }
    // A termination signal among the two decides how the process ends.
    if (signal_number != SIGINT) EndBySignal(signal_number);
    if (termination_signal != 0) EndBySignal(termination_signal);
    const char text[] = "^C\n";
    (void)!::write(1, text, sizeof text - 1);
    ::_exit(255);
  }
  if (signal_number != SIGINT) termination_signal = signal_number;
  break_pending = 1;
}

void OnEndRequest(int signal_number) {
  if (end_request_signal != 0) {
    if (signal_number == SIGINT && end_request_signal == SIGINT) ::_exit(255);
    EndBySignal(signal_number == SIGINT ? end_request_signal : signal_number);
  }
  end_request_signal = signal_number;
}

constexpr int kEndRequestSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

void InstallEndRequestHandler() {
  struct sigaction action = {};
  action.sa_handler = OnEndRequest;
  sigemptyset(&action.sa_mask);
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signal_number : kEndRequestSignals) {
    sigaction(signal_number, &action, nullptr);
    sigaddset(&blocked, signal_number);
  }
  pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
}

int EndRequestSignal() { return end_request_signal; }

void EndAsRequested() {
  if (end_request_signal == SIGTERM || end_request_signal == SIGHUP) {
    EndBySignal(end_request_signal);
  }
}

void InstallBreakHandler() {
  struct sigaction action = {};
  action.sa_handler = OnBreak;
  sigemptyset(&action.sa_mask);
  // Without SA_RESTART, so that a wait (a read, the board lock) ends with
  // EINTR and the break is seen.
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
  std::signal(SIGXFSZ, SIG_IGN);
  // A reader of the output that has gone away must not end a run that is
  // replacing files; the console drops what it cannot write.
  std::signal(SIGPIPE, SIG_IGN);
}

bool BreakPending() { return break_pending != 0; }

bool BreakFromKeyboard() { return termination_signal == 0; }

void EndByTerminationSignal() {
  if (termination_signal != 0) EndBySignal(termination_signal);
}
void SetBreakPending(bool pending) { break_pending = pending ? 1 : 0; }

void SetImmediateEndNotice(const std::string& line) {
  immediate_end_notice_size.store(0);
  const std::size_t size = std::min(line.size(), kNoticeSize);
  std::memcpy(immediate_end_notice, line.data(), size);
  immediate_end_notice_size.store(size);
}

int RegisterTemporaryFile(const std::string& path) {
  if (path.size() >= kPathSize) return -1;
  for (std::size_t i = 0; i < kSlots; ++i) {
    if (temporary_paths[i].load() == nullptr) {
      char* copy = new char[path.size() + 1];
      std::memcpy(copy, path.c_str(), path.size() + 1);
      temporary_paths[i].store(copy);
      return static_cast<int>(i);
    }
  }
  return -1;
}

void ForgetTemporaryFile(int slot) {
  if (slot >= 0 && static_cast<std::size_t>(slot) < kSlots) {
    delete[] temporary_paths[static_cast<std::size_t>(slot)].exchange(nullptr);
  }
}

}  // namespace zent
