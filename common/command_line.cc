#include "common/command_line.h"

#include <getopt.h>

#include <cctype>

#include "common/failure.h"
#include "common/text_utils.h"
#include "platform/working_directory.h"

#ifndef ZENT_VERSION
#define ZENT_VERSION "0.0.0"
#endif

namespace zent {
namespace {

// The long options without a short form, by the value getopt_long returns.
enum : int { kUtf8 = 256, kCheck, kGraph, kDrive, kLsp, kWerror, kAccess, kHtml };

// The long options of a program, ended by a zero entry as getopt_long wants.
std::vector<option> LongOptions(ProgramKind program) {
  std::vector<option> options = {
      {"directory", required_argument, nullptr, 'C'}, {"drive", required_argument, nullptr, kDrive},
      {"utf8", no_argument, nullptr, kUtf8},          {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
  };
  if (program == ProgramKind::kCompiler) {
    options.push_back({"check", no_argument, nullptr, kCheck});
    options.push_back({"werror", no_argument, nullptr, kWerror});
    options.push_back({"lsp", no_argument, nullptr, kLsp});
  } else {
    options.push_back({"graph", no_argument, nullptr, kGraph});
    options.push_back({"output", required_argument, nullptr, 'o'});
    options.push_back({"access", no_argument, nullptr, kAccess});
    options.push_back({"html", no_argument, nullptr, kHtml});
  }
  options.push_back({nullptr, 0, nullptr, 0});
  return options;
}

// How many long options `written` ("--NAME") is the start of: getopt_long
// takes an abbreviation that fits one of them only.
int Matches(const std::vector<option>& options, std::string_view written) {
  if (!written.starts_with("--")) return 0;
  written.remove_prefix(2);
  int count = 0;
  for (const option& o : options) {
    if (o.name != nullptr && std::string_view(o.name).starts_with(written)) ++count;
  }
  return count;
}

// What the value of an option is, for the message that it is missing.
std::string ValueName(int option_value) {
  switch (option_value) {
    case kDrive:
      return "X=DIR";
    case 'o':
      return "a file";
    default:
      return "a directory";
  }
}

// "X=DIR" (or "X:=DIR", as the drive is written on DOS) with X a letter and
// DIR not empty.
bool ParseDrive(std::string_view text, DriveMapping* out) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  std::size_t equals = text.size() > 1 && text[1] == ':' ? 2 : 1;
  if (text.size() <= equals + 1 || text[equals] != '=') return false;
  out->letter = UpperAscii(text[0]);
  out->root = std::string(text.substr(equals + 1));
  return true;
}

}  // namespace

std::string_view ProgramName(ProgramKind kind) {
  return kind == ProgramKind::kCompiler ? "zent" : "unzent";
}

std::string_view ProjectVersion() { return ZENT_VERSION; }

namespace {

// The words getopt_long reads, and what it read last. getopt_long permutes
// and keeps pointers into the vector: copies of the arguments, the program
// name first, and a null pointer last.
struct OptionScan {
  OptionScan(ProgramKind program, const std::vector<std::string>& args)
      : long_options(LongOptions(program)) {
    words.reserve(args.size() + 1);
    words.emplace_back(ProgramName(program));
    words.insert(words.end(), args.begin(), args.end());
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    argc = static_cast<int>(words.size());
  }

  std::string_view Last() const { return optind - 1 < argc ? argv[optind - 1] : ""; }
  // The text of the option just read as it was written, without "=VALUE".
  std::string Written() const {
    const std::string_view arg = Last();
    if (!arg.starts_with("--"))
      return optopt != 0 ? std::string("-") + static_cast<char>(optopt) : std::string(arg);
    return std::string(arg.substr(0, arg.find('=')));
  }
  // Whether an option took a value after "=" that it does not take.
  bool WithValue() const {
    const std::string_view arg = Last();
    return arg.starts_with("--") && arg.find('=') != std::string_view::npos;
  }

  std::vector<std::string> words;
  std::vector<char*> argv;
  int argc = 0;
  std::vector<option> long_options;
};

// The option whose value was just read empty, as it was written:
// "--NAME=", "--NAME" before an empty word, or `short_form`.
std::string OptionOfEmptyValue(const OptionScan& scan, std::string_view short_form) {
  std::string_view arg = scan.argv[optind - 1];
  if (arg.empty() && optind >= 2) arg = scan.argv[optind - 2];
  if (!arg.starts_with("--")) return std::string(short_form);
  const std::size_t equals = arg.find('=');
  return std::string(equals == std::string_view::npos ? arg : arg.substr(0, equals + 1));
}

// -C DIR into `result`: "" or why it cannot be used.
std::string TakeDirectory(const OptionScan& scan, CommandLine& result) {
  const std::string value = optarg;
  if (value.empty()) return "option '" + OptionOfEmptyValue(scan, "-C") + "' requires a directory";
  // Each further relative -C is taken from the one before, as make and git
  // take it.
  if (result.directory.empty() || IsAbsoluteHostPath(value)) {
    result.directory = value;
  } else {
    result.directory += "/" + value;
  }
  return "";
}

// True when the file name `path` ends in .BAK or .B01 to .B99 (any letter
// case): the names of the backups of a decompile's file.
bool IsBackupName(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || path.find_first_of("/\\", dot) != std::string_view::npos) {
    return false;
  }
  const std::string extension = UpperAscii(path.substr(dot + 1));
  return extension == "BAK" ||
         (extension.size() == 3 && extension[0] == 'B' &&
          std::isdigit(static_cast<unsigned char>(extension[1])) &&
          std::isdigit(static_cast<unsigned char>(extension[2])) && extension != "B00");
}

// -o FILE into `result`: "" or why it cannot be used.
std::string TakeOutput(const OptionScan& scan, CommandLine& result) {
  const std::string value = optarg;
  if (value.empty()) return "option '" + OptionOfEmptyValue(scan, "-o") + "' requires a file";
  if (IsBackupName(value)) {
    return "option '-o' cannot name '" + value + "': the backups are named .BAK and .B01 to .B99";
  }
  result.output = value;
  return "";
}

// Why the option just read, which getopt_long did not take (`c`), cannot be
// used.
std::string RefusedOption(const OptionScan& scan, int c) {
  if (c == ':') {
    if (scan.WithValue()) return "option '" + scan.Written() + "' takes no value";
    return "option '" + scan.Written() + "' requires " + ValueName(optopt);
  }
  if (scan.WithValue() && optopt != 0) return "option '" + scan.Written() + "' takes no value";
  if (Matches(scan.long_options, scan.Written()) > 1) {
    return "option '" + scan.Written() + "' is ambiguous";
  }
  return "unrecognized option '" + scan.Written() + "'";
}

// One option `c` into `result`: "" or why it cannot be used.
std::string TakeOption(const OptionScan& scan, int c, CommandLine& result) {
  switch (c) {
    case 'h':
      result.help = true;
      return "";
    case 'V':
      result.version = true;
      return "";
    case kUtf8:
      result.utf8 = true;
      return "";
    case kCheck:
      result.check = true;
      return "";
    case kLsp:
      result.lsp = true;
      return "";
    case kWerror:
      result.werror = true;
      return "";
    case kGraph:
      result.graph = true;
      return "";
    case kAccess:
      result.access = true;
      return "";
    case kHtml:
      result.html = true;
      return "";
    case 'C':
      return TakeDirectory(scan, result);
    case 'o':
      return TakeOutput(scan, result);
    case kDrive: {
      DriveMapping drive;
      if (!ParseDrive(optarg, &drive)) {
        return "invalid drive mapping '" + std::string(optarg) + "' (expected X=DIR)";
      }
      result.drives.push_back(drive);
      return "";
    }
    default:
      return RefusedOption(scan, c);
  }
}

// The options and arguments into `result`: "" or why they cannot be used.
std::string ReadOptions(const std::vector<std::string>& args, CommandLine& result) {
  OptionScan scan(result.program, args);
  const char* short_options = result.program == ProgramKind::kCompiler ? ":hVC:" : ":hVC:o:";
  // A fresh scan (optind 0 also resets the state of a scan left unfinished,
  // in the GNU C library and in the BSD one of mingw-w64); no messages of
  // its own.
  optind = 0;
  opterr = 0;
  for (;;) {
    const int c =
        getopt_long(scan.argc, scan.argv.data(), short_options, scan.long_options.data(), nullptr);
    if (c == -1) break;
    if (std::string error = TakeOption(scan, c, result); !error.empty()) return error;
  }
  if (optind < scan.argc) return "unexpected argument '" + std::string(scan.argv[optind]) + "'";
  if (result.check && result.lsp) return "options '--check' and '--lsp' exclude each other";
  if (result.werror && result.lsp) return "options '--werror' and '--lsp' exclude each other";
  if (result.graph + result.access + result.html > 1) {
    return "options '--graph', '--access' and '--html' exclude each other";
  }
  if (!result.output.empty() && (result.graph || result.access || result.html)) {
    const std::string view = result.graph ? "--graph" : result.access ? "--access" : "--html";
    return "options '" + view + "' and '--output' exclude each other";
  }
  return "";
}

// The drive mappings of ZENT_DRIVES (`rest`) into `result`: "" or why they
// cannot be used.
std::string ReadDrives(std::string_view rest, CommandLine& result) {
  while (!rest.empty()) {
    std::size_t end = rest.find(';');
    std::string_view pair = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (pair.empty()) continue;
    DriveMapping drive;
    if (!ParseDrive(pair, &drive)) {
      return "invalid drive mapping '" + std::string(pair) +
             "' in ZENT_DRIVES (expected X=DIR;Y=DIR)";
    }
    result.drives.push_back(drive);
  }
  return "";
}

// ZENT_ENCODING (`encoding`, not empty) into `result`: "" or why it cannot
// be used.
std::string ReadEncoding(std::string_view encoding, CommandLine& result) {
  if (EqualIgnoringCase(encoding, "utf-8") || EqualIgnoringCase(encoding, "utf8")) {
    result.utf8 = true;
  } else if (!EqualIgnoringCase(encoding, "cp437")) {
    return "unknown encoding '" + std::string(encoding) +
           "' in ZENT_ENCODING (expected utf-8 or cp437)";
  }
  return "";
}

// The environment into `result`: "" or why it cannot be used.
std::string ReadEnvironment(const EnvironmentLookup& environment, CommandLine& result) {
  if (result.drives.empty()) {
    if (const char* text = environment("ZENT_DRIVES"); text != nullptr) {
      if (std::string error = ReadDrives(text, result); !error.empty()) return error;
    }
  }
  if (!result.utf8) {
    // Set but empty counts as not set, as for the other variables of the
    // environment that tools read.
    if (const char* text = environment("ZENT_ENCODING"); text != nullptr && *text != '\0') {
      return ReadEncoding(text, result);
    }
  }
  return "";
}

}  // namespace

bool ParseCommandLine(ProgramKind program, const std::vector<std::string>& args,
                      const EnvironmentLookup& environment, CommandLine* out,
                      std::string* error_line) {
  CommandLine result;
  result.program = program;
  std::string error = ReadOptions(args, result);
  // The environment is for a run: --help and --version answer whatever it
  // holds.
  if (error.empty() && !result.help && !result.version) {
    error = ReadEnvironment(environment, result);
  }
  if (!error.empty()) {
    const std::string name(ProgramName(program));
    *error_line = name + ": " + VisibleText(error) + " (try '" + name + " --help')";
    return false;
  }
  *out = std::move(result);
  return true;
}

std::string UsageText(ProgramKind program) {
  std::string text;
  if (program == ProgramKind::kCompiler) {
    text +=
        "Usage: zent [OPTION]...\n"
        "Compile the menu sources DEFAULTS.ZNT, MACROS.ZNT and MENUS.ZNT of the board\n"
        "directory into one NAME.MNU menu file per menu, in the menu directory that\n"
        "CONFIG.BBS names (MenuPath). MENUS.DAT is written and deleted on the way.\n";
  } else {
    text +=
        "Usage: unzent [OPTION]...\n"
        "Decompile the menu files reachable from TOP.MNU, in the menu directory that\n"
        "CONFIG.BBS names (MenuPath), into one MENUS.ZNT in the board directory.\n"
        "An earlier MENUS.ZNT that differs is kept as MENUS.BAK, and a MENUS.BAK that\n"
        "unzent did not write is first kept as MENUS.B01 (up to MENUS.B99).\n";
  }
  text +=
      "A MenuPath with a drive letter (C:\\QBBS\\MENUS\\) is found through --drive or\n"
      "ZENT_DRIVES, or else below the board directory.\n"
      "\n"
      "Options:\n"
      "  -C, --directory=DIR  run in the board directory DIR\n"
      "      --drive X=DIR    map DOS drive X: of MenuPath to the host directory DIR\n"
      "                       (may be given several times)\n"
      "      --utf8           ";
  text += program == ProgramKind::kCompiler ? "read the sources as UTF-8\n"
                                            : "write MENUS.ZNT as UTF-8\n";
  if (program == ProgramKind::kCompiler) {
    text +=
        "      --check          report every problem of the sources; write nothing\n"
        "      --werror         count a warning of the check as an error; without\n"
        "                       --check, compile only a board that checks clean\n"
        "      --lsp            serve editors as a language server on standard input and\n"
        "                       output; write nothing to any board\n";
  } else {
    text +=
        "      --graph          write the menu tree as a Graphviz DOT graph on standard\n"
        "                       output; write no MENUS.ZNT\n"
        "  -o, --output=FILE    write the decompiled source to FILE (its earlier form\n"
        "                       kept as FILE's name with .BAK), not to MENUS.ZNT;\n"
        "                       with '-' to standard output, the screen to standard error\n"
        "      --access         write the lowest security level, the flags and the way\n"
        "                       that reach each menu on standard output; write no\n"
        "                       MENUS.ZNT\n"
        "      --html           write a page of every menu in its colours on standard\n"
        "                       output; write no MENUS.ZNT\n";
  }
  text +=
      "  -h, --help           show this help and exit\n"
      "  -V, --version        show the version and exit\n"
      "\n"
      "Environment:\n"
      "  ZENT_DRIVES    drive mappings X=DIR;Y=DIR, used when no --drive is given\n"
      "  ZENT_ENCODING  utf-8 has the effect of --utf8; cp437, the default, has none\n"
      "  NO_COLOR       when set and not empty, no colours\n"
      "\n"
      "Exit status:\n"
      "  0    a complete run\n";
  if (program == ProgramKind::kCompiler) {
    text += "  1    an error in a source file (the report names file and line)\n";
  }
  text +=
      "  2-5, 100, 101, 150, 162, 203\n"
      "       a run-time failure (the DOS error number)\n"
      "  64   a command line that cannot be used\n"
      "  255  a keyboard break (Ctrl-C)\n";
  return text;
}

}  // namespace zent
