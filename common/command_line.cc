#include "common/command_line.h"

#include <cctype>

#include "common/failure.h"
#include "common/text_utils.h"

#ifndef ZENT_VERSION
#define ZENT_VERSION "0.0.0"
#endif

namespace zent {
namespace {

const CommandLine& DefaultCommandLine() {
  static const CommandLine command_line;
  return command_line;
}

const CommandLine* current = nullptr;

// "X=DIR" (or "X:=DIR", as the drive is written on DOS) with X a letter and
// DIR not empty.
bool ParseDrive(std::string_view text, DriveMapping* out) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  std::size_t equals = text.size() > 1 && text[1] == ':' ? 2 : 1;
  if (text.size() <= equals + 1 || text[equals] != '=') return false;
  out->letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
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
  bool drives_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The value of an option that takes one: "--opt=VALUE", "--opt VALUE",
    // "-C VALUE" or "-CVALUE".
    auto value_of = [&](std::string_view long_name, std::string_view short_name, std::string* value,
                        bool* missing) {
      *missing = false;
      std::string_view a = arg;
      if (a == long_name || (!short_name.empty() && a == short_name)) {
        if (i + 1 >= args.size()) {
          *missing = true;
          return true;
        }
        *value = args[++i];
        return true;
      }
      if (a.size() > long_name.size() && a.substr(0, long_name.size()) == long_name &&
          a[long_name.size()] == '=') {
        *value = std::string(a.substr(long_name.size() + 1));
        return true;
      }
      if (!short_name.empty() && a.size() > short_name.size() &&
          a.substr(0, short_name.size()) == short_name) {
        *value = std::string(a.substr(short_name.size()));
        return true;
      }
      return false;
    };
    std::string value;
    bool missing = false;
    if (arg == "-h" || arg == "--help") {
      result.help = true;
    } else if (arg == "-V" || arg == "--version") {
      result.version = true;
    } else if (arg == "--utf8") {
      result.utf8 = true;
    } else if (program == ProgramKind::kCompiler && arg == "--check") {
      result.check = true;
    } else if (program == ProgramKind::kCompiler && arg == "--lsp") {
      result.lsp = true;
    } else if (program == ProgramKind::kDecompiler && arg == "--graph") {
      result.graph = true;
    } else if (value_of("--directory", "-C", &value, &missing)) {
      if (missing) return fail("option '" + arg + "' requires a directory");
      if (value.empty()) return fail("option '" + arg + "' requires a directory");
      // Each further relative -C is taken from the one before, as make and
      // git take it.
      if (result.directory.empty() || value[0] == '/') {
        result.directory = value;
      } else {
        result.directory += "/" + value;
      }
    } else if (value_of("--drive", "", &value, &missing)) {
      if (missing) return fail("option '--drive' requires X=DIR");
      DriveMapping drive;
      if (!ParseDrive(value, &drive)) {
        return fail("invalid drive mapping '" + value + "' (expected X=DIR)");
      }
      result.drives.push_back(drive);
      drives_given = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return fail("unrecognized option '" + arg + "'");
    } else {
      return fail("unexpected argument '" + arg + "'");
    }
  }
  if (result.check && result.lsp) return fail("options '--check' and '--lsp' exclude each other");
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
    if (const char* text = environment("ZENT_ENCODING"); text != nullptr) {
      std::string_view encoding = text;
      result.utf8 = EqualIgnoringCase(encoding, "utf-8") || EqualIgnoringCase(encoding, "utf8");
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
    text += "      --check          report every problem of the sources; write nothing\n";
    text +=
        "      --lsp            serve editors as a language server on standard input and\n"
        "                       output; write nothing to any board\n";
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
      "  ZENT_ENCODING  utf-8 has the effect of --utf8\n"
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

const CommandLine& TheCommandLine() { return current != nullptr ? *current : DefaultCommandLine(); }

CommandLineScope::CommandLineScope(const CommandLine& command_line) : saved_(current) {
  current = &command_line;
}

CommandLineScope::~CommandLineScope() { current = saved_; }

}  // namespace zent
