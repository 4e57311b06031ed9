#include "common/program.h"

#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "common/dos_names.h"
#include "common/drive_map.h"
#include "common/failure.h"
#include "common/files.h"
#include "platform/board_lock.h"
#include "platform/host_error.h"
#include "platform/keyboard_break.h"
#include "platform/program_arguments.h"
#include "platform/standard_streams.h"
#include "platform/terminal.h"
#include "platform/working_directory.h"

namespace zent {

int RunInstalled(Console& console, Disk& disk, const RunBody& body) {
  FileSession files(console, disk);
  try {
    try {
      body(files);
      TellChangedTextFiles(files);
      SyncRenamedDirectories(files, /*check=*/true);
      return kExitSuccess;
    } catch (const std::bad_alloc&) {
      RuntimeFailure(console, kOutOfStorage,
                     FailureContext{"storage", "cannot allocate", ENOMEM, ""},
                     FailurePlace{FileKind::kOther, FileOperation::kAllocate});
    }
  } catch (const ProgramEnd& end) {
    TellChangedTextFiles(files);
    SyncRenamedDirectories(files, /*check=*/false);
    return end.exit_code;
  }
}

int RunProgram(ProgramKind program, int screen_fd, const RunBody& body) {
  InstallBreakHandler();
  int width = 0;
  Console::Mode mode = DetectConsoleMode(screen_fd, &width);
  Console console(mode, width, screen_fd, 2, DetectGlyphs(screen_fd));
  console.set_program_name(ProgramName(program));
  if (mode == Console::Mode::kPipe) {
    SetImmediateEndNotice(console.program_name() +
                          ": ended by a second signal before its screen was written\n");
  }
  int exit_code = RunInstalled(console, HostDisk(), body);
  console.Finish();
  SetImmediateEndNotice("");
  // The files are complete; the screen that could not be shown still fails
  // the run, as a failed write of a file does.
  if (console.write_error() != 0) {
    ReportOutputWriteError(console.program_name(), console.write_error());
    if (exit_code == kExitSuccess) exit_code = kWriteFault;
  }
  // A run stopped by SIGTERM or SIGHUP ends by that signal, now that its
  // files are cleaned up and its screen is written.
  EndByTerminationSignal();
  return exit_code;
}

int RunMain(ProgramKind program, int argc, char** argv, const MainBody& body,
            const std::function<int(const CommandLine& command_line)>& server) {
  // Before anything is written: a closed standard output is then a write
  // error in every mode (--help too), never the end of the process.
  InstallBreakHandler();
  const std::vector<std::string> args = ProgramArguments(argc, argv);
  CommandLine command_line;
  std::string error_line;
  if (!ParseCommandLine(
          program, args, [](const char* name) { return std::getenv(name); }, &command_line,
          &error_line)) {
    WriteStandardError(error_line + "\n");
    return kExitUsage;
  }
  if (command_line.help || command_line.version) {
    const std::string text = command_line.help ? UsageText(program)
                                               : std::string(ProgramName(program)) + " " +
                                                     std::string(ProjectVersion()) + "\n";
    if (const int error = WriteStandardOutput(text); error != 0) {
      ReportOutputWriteError(ProgramName(program), error);
      return kWriteFault;
    }
    return kExitSuccess;
  }
  if (!command_line.directory.empty()) {
    // A board directory that is not there is "path not found", as a missing
    // menu directory is; nothing has been shown or touched yet.
    if (int error = ChangeWorkingDirectory(command_line.directory); error != 0) {
      const int code =
          error == ENOENT || error == ENOTDIR ? kPathNotFound : DosErrorFromErrno(error);
      WriteStandardError(DiagnosticLine(ProgramName(program),
                                        FailureContext{command_line.directory,
                                                       "cannot change to directory", error, ""}) +
                         "\n");
      return code;
    }
  }
  if (command_line.lsp) {
    if (!server) {
      WriteStandardError(std::string(ProgramName(program)) +
                         ": built without the language server\n");
      return kExitUsage;
    }
    return server(command_line);
  }
  const std::string name(ProgramName(program));
  return RunProgram(program, command_line.output == "-" ? 2 : 1, [&](FileSession& files) {
    files.drives = command_line.drives;
    // Taken before any file of the board is touched, held to the end. The
    // name is looked up apart from the run's files: another run may change
    // the board while this one waits.
    FileSession before_lock(files.console, files.disk);
    const std::string config = FindEntry(before_lock, "CONFIG.BBS");
    BoardLock lock(config, [&] {
      WriteStandardError(name + ": waiting for another run on this board to finish\n");
    });
    if (lock.interrupted()) CheckBreak(files.console);
    if (lock.failure() != 0) {
      files.console.WriteErrorLine(DiagnosticLine(
          files.console, FailureContext{ShownPath(config), "cannot lock", 0,
                                        HostErrorText(lock.failure()) +
                                            "; runs at the same time are not prevented"}));
    }
    body(files, command_line);
  });
}

}  // namespace zent
