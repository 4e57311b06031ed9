// The frame of a run of either program: the host console and disk, the
// keyboard break, and the one place where an early end (ProgramEnd) is
// caught and turned into the exit code.
#ifndef ZENT_COMMON_PROGRAM_H_
#define ZENT_COMMON_PROGRAM_H_

#include <functional>
#include <string_view>

#include "common/command_line.h"
#include "common/file_session.h"

namespace zent {

// The second banner line of both programs.
inline constexpr std::string_view kCopyrightLine =
    "Copyright (C) 1992 The ZENT Authors.  All rights reserved.";

// The work of a run, with the file layer's memory of that run.
using RunBody = std::function<void(FileSession& files)>;

// Runs `body` on the host's console (its lines for standard error naming
// `program`) and disk and returns the exit code: 0 when it returns, the code
// of the ProgramEnd that ended it otherwise. A storage request that fails
// anywhere is run-time error 203. The screen goes to standard output, or to
// the descriptor `screen_fd` (standard error where standard output carries
// data).
int RunProgram(ProgramKind program, int screen_fd, const RunBody& body);

// Runs `body` on `console` and `disk` (tests pass a model console and an
// in-memory disk) and returns the exit code as RunProgram does. Each call is
// a run of its own, with a fresh FileSession; the directories that it renamed
// files in are synced as it ends.
int RunInstalled(Console& console, Disk& disk, const RunBody& body);

// The whole process of a program: parses the command line (a bad one is exit
// code 64 with one line on standard error), answers --help and --version,
// changes into the board directory of -C and runs `body` with the command
// line as RunProgram does, the run's file session holding the drive maps,
// holding the board lock (platform/board_lock.h) from before the first file
// is touched to the end. With --lsp it runs `server` instead, which returns
// the exit code: a long-lived process on no board of its own, with no
// console and no lock. With unzent -o - the screen goes to standard error.
using MainBody = std::function<void(FileSession& files, const CommandLine& command_line)>;
int RunMain(ProgramKind program, int argc, char** argv, const MainBody& body,
            const std::function<int(const CommandLine& command_line)>& server = {});

}  // namespace zent

#endif  // ZENT_COMMON_PROGRAM_H_
