// Keyboard break (Ctrl-C, SIGINT). The handler only records the break; the
// file and console layers poll it at every operation and end the run there,
// so that files being replaced are never left half written.
#ifndef ZENT_PLATFORM_KEYBOARD_BREAK_H_
#define ZENT_PLATFORM_KEYBOARD_BREAK_H_

#include <string>

namespace zent {

void InstallBreakHandler();
bool BreakPending();
// For tests: raises or clears the pending break.
void SetBreakPending(bool pending);

// A temporary file that a second break, which ends the run at once, removes.
// Returns a slot for ForgetTemporaryFile (-1 when none is free: the file is
// then only removed by the first break's orderly end).
int RegisterTemporaryFile(const std::string& path);
void ForgetTemporaryFile(int slot);

}  // namespace zent

#endif  // ZENT_PLATFORM_KEYBOARD_BREAK_H_
