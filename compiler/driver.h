// The compiler `zent`: banner, CONFIG.BBS, then its four phases in order,
// each to completion. Every early end leaves the run through ProgramEnd.
#ifndef ZENT_COMPILER_DRIVER_H_
#define ZENT_COMPILER_DRIVER_H_

#include "common/file_session.h"

namespace zent {

// The whole run of the compiler in the current directory.
void RunCompiler(FileSession& files);

// Empties the tables of every phase (the state before a run; one process
// may run several).
void StartCompilerRun();

// The banner, in its colours.
void ShowCompilerBanner();

}  // namespace zent

#endif  // ZENT_COMPILER_DRIVER_H_
