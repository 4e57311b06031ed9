// Plain bytes on the process's standard output, for output that is data
// rather than a screen (a graph for another program to read): no colour, no
// cursor moves, no translation, whether it is a terminal or not.
#ifndef ZENT_PLATFORM_STANDARD_OUTPUT_H_
#define ZENT_PLATFORM_STANDARD_OUTPUT_H_

#include <string_view>

namespace zent {

// Writes all of `bytes`; returns 0, or the host error number (errno) of the
// write that failed.
int WriteStandardOutput(std::string_view bytes);

}  // namespace zent

#endif  // ZENT_PLATFORM_STANDARD_OUTPUT_H_
