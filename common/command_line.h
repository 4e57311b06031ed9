// The command line of both programs, parsed once at the start into one plain
// struct, with the environment: nothing else in the programs looks at it. A
// run without arguments behaves exactly as the DOS programs did; the options
// add what users of this host expect and each program's own mode.
#ifndef ZENT_COMMON_COMMAND_LINE_H_
#define ZENT_COMMON_COMMAND_LINE_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zent {

enum class ProgramKind { kCompiler, kDecompiler };

// The program's name as the host knows it: "zent" or "unzent".
std::string_view ProgramName(ProgramKind kind);

// The project's one version, set in the build.
std::string_view ProjectVersion();

// One --drive X=DIR (or one pair of ZENT_DRIVES): drive `letter` (upper
// case) has its root at the host directory `root`.
struct DriveMapping {
  char letter;
  std::string root;
};

struct CommandLine {
  ProgramKind program = ProgramKind::kCompiler;
  std::string directory;             // -C DIR: the board directory; empty: the current one
  std::vector<DriveMapping> drives;  // --drive, or ZENT_DRIVES when none is given
  bool utf8 = false;                 // --utf8, or ZENT_ENCODING=utf-8
  bool check = false;                // zent --check
  bool werror = false;               // zent --werror: a warning of the check counts as an error
  bool lsp = false;                  // zent --lsp
  bool graph = false;                // unzent --graph
  // unzent -o FILE: the file the decompile is written to ("-": standard
  // output); empty for MENUS.ZNT.
  std::string output;
  bool access = false;   // unzent --access
  bool html = false;     // unzent --html
  bool help = false;     // -h, --help
  bool version = false;  // -V, --version
};

// The exit code of a command line that cannot be used (sysexits' EX_USAGE;
// every smaller code is a DOS error number here).
inline constexpr int kExitUsage = 64;

// Reads an environment variable; nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// Parses `args` (without the program name). On an unknown option, a missing
// or bad value, or any other argument, writes one line naming it with a hint
// to --help to `error_line` and returns false. The options are read by
// getopt_long of the C library (GNU and mingw-w64 alike), so they behave as
// other tools': short options bundle (-hV), "--" ends them, a long option may
// be abbreviated while that is unambiguous. The environment is read only for
// a run (not for --help or --version): ZENT_DRIVES (X=DIR pairs separated by
// ';', used only when no --drive is given) and ZENT_ENCODING (utf-8 turns on
// --utf8; cp437 is the default; any other value is a usage error).
bool ParseCommandLine(ProgramKind program, const std::vector<std::string>& args,
                      const EnvironmentLookup& environment, CommandLine* out,
                      std::string* error_line);

// The --help text of a program, ending with a line end.
std::string UsageText(ProgramKind program);

}  // namespace zent

#endif  // ZENT_COMMON_COMMAND_LINE_H_
