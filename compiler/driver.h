// The compiler `zent`: banner, CONFIG.BBS, then its four phases in order,
// each to completion, on one CompileRun. Every early end leaves the run
// through ProgramEnd.
#ifndef ZENT_COMPILER_DRIVER_H_
#define ZENT_COMPILER_DRIVER_H_

#include "common/file_session.h"

namespace zent {

struct CompileRun;

// The whole run of the compiler in the current directory, the sources read
// as UTF-8 when `utf8`.
void RunCompiler(FileSession& files, bool utf8);

// The same on `run`, whose sink is the compile's (ShowAndEndSink).
void Compile(CompileRun& run);

// The banner, in its colours.
void ShowCompilerBanner(Console& console);

}  // namespace zent

#endif  // ZENT_COMPILER_DRIVER_H_
