#include "platform/keyboard_break.h"

#include <unistd.h>

#include <csignal>

namespace zent {
namespace {

volatile std::sig_atomic_t break_pending = 0;

void OnBreak(int) {
  if (break_pending) {
    // A second break while the first is still being handled: end at once.
    const char text[] = "^C\n";
    (void)!::write(1, text, sizeof text - 1);
    ::_exit(255);
  }
  break_pending = 1;
}

}  // namespace

void InstallBreakHandler() {
  struct sigaction action = {};
  action.sa_handler = OnBreak;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

bool BreakPending() { return break_pending != 0; }

void SetBreakPending(bool pending) { break_pending = pending ? 1 : 0; }

}  // namespace zent
