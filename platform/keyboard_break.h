// Keyboard break (Ctrl-C, SIGINT). The handler only records the break; the
// file and console layers poll it at every operation and end the run there,
// so that files being replaced are never left half written.
#ifndef ZENT_PLATFORM_KEYBOARD_BREAK_H_
#define ZENT_PLATFORM_KEYBOARD_BREAK_H_

namespace zent {

void InstallBreakHandler();
bool BreakPending();
// For tests: raises or clears the pending break.
void SetBreakPending(bool pending);

}  // namespace zent

#endif  // ZENT_PLATFORM_KEYBOARD_BREAK_H_
