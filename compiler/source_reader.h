// The one way the compiler reads its sources DEFAULTS.ZNT, MACROS.ZNT and
// MENUS.ZNT, whichever way the phases are run: a text file (files.h) read a
// line at a time, each line cut to the phase's length and counted in
// run.line_number, turned from UTF-8 into code page 437 first with run.utf8.
#ifndef ZENT_COMPILER_SOURCE_READER_H_
#define ZENT_COMPILER_SOURCE_READER_H_

#include <cstddef>
#include <string>

#include "common/files.h"
#include "compiler/report_error.h"

namespace zent {

class Utf8Source;

// With run.utf8 (--utf8, ZENT_ENCODING=utf-8) the sources are UTF-8 and each
// line is turned into code page 437 before anything else sees it
// (utf8_text.h), so that field lengths count the bytes the menu file holds.
// A byte order mark at the start of a file is skipped. A character that code
// page 437 does not have, or bytes that are not UTF-8, are reported at their
// line (kNotInCodePage, kNotUtf8) with the character and its column; the line
// is shown with a "?" in its place, and when the run goes on it counts as not
// written. Without the option the sources are bytes. A line that holds a line
// feed (a lone one, in a file whose lines end in carriage returns: it does
// not end the line) is told to the sink as a warning, which a compile never
// shows.
class SourceReader {
 public:
  // Opens the source `file` in the current directory (a failure ends the run
  // as every file operation does) and sets run.line_number to 0.
  SourceReader(CompileRun& run, SourceFile file);
  ~SourceReader();
  SourceReader(const SourceReader&) = delete;
  SourceReader& operator=(const SourceReader&) = delete;

  // The next line into `line`, cut to `max_length` characters; false at the
  // end of the file.
  bool Next(std::string& line, std::size_t max_length);
  void Close();

 private:
  CompileRun& run_;
  SourceFile file_;
  TextReader reader_;
  Utf8Source* utf8_ = nullptr;  // owned by reader_
  bool warn_ = false;
};

}  // namespace zent

#endif  // ZENT_COMPILER_SOURCE_READER_H_
