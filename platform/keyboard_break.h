// Keyboard break (Ctrl-C, SIGINT). The handler only records the break; the
// file and console layers poll it at every operation and end the run there,
// so that files being replaced are never left half written. SIGTERM and
// SIGHUP (a service stopped, a closed terminal) are taken as a break too.
// SIGXFSZ is ignored: a write past the file-size limit fails as on a full disk.
#ifndef ZENT_PLATFORM_KEYBOARD_BREAK_H_
#define ZENT_PLATFORM_KEYBOARD_BREAK_H_

#include <string>

namespace zent {

void InstallBreakHandler();
bool BreakPending();
// True when the pending break came from the keyboard (SIGINT), which the
// programs answer with ^C on the screen.
bool BreakFromKeyboard();
// Ends the process by the termination signal received, if any (its default
// action), once the run has cleaned up and written its screen, so that its
// caller sees why it ended; returns when there was none.
void EndByTerminationSignal();
// For tests: raises or clears the pending break.
void SetBreakPending(bool pending);

// The signals of a program that waits for messages instead of running on a
// board (the language server): SIGINT, SIGTERM and SIGHUP are only recorded,
// never taken as a break of a run, so that work under way is not cut short
// by them; the program stops reading and ends (EndAsRequested). They are
// blocked on the calling thread and on every thread it starts afterwards,
// and taken only while ReadStandardInput waits. A second one ends the
// process at once. On Windows the console's control events end the
// server's process at once.
void InstallEndRequestHandler();
// The signal that asked the program to end, or 0.
int EndRequestSignal();
// Ends the process by the recorded SIGTERM or SIGHUP (its default action);
// returns otherwise.
void EndAsRequested();

// A temporary file that a second break, which ends the run at once, removes.
// Returns a slot for ForgetTemporaryFile (-1 when none is free: the file is
// then only removed by the first break's orderly end).
int RegisterTemporaryFile(const std::string& path);

// The line that a second break, which ends the run at once, writes to
// standard error first: the screen that a pipe gets only at the end is then
// never written, and the line says so. Empty for none; cut to 255 bytes.
void SetImmediateEndNotice(const std::string& line);
void ForgetTemporaryFile(int slot);

}  // namespace zent

#endif  // ZENT_PLATFORM_KEYBOARD_BREAK_H_
