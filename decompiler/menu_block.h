// The block of MENUS.ZNT lines that one menu is written back as: a header
// group, a group per item, a closing group, each line ended by CR LF.
//
// Text and Data are written as the records hold them with their first '@'
// doubled (EscapeFirstAt), so that the compile gives back the single '@'.
// Numbers are decimal, flag sets eight characters of '-' and 'X' (bit 0
// first), a Key of '@' is written "@@".
#ifndef ZENT_DECOMPILER_MENU_BLOCK_H_
#define ZENT_DECOMPILER_MENU_BLOCK_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "common/menu_record.h"

namespace zent {

// Each function appends its group's lines to `block`.

// "MENU: " + name, Text, HiF, HiB, Fg, Bg, a blank line and the START comment.
// `name` is the upper-cased menu name.
void AppendHeader(std::string& block, std::string_view name, MenuRecordBytes header);
// TYPE, Text, Data (not for Type 0), Sec, Key (not for Type 0), Fg, Bg, the
// flag line ("   A=" and the four sets, 46 characters) and a blank line; an
// item of Type 0 with an empty Text is "TYPE=0" and a blank line only.
void AppendItem(std::string& block, MenuRecordBytes item);
// The END comment, ENDMENU and a blank line.
void AppendClosing(std::string& block, std::string_view name);

}  // namespace zent

#endif  // ZENT_DECOMPILER_MENU_BLOCK_H_
