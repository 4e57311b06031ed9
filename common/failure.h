// How a run ends early. Every operation that meets an error ends the run
// itself and never returns to its caller: it writes what the programs show for
// that end and throws ProgramEnd, which only `main` (and tests) catch. Objects
// that own a file being replaced clean up as the exception passes.
#ifndef ZENT_COMMON_FAILURE_H_
#define ZENT_COMMON_FAILURE_H_

#include <string>
#include <string_view>

#include "common/failure_place.h"
#include "platform/console.h"

namespace zent {

// Exit codes besides the DOS error numbers.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitSourceError = 1;
inline constexpr int kExitBreak = 255;

struct ProgramEnd {
  int exit_code;
};

// What a run-time failure was about, for its line on standard error:
// "PROGRAM: SUBJECT: OPERATION: REASON".
struct FailureContext {
  std::string subject;    // the host path that was tried (ShownPath), or what else failed
  std::string operation;  // what could not be done: "cannot open for reading"
  int host_error = 0;     // the reason is the host's own text for this errno value,
  std::string reason;     // unless a reason is given here
};

// Ends the run with `exit_code` and no output.
[[noreturn]] void EndProgram(int exit_code);

// Writes the run-time failure line for `dos_error` at `place` on `console`,
// then the line on standard error that `context` gives, and ends with
// `dos_error` as exit code. No colour is set. The line is "Runtime error NNN
// at SSSS:OOOO." where NNN is the DOS error number and SSSS:OOOO the kind of
// file and the operation that failed (failure_place.h). It names no file, so
// the line on standard error says what failed in words, as tools of this host
// do: "zent: DEFAULTS.ZNT: cannot open for reading: No such file or
// directory". The screen is not changed by it.
[[noreturn]] void RuntimeFailure(Console& console, int dos_error, const FailureContext& context,
                                 FailurePlace place);

// The line on standard error for a failure, the name of the program that
// `console` shows first.
std::string DiagnosticLine(const Console& console, const FailureContext& context);
// The same for the program `program`, before a run has a console.
std::string DiagnosticLine(std::string_view program, const FailureContext& context);
// `text` with its control bytes shown as ^@ .. ^_ and ^?, so that a line
// for standard error stays one line and shows every byte.
std::string VisibleText(std::string_view text);

// When a keyboard break is pending: shows ^C on `console` and ends with exit
// code 255.
void CheckBreak(Console& console);

// While one lives, the run is ending already and its screen (the console it
// was made with) shows how: work
// still done on the way out (files put in place) that fails ends it as
// usual, but shows no Runtime error line (the line on standard error is
// still written), and a keyboard break shows no ^C, so that nothing follows
// what the screen shows as the end.
class EndAlreadyShown {
 public:
  explicit EndAlreadyShown(Console& console);
  ~EndAlreadyShown();
  EndAlreadyShown(const EndAlreadyShown&) = delete;
  EndAlreadyShown& operator=(const EndAlreadyShown&) = delete;

 private:
  Console& console_;
  bool outer_;
};

}  // namespace zent

#endif  // ZENT_COMMON_FAILURE_H_
