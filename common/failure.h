// How a run ends early. Every operation that meets an error ends the run
// itself and never returns to its caller: it writes what the programs show for
// that end and throws ProgramEnd, which only `main` (and tests) catch. Objects
// that own a file being replaced clean up as the exception passes.
//
// A run-time failure shows "Runtime error NNN at SSSS:OOOO." where NNN is the
// DOS error number and SSSS:OOOO the place in the program that met it: SSSS is
// the CRC-16 of the source file's name, OOOO the line in that file (both
// hexadecimal; tools/where turns them back into file and line).
#ifndef ZENT_COMMON_FAILURE_H_
#define ZENT_COMMON_FAILURE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace zent {

// A place in the program: the call site of the operation that takes it as a
// defaulted argument (Where where = Where::current()).
struct Where {
  const char* file;
  unsigned line;

  static constexpr Where current(const char* file = __builtin_FILE(),
                                 unsigned line = __builtin_LINE()) {
    return Where{file, line};
  }
  constexpr const char* file_name() const { return file; }
  constexpr unsigned line_number() const { return line; }
};

// Exit codes besides the DOS error numbers.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitSourceError = 1;
inline constexpr int kExitBreak = 255;

struct ProgramEnd {
  int exit_code;
};

// Ends the run with `exit_code` and no output.
[[noreturn]] void EndProgram(int exit_code);

// Writes the run-time failure line for `dos_error` and ends with it as exit
// code. No colour is set.
[[noreturn]] void RuntimeFailure(int dos_error, Where where = Where::current());

// The "SSSS:OOOO" text of a place.
std::string FailureLocation(const Where& where);
std::uint16_t FileNameChecksum(std::string_view file_name);

// When a keyboard break is pending: shows ^C and ends with exit code 255.
void CheckBreak();

}  // namespace zent

#endif  // ZENT_COMMON_FAILURE_H_
