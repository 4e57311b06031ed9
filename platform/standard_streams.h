// Standard output and standard error for what is written outside a run's
// console: the answers to --help and --version, the line about a command
// line that cannot be used, and output that is data rather than a screen (a
// graph for another program to read, the messages of the language server):
// no colour, no cursor moves, no translation, whether it is a terminal or not.
//
// The bytes go out as they are on every host: no line end is ever turned
// into CR LF.
#ifndef ZENT_PLATFORM_STANDARD_STREAMS_H_
#define ZENT_PLATFORM_STANDARD_STREAMS_H_

#include <cstddef>
#include <string_view>

namespace zent {

// Writes all of `text`; returns 0, or the host error number (errno) of the
// write that failed (a full device, a closed pipe).
int WriteStandardOutput(std::string_view text);
int WriteStandardError(std::string_view text);

// Writes all of `bytes` to the descriptor `fd` (the console's output),
// waiting while an output left non-blocking takes no more; returns 0 or the
// host error number of the write that failed.
int WriteToDescriptor(int fd, std::string_view bytes);

// Reads up to `size` bytes of standard input into `buffer`, waiting for at
// least one; `*got` is 0 at the end of the input. Returns 0 or the host
// error number of the read that failed; EINTR, without waiting, once a
// signal asked the program to end (InstallEndRequestHandler).
int ReadStandardInput(char* buffer, std::size_t size, std::size_t* got);

}  // namespace zent

#endif  // ZENT_PLATFORM_STANDARD_STREAMS_H_
