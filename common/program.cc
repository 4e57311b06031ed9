#include "common/program.h"

#include <new>

#include "common/dos_names.h"
#include "common/failure.h"
#include "common/host.h"
#include "platform/host_error.h"
#include "platform/keyboard_break.h"
#include "platform/terminal.h"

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
  Console console(mode, width, 1);
  HostScope host(console, HostDisk());
  int exit_code = RunInstalled(body);
  console.Finish();
  return exit_code;
}

}  // namespace zent
