// How the console reaches the host: a terminal (with or without colours) or
// a pipe or file.
#ifndef ZENT_PLATFORM_TERMINAL_H_
#define ZENT_PLATFORM_TERMINAL_H_

#include "platform/console.h"

namespace zent {

// The mode for output to `fd`; `*width` is the terminal's width (0 for a
// pipe). Colours are dropped when NO_COLOR is set and not empty, or TERM is
// "dumb".
Console::Mode DetectConsoleMode(int fd, int* width);

}  // namespace zent

#endif  // ZENT_PLATFORM_TERMINAL_H_
