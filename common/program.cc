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
#include "common/host.h"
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
      return kExitSuccess;
    } catch (const std::bad_alloc&) {
      RuntimeFailure(kOutOfStorage);
    }
  } catch (const ProgramEnd& end) {
    return end.exit_code;
  }
}

int RunProgram(const std::function<void()>& body) {
  InstallBreakHandler();
  int width = 0;
  Console::Mode mode = DetectConsoleMode(1, &width);
  Console console(mode, width, 1, DetectGlyphs(1));
  HostScope host(console, HostDisk());
  int exit_code = RunInstalled(body);
  console.Finish();
  // The files are complete; the screen that could not be shown still fails
  // the run, as a failed write of a file does.
  if (console.write_error() != 0) {
    ReportOutputWriteError(ProgramName(TheCommandLine().program), console.write_error());
    if (exit_code == kExitSuccess) exit_code = kWriteFault;
  }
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
  return RunProgram(body);
}

}  // namespace zent
