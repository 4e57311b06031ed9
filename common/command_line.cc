#include "common/command_line.h"

#include <getopt.h>

#include <cctype>

#include "common/ascii_case.h"
#include "common/failure.h"
#include "common/text_utils.h"
#include "platform/working_directory.h"

#ifndef ZENT_VERSION
#define ZENT_VERSION "0.0.0"
#endif

namespace zent {
namespace {

// The long options without a short form, by the value getopt_long returns.
enum : int { kUtf8 = 256, kCheck, kGraph, kDrive, kWhere, kLsp, kWerror };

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
    options.push_back({"where", required_argument, nullptr, kWhere});
  } else {
    options.push_back({"graph", no_argument, nullptr, kGraph});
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
    case kWhere:
      return "a location SSSS:OOOO";
    default:
      return "a directory";
  }
}

// "SSSS:OOOO", each part four hexadecimal digits.
bool IsPlace(std::string_view text) {
  if (text.size() != 9 || text[4] != ':') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != 4 && !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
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

bool ParseCommandLine(ProgramKind program, const std::vector<std::string>& args,
                      const EnvironmentLookup& environment, CommandLine* out,
                      std::string* error_line) {
  CommandLine result;
  result.program = program;
  const std::string name(ProgramName(program));
  auto fail = [&](const std::string& what) {
    *error_line = name + ": " + VisibleText(what) + " (try '" + name + " --help')";
    return false;
  };

  // getopt_long permutes and keeps pointers into the vector: copies of the
  // arguments, the program name first, and a null pointer last.
  std::vector<std::string> words;
  words.reserve(args.size() + 1);
  words.emplace_back(name);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  const std::vector<option> long_options = LongOptions(program);
  // The text of the option just read as it was written, without "=VALUE".
  auto written = [&]() -> std::string {
    const std::string_view arg = optind - 1 < argc ? argv[optind - 1] : "";
    if (!arg.starts_with("--"))
      return optopt != 0 ? std::string("-") + static_cast<char>(optopt) : std::string(arg);
    return std::string(arg.substr(0, arg.find('=')));
  };
  // Whether an option took a value after "=" that it does not take.
  auto with_value = [&] {
    const std::string_view arg = optind - 1 < argc ? argv[optind - 1] : "";
    return arg.starts_with("--") && arg.find('=') != std::string_view::npos;
  };

  // A fresh scan (optind 0 also resets the state of a scan left unfinished,
  // in the GNU C library and in the BSD one of mingw-w64); no messages of
  // its own.
  optind = 0;
  opterr = 0;
  bool drives_given = false;
  for (;;) {
    const int c = getopt_long(argc, argv.data(), ":hVC:", long_options.data(), nullptr);
    if (c == -1) break;
    switch (c) {
      case 'h':
        result.help = true;
        break;
      case 'V':
        result.version = true;
        break;
      case kUtf8:
        result.utf8 = true;
        break;
      case kCheck:
        result.check = true;
        break;
      case kLsp:
        result.lsp = true;
        break;
      case kWerror:
        result.werror = true;
        break;
      case kGraph:
        result.graph = true;
        break;
      case 'C': {
        const std::string value = optarg;
        if (value.empty()) {
          // "--directory=", or an empty word after "-C" or "--directory".
          std::string_view arg = argv[optind - 1];
          if (arg.empty() && optind >= 2) arg = argv[optind - 2];
          const std::string shown = arg.starts_with("--") && arg.find('=') != std::string_view::npos
                                        ? std::string(arg.substr(0, arg.find('=') + 1))
                                    : arg.starts_with("--") ? std::string(arg)
                                                            : std::string("-C");
          return fail("option '" + shown + "' requires a directory");
        }
        // Each further relative -C is taken from the one before, as make and
        // git take it.
        if (result.directory.empty() || IsAbsoluteHostPath(value)) {
          result.directory = value;
        } else {
          result.directory += "/" + value;
        }
        break;
      }
      case kDrive: {
        DriveMapping drive;
        if (!ParseDrive(optarg, &drive)) {
          return fail("invalid drive mapping '" + std::string(optarg) + "' (expected X=DIR)");
        }
        result.drives.push_back(drive);
        drives_given = true;
        break;
      }
      case kWhere:
        if (!IsPlace(optarg)) {
          return fail("invalid location '" + std::string(optarg) + "' (expected SSSS:OOOO)");
        }
        result.place = optarg;
        break;
      case ':':
        if (with_value()) return fail("option '" + written() + "' takes no value");
        return fail("option '" + written() + "' requires " + ValueName(optopt));
      default:
        if (with_value() && optopt != 0) return fail("option '" + written() + "' takes no value");
        if (Matches(long_options, written()) > 1) {
          return fail("option '" + written() + "' is ambiguous");
        }
        return fail("unrecognized option '" + written() + "'");
    }
  }
  if (optind < argc) return fail("unexpected argument '" + std::string(argv[optind]) + "'");
  if (result.check && result.lsp) return fail("options '--check' and '--lsp' exclude each other");
  if (result.werror && result.lsp) {
    return fail("options '--werror' and '--lsp' exclude each other");
  }

  // The environment is for a run: --help, --version and --where answer
  // whatever it holds.
  if (result.help || result.version || !result.place.empty()) {
    *out = result;
    return true;
  }
  if (!drives_given) {
    if (const char* text = environment("ZENT_DRIVES"); text != nullptr) {
      std::string_view rest = text;
      while (!rest.empty()) {
        std::size_t end = rest.find(';');
        std::string_view pair = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (pair.empty()) continue;
        DriveMapping drive;
        if (!ParseDrive(pair, &drive)) {
          return fail("invalid drive mapping '" + std::string(pair) +
                      "' in ZENT_DRIVES (expected X=DIR;Y=DIR)");
        }
        result.drives.push_back(drive);
      }
    }
  }
  if (!result.utf8) {
    // Set but empty counts as not set, as for the other variables of the
    // environment that tools read.
    if (const char* text = environment("ZENT_ENCODING"); text != nullptr && *text != '\0') {
      const std::string_view encoding = text;
      if (EqualIgnoringCase(encoding, "utf-8") || EqualIgnoringCase(encoding, "utf8")) {
        result.utf8 = true;
      } else if (!EqualIgnoringCase(encoding, "cp437")) {
        return fail("unknown encoding '" + std::string(encoding) +
                    "' in ZENT_ENCODING (expected utf-8 or cp437)");
      }
    }
  }
  *out = result;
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
        "CONFIG.BBS names (MenuPath), into one MENUS.ZNT in the board directory.\n";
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
        "                       output; write nothing to any board\n"
        "      --where=SSSS:OOOO\n"
        "                       name the source file and line of the place SSSS:OOOO\n"
        "                       of a Runtime error line (of zent or unzent)\n";
  } else {
    text +=
        "      --graph          write the menu tree as a Graphviz DOT graph on standard\n"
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
    text +=
        "  1    an error in a source file (the report names file and line), or a place\n"
        "       that --where does not find\n";
  }
  text +=
      "  2-5, 100, 101, 150, 162, 203\n"
      "       a run-time failure (the DOS error number)\n"
      "  64   a command line that cannot be used\n"
      "  255  a keyboard break (Ctrl-C)\n";
  return text;
}

}  // namespace zent
