// How the console reaches the host: a terminal (with or without colours) or
// a pipe or file.
#ifndef ZENT_PLATFORM_TERMINAL_H_
#define ZENT_PLATFORM_TERMINAL_H_

#include <string_view>

#include "platform/console.h"

namespace zent {

// The mode for output to `fd`; `*width` is the terminal's width (0 for a
// pipe). Colours are dropped when ColorUnwanted().
Console::Mode DetectConsoleMode(int fd, int* width);

// True when NO_COLOR is set and not empty, or TERM is "dumb".
bool ColorUnwanted();

// Whether the locale that these variables name shows UTF-8, decided as the
// C library does: the first of LC_ALL, LC_CTYPE and LANG that is set and not
// empty names the locale (none: the C locale, which is ASCII), and it shows
// UTF-8 when its character set is UTF-8 ("en_US.UTF-8", "C.utf8").
bool LocaleShowsUtf8(const char* lc_all, const char* lc_ctype, const char* lang);

// The glyphs for output to `fd`: ASCII forms on a terminal whose locale
// (from the environment) does not show UTF-8; UTF-8 otherwise, pipes and
// files in every locale. A Windows console, which is written in UTF-16,
// shows the UTF-8 forms.
Console::Glyphs DetectGlyphs(int fd);

// Writes "PROGRAM: standard output: write error: REASON" on standard error,
// REASON the host's text for `host_error`.
void ReportOutputWriteError(std::string_view program, int host_error);

}  // namespace zent

#endif  // ZENT_PLATFORM_TERMINAL_H_
