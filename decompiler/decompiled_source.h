// Telling a MENUS.ZNT that the decompiler wrote from one written (or edited)
// by hand, so that a hand-written source is never replaced without a copy:
// its macro calls and comments exist nowhere else.
#ifndef ZENT_DECOMPILER_DECOMPILED_SOURCE_H_
#define ZENT_DECOMPILER_DECOMPILED_SOURCE_H_

#include <string_view>

namespace zent {

// True when `bytes` are a source as the decompiler writes it: not empty,
// ending with CR LF, and every one of its lines (ended by CR LF) of a form
// that the writer of menu blocks (menu_block.h) gives: an empty line,
// "MENU: NAME", "ENDMENU", "; *** START OF MENU NAME ***", "; *** END OF MENU
// NAME ***", "TYPE=" and a number of 0 to 255, "Text=" or "Data=" and any
// value that is no macro call (an '@' without "@@", unless it is the value's
// last byte, where the doubled '@' was cut off), " HiF=", " HiB=", " Sec=",
// "  Fg=" or "  Bg=" and a decimal number, " Key=" and one byte (or "@@"),
// and the flag line "   A=XXXXXXXX B=XXXXXXXX C=XXXXXXXX D=XXXXXXXX" of '-'
// and 'X'. Anything else (a macro call, a comment of one's own, a keyword in
// another letter case, a blank before it, a lone line feed as line end) is a
// hand-written source. The test errs on that side: a file it cannot place is
// kept.
bool IsDecompiledSource(std::string_view bytes);

}  // namespace zent

#endif  // ZENT_DECOMPILER_DECOMPILED_SOURCE_H_
