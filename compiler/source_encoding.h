// Sources edited on this host: with --utf8 (or ZENT_ENCODING=utf-8) the
// compiler reads DEFAULTS.ZNT, MACROS.ZNT and MENUS.ZNT as UTF-8 and turns
// each line into code page 437 before anything else sees it (utf8_text.h),
// so that field lengths count the bytes the menu file holds. A byte order
// mark at the start of a file is skipped. A character that code page 437
// does not have, or bytes that are not UTF-8, are reported at their line
// (kNotInCodePage, kNotUtf8) with the character and its column; the line is
// shown with a "?" in its place. Without the option the sources are bytes.
#ifndef ZENT_COMPILER_SOURCE_ENCODING_H_
#define ZENT_COMPILER_SOURCE_ENCODING_H_

#include "common/files.h"
#include "compiler/report_error.h"

namespace zent {

// Makes `reader`, just opened on `file`, read it in the run's encoding.
void ReadInSourceEncoding(TextReader& reader, SourceFile file);

}  // namespace zent

#endif  // ZENT_COMPILER_SOURCE_ENCODING_H_
