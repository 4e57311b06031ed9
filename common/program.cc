#include "common/program.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/dos_names.h"
#include "common/failure.h"
#include "common/files.h"
#include "common/host.h"
#include "platform/board_lock.h"
#include "platform/host_error.h"
#include "platform/keyboard_break.h"
#include "platform/terminal.h"
#include "platform/working_directory.h"

namespace zent {

int RunInstalled(const std::function<void()>& body) {
  ForgetDirectoryListings();
  try {
    try {
      body();
      SyncRenamedDirectories(/*check=*/true);
      return kExitSuccess;
    } catch (const std::bad_alloc&) {
      RuntimeFailure(kOutOfStorage);
    }
  } catch (const ProgramEnd& end) {
    SyncRenamedDirectories(/*check=*/false);
    return end.exit_code;
  }
}

int RunProgram(const std::function<void()>& body) {
  InstallBreakHandler();
  int width = 0;
  Console::Mode mode = DetectConsoleMode(1, &width);
  Console console(mode, width, 1);
  HostScope host(console, HostDisk());
  int exit_code = RunInstalled(body);
  console.Finish();
  // A run stopped by SIGTERM or SIGHUP ends by that signal, now that its
  // files are cleaned up and its screen is written.
  EndByTerminationSignal();
  return exit_code;
}

int RunMain(ProgramKind program, int argc, char** argv, const std::function<void()>& body) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  CommandLine command_line;
  std::string error_line;
  if (!ParseCommandLine(
          program, args, [](const char* name) { return std::getenv(name); }, &command_line,
          &error_line)) {
    std::fprintf(stderr, "%s\n", error_line.c_str());
    return kExitUsage;
  }
  if (command_line.help) {
    std::fputs(UsageText(program).c_str(), stdout);
    return std::fflush(stdout) == 0 ? kExitSuccess : 101;
  }
  if (command_line.version) {
    std::printf("%s %s\n", std::string(ProgramName(program)).c_str(),
                std::string(ProjectVersion()).c_str());
    return std::fflush(stdout) == 0 ? kExitSuccess : 101;
  }
  if (!command_line.directory.empty()) {
    int error = ChangeWorkingDirectory(command_line.directory);
    if (error != 0) {
      std::fprintf(stderr, "%s: %s: cannot change to directory: %s\n",
                   std::string(ProgramName(program)).c_str(), command_line.directory.c_str(),
                   std::strerror(error));
      return 3;
    }
  }
  CommandLineScope scope(command_line);
  const std::string name(ProgramName(program));
  return RunProgram([&] {
    // Taken before any file of the board is touched, held to the end.
    BoardLock lock(FindEntry("CONFIG.BBS"), [&] {
      std::fprintf(stderr, "%s: waiting for another run on this board to finish\n", name.c_str());
    });
    if (lock.interrupted()) CheckBreak();
    // Another run may have changed the board while this one waited.
    ForgetDirectoryListings();
    body();
  });
}

}  // namespace zent
