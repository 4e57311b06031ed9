// Standard output and standard error for what is written outside a run's
// console: the answers to --help and --version and the line about a command
// line that cannot be used.
#ifndef ZENT_PLATFORM_STANDARD_STREAMS_H_
#define ZENT_PLATFORM_STANDARD_STREAMS_H_

#include <string_view>

namespace zent {

// Writes all of `text`; false when it could not be written (a full device, a
// closed pipe).
bool WriteStandardOutput(std::string_view text);
bool WriteStandardError(std::string_view text);

}  // namespace zent

#endif  // ZENT_PLATFORM_STANDARD_STREAMS_H_
