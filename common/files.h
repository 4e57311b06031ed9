// The programs' file operations, each checked at once: a failure ends the run
// with the run-time failure report (failure.h), so every call that returns
// has succeeded. Names are DOS names (dos_names.h), looked up with what the
// run's FileSession remembers. Every operation polls the keyboard break.
// file_reading.h reads through a buffer, by lines, by records; output_file.h
// writes and deletes; replacement.h replaces a file whole through a temporary
// file; backup_copy.h keeps the copy of a replaced file as its backup;
// temporary_files.h names the temporary files and sweeps them.
#ifndef ZENT_COMMON_FILES_H_
#define ZENT_COMMON_FILES_H_

#include "common/file_reading.h"
#include "common/output_file.h"
#include "common/replacement.h"
#include "common/temporary_files.h"

#endif  // ZENT_COMMON_FILES_H_
