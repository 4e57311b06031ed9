/*
 * Runs ParseCommandLine over tables of argument lists and small environments, and checks the help
 * text of both programs. Parse turns a map into the lookup function the parser asks for variables,
 * so ZENT_DRIVES and ZENT_ENCODING come from the table row and not from the process. Accepted rows
 * are compared through Describe, which flattens the parsed struct into one text; refused rows are
 * compared with the whole error line. Each row starts from a fresh CommandLine.
 */
#include "common/command_line.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace zent {
namespace {

using Args = std::vector<std::string>;
using Environment = std::map<std::string, std::string>;
constexpr ProgramKind kZent = ProgramKind::kCompiler;
constexpr ProgramKind kUnzent = ProgramKind::kDecompiler;

// What a parsed command line holds, in one comparable text: the fields that
// differ from a command line without arguments.
std::string Describe(const CommandLine& line) {
  // Words come out in the fixed order of the checks below, not in the order of the arguments: "-VC
  // b" gives "directory=b version". Expected texts in the table must follow this order.
  std::string text;
  // The separator goes before a word and only once the text has something in it, so a single field
  // has no stray space and no fields at all give "".
  auto add = [&](const std::string& word) { text += (text.empty() ? "" : " ") + word; };
  if (!line.directory.empty()) add("directory=" + line.directory);
  // Drives keep the order in which they were parsed, so a row also checks that order: "c=/mnt/c"
  // then "D:=/mnt/d" gives "C=/mnt/c D=/mnt/d", with the letter already in upper case from the
  // parser.
  for (const DriveMapping& drive : line.drives)
    add(std::string(1, drive.letter) + "=" + drive.root);
  if (line.utf8) add("utf8");
  if (line.check) add("check");
  if (line.werror) add("werror");
  if (line.graph) add("graph");
  if (!line.output.empty()) add("output=" + line.output);
  if (line.access) add("access");
  if (line.html) add("html");
  if (line.help) add("help");
  if (line.version) add("version");
  return text;
}

// Calls the parser with `environment` in place of the process environment. The lambda holds the
// map by reference, which is enough because the parser uses the lookup only during the call.
bool Parse(ProgramKind program, const Args& args, const Environment& environment, CommandLine* out,
           std::string* error_line) {
  return ParseCommandLine(
      program, args,
      [&](const char* name) -> const char* {
        // find keeps an absent variable (nullptr) apart from one set to "" (a pointer to an empty
        // string), a difference the rows with an empty ZENT_ENCODING depend on. The pointer stays
        // valid because the map is not changed during the parse.
        auto it = environment.find(name);
        return it == environment.end() ? nullptr : it->second.c_str();
      },
      out, error_line);
}

// Accepted command lines. Some rows sit just inside a limit: "--dir" fits only --directory, while
// "--d" would also fit --drive; MENUS.B00 is no backup name, as those start at B01; in
// "old.bak/NEW" the last dot is followed by a slash, so it belongs to the directory and not to an
// extension. In "C=/srv/dos/c;;d=/srv/dos/d;" the empty pairs are skipped and two drives remain.
TEST(CommandLineTest, OptionsAndEnvironment) {
  struct Case {
    ProgramKind program;
    // Without the program name, which the parser puts in front itself before getopt_long reads the
    // words.
    Args args;
    Environment environment;
    // The text of Describe; "" means that no field it looks at differs from a run without
    // arguments.
    std::string expected;
  } const cases[] = {
      {kZent, {}, {}, ""},
      {kUnzent, {}, {}, ""},
      {kZent, {"-C", "/srv/bbs"}, {}, "directory=/srv/bbs"},
      {kZent, {"-C/srv/bbs"}, {}, "directory=/srv/bbs"},
      {kUnzent, {"--directory=board"}, {}, "directory=board"},
      {kUnzent, {"--directory", "board"}, {}, "directory=board"},
      // Each relative -C from the one before, as make and git do.
      {kZent, {"-C", "/srv", "-C", "bbs", "-C", "qbbs"}, {}, "directory=/srv/bbs/qbbs"},
      {kZent, {"-C", "a", "-C", "/b"}, {}, "directory=/b"},
      {kZent,
       {"--drive", "c=/mnt/c", "--drive=D:=/mnt/d"},
       {{"ZENT_DRIVES", "E=/mnt/e"}},
       "C=/mnt/c D=/mnt/d"},
      {kUnzent, {}, {{"ZENT_DRIVES", "C=/srv/dos/c;;d=/srv/dos/d;"}}, "C=/srv/dos/c D=/srv/dos/d"},
      {kZent, {"--drive", "C=a=b"}, {}, "C=a=b"},
      {kZent, {"--utf8"}, {}, "utf8"},
      {kUnzent, {}, {{"ZENT_ENCODING", "UTF-8"}}, "utf8"},
      {kZent, {}, {{"ZENT_ENCODING", "cp437"}}, ""},
      {kZent, {"--check"}, {}, "check"},
      {kZent, {"--check", "--werror"}, {}, "check werror"},
      {kZent, {"--werror"}, {}, "werror"},
      {kUnzent, {"--graph"}, {}, "graph"},
      {kUnzent, {"-o", "-"}, {}, "output=-"},
      {kUnzent, {"-oNEW.ZNT"}, {}, "output=NEW.ZNT"},
      {kUnzent, {"--output=old.bak/NEW"}, {}, "output=old.bak/NEW"},
      {kUnzent, {"--out", "MENUS.B00"}, {}, "output=MENUS.B00"},
      {kUnzent, {"--access"}, {}, "access"},
      {kUnzent, {"--html", "--utf8"}, {}, "utf8 html"},
      {kZent, {"-h"}, {}, "help"},
      {kUnzent, {"--help", "--version"}, {}, "help version"},
      {kZent, {"-V"}, {}, "version"},
      // As getopt reads them: short options bundled, a value in the same
      // word or the next, "--" ending the options, unambiguous abbreviations.
      {kZent, {"-hV"}, {}, "help version"},
      {kUnzent, {"-VC", "b"}, {}, "directory=b version"},
      {kZent, {"-VCb"}, {}, "directory=b version"},
      {kZent, {"--"}, {}, ""},
      {kZent, {"--utf8", "--"}, {}, "utf8"},
      {kUnzent, {"--ver", "--dir=b", "--u"}, {}, "directory=b utf8 version"},
      {kZent, {"-C", "--help"}, {}, "directory=--help"},
      // Set and empty is not set; cp437 is the default said out loud.
      {kZent, {}, {{"ZENT_ENCODING", ""}}, ""},
      {kZent, {}, {{"ZENT_ENCODING", "CP437"}}, ""},
      {kUnzent, {}, {{"ZENT_ENCODING", "utf8"}}, "utf8"},
      // --utf8 needs no look at the variable, as --drive replaces ZENT_DRIVES.
      {kZent, {"--utf8"}, {{"ZENT_ENCODING", "latin1"}}, "utf8"},
      // The environment is for a run; --help and --version answer whatever it
      // holds.
      {kZent, {"--help"}, {{"ZENT_DRIVES", "nonsense"}, {"ZENT_ENCODING", "latin1"}}, "help"},
      {kUnzent, {"-V"}, {{"ZENT_DRIVES", "C"}, {"ZENT_ENCODING", "x"}}, "version"},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& arg : c.args) words += arg + " ";
    // The trace shows the program and its words with a failed check, since the table rows have no
    // names of their own.
    SCOPED_TRACE(std::string(ProgramName(c.program)) + " " + words);
    CommandLine line;
    std::string error_line;
    // A refused line leaves `line` unassigned, so the checks below would compare defaults. The
    // ASSERT ends the whole test there, later rows included, and prints the parser's reason.
    ASSERT_TRUE(Parse(c.program, c.args, c.environment, &line, &error_line)) << error_line;
    // Describe leaves the program out, so it is compared on its own.
    EXPECT_EQ(line.program, c.program);
    EXPECT_EQ(Describe(line), c.expected);
  }
}

// Refused command lines, with the exact wording. An empty value is named as it was written:
// "--output=" keeps its equals sign, while "--output" before an empty word has none. "--help=yes"
// names a known option and so "takes no value"; "--where=1954:0019" fits no option and is
// unrecognized, its value dropped from the message.
TEST(CommandLineTest, UnusableCommandLinesGiveOneLineWithAHint) {
  struct Case {
    ProgramKind program;
    Args args;
    // Matters only when the arguments themselves are accepted, as the variables are read after
    // them. In "C=/x;/y" the first pair is good and the second still refuses the whole line.
    Environment environment;
    // The complete line: program name, reason and hint, with no line end.
    std::string line;
  } const cases[] = {
      {kZent, {"--bogus"}, {}, "zent: unrecognized option '--bogus' (try 'zent --help')"},
      {kUnzent, {"-x"}, {}, "unzent: unrecognized option '-x' (try 'unzent --help')"},
      {kZent, {"MENUS.ZNT"}, {}, "zent: unexpected argument 'MENUS.ZNT' (try 'zent --help')"},
      {kUnzent, {"-"}, {}, "unzent: unexpected argument '-' (try 'unzent --help')"},
      {kZent, {"-hx"}, {}, "zent: unrecognized option '-x' (try 'zent --help')"},
      {kZent, {"--", "-h"}, {}, "zent: unexpected argument '-h' (try 'zent --help')"},
      {kUnzent,
       {"--graph", "--access"},
       {},
       "unzent: options '--graph', '--access' and '--html' exclude each other (try 'unzent "
       "--help')"},
      {kZent, {"--d=x"}, {}, "zent: option '--d' is ambiguous (try 'zent --help')"},
      {kUnzent, {"--help=yes"}, {}, "unzent: option '--help' takes no value (try 'unzent --help')"},
      {kUnzent,
       {"--where=1954:0019"},
       {},
       "unzent: unrecognized option '--where' (try 'unzent --help')"},
      {kZent, {"-C", ""}, {}, "zent: option '-C' requires a directory (try 'zent --help')"},
      {kZent,
       {"--directory", ""},
       {},
       "zent: option '--directory' requires a directory (try 'zent --help')"},
      {kZent,
       {},
       {{"ZENT_ENCODING", "latin1"}},
       "zent: unknown encoding 'latin1' in ZENT_ENCODING (expected utf-8 or cp437) (try 'zent "
       "--help')"},
      // The line stays one line.
      {kZent, {"a\nb\x1B"}, {}, "zent: unexpected argument 'a^Jb^[' (try 'zent --help')"},
      // Each program's own mode belongs to it alone.
      {kUnzent, {"--check"}, {}, "unzent: unrecognized option '--check' (try 'unzent --help')"},
      {kUnzent, {"--werror"}, {}, "unzent: unrecognized option '--werror' (try 'unzent --help')"},
      {kZent,
       {"--werror", "--lsp"},
       {},
       "zent: options '--werror' and '--lsp' exclude each other (try 'zent --help')"},
      {kZent, {"--graph"}, {}, "zent: unrecognized option '--graph' (try 'zent --help')"},
      {kZent, {"-o", "-"}, {}, "zent: unrecognized option '-o' (try 'zent --help')"},
      {kUnzent, {"-o"}, {}, "unzent: option '-o' requires a file (try 'unzent --help')"},
      {kUnzent, {"-o", ""}, {}, "unzent: option '-o' requires a file (try 'unzent --help')"},
      {kUnzent,
       {"--output="},
       {},
       "unzent: option '--output=' requires a file (try 'unzent --help')"},
      {kUnzent,
       {"--output", ""},
       {},
       "unzent: option '--output' requires a file (try 'unzent --help')"},
      {kUnzent,
       {"--graph", "-o", "-"},
       {},
       "unzent: options '--graph' and '--output' exclude each other (try 'unzent --help')"},
      {kUnzent,
       {"--html", "-o", "PAGE.HTM"},
       {},
       "unzent: options '--html' and '--output' exclude each other (try 'unzent --help')"},
      // The names of the backups of the file written.
      {kUnzent,
       {"-o", "menus.bak"},
       {},
       "unzent: option '-o' cannot name 'menus.bak': the backups are named .BAK and .B01 to "
       ".B99 (try 'unzent --help')"},
      {kUnzent,
       {"--output=x/MENUS.B42"},
       {},
       "unzent: option '-o' cannot name 'x/MENUS.B42': the backups are named .BAK and .B01 to "
       ".B99 (try 'unzent --help')"},
      {kZent, {"--html"}, {}, "zent: unrecognized option '--html' (try 'zent --help')"},
      {kZent, {"-C"}, {}, "zent: option '-C' requires a directory (try 'zent --help')"},
      {kZent,
       {"--directory="},
       {},
       "zent: option '--directory=' requires a directory (try 'zent --help')"},
      {kZent, {"--drive"}, {}, "zent: option '--drive' requires X=DIR (try 'zent --help')"},
      {kZent,
       {"--drive", "C"},
       {},
       "zent: invalid drive mapping 'C' (expected X=DIR) (try 'zent --help')"},
      {kUnzent,
       {"--drive=1=/x"},
       {},
       "unzent: invalid drive mapping '1=/x' (expected X=DIR) (try 'unzent --help')"},
      {kZent,
       {"--drive", "C="},
       {},
       "zent: invalid drive mapping 'C=' (expected X=DIR) (try 'zent --help')"},
      {kUnzent,
       {},
       {{"ZENT_DRIVES", "C=/x;/y"}},
       "unzent: invalid drive mapping '/y' in ZENT_DRIVES (expected X=DIR;Y=DIR) (try 'unzent "
       "--help')"},
      // A bad argument wins over --help: nothing is done but the line.
      {kZent, {"--help", "--bogus"}, {}, "zent: unrecognized option '--bogus' (try 'zent --help')"},
  };
  // The parses share the global state of getopt_long, and a refused row can stop in the middle of
  // its words. The parser resets optind at each start, so the next row is not affected.
  for (const Case& c : cases) {
    // Rows can share a line: "-o" without a value and "-o" before an empty word read the same,
    // though the first is refused by getopt_long and the second by the parser's own check.
    SCOPED_TRACE(c.line);
    CommandLine line;
    std::string error_line;
    // EXPECT is enough here: if a line is wrongly accepted, `error_line` is just empty, the
    // comparison below fails too, and the remaining rows still run.
    EXPECT_FALSE(Parse(c.program, c.args, c.environment, &line, &error_line));
    EXPECT_EQ(error_line, c.line);
  }
}

// --drive given on the command line replaces ZENT_DRIVES whole, even when the
// variable is malformed.
TEST(CommandLineTest, DriveOptionsTakeThePlaceOfTheEnvironment) {
  // "nonsense" would be refused if it were read, as its second character is neither ':' nor '='.
  // The parse succeeds because the variable is looked up only while no drive has been given.
  CommandLine line;
  std::string error_line;
  ASSERT_TRUE(Parse(kZent, {"--drive", "D=/d"}, {{"ZENT_DRIVES", "nonsense"}}, &line, &error_line));
  // Must stop the test on a mismatch, as the next line indexes the first element. A count of one
  // also shows that nothing was added from the variable.
  ASSERT_EQ(line.drives.size(), 1u);
  EXPECT_EQ(line.drives[0].letter, 'D');
}

// The help names every option of its program and every variable read.
TEST(CommandLineTest, UsageNamesEveryOptionAndVariable) {
  for (ProgramKind program : {kZent, kUnzent}) {
    const std::string usage = UsageText(program);
    SCOPED_TRACE(usage);
    // The words both programs must have in their help; those of one program alone are checked
    // below.
    for (const char* word : {"-C, --directory=DIR", "--drive X=DIR", "--utf8", "-h, --help",
                             "-V, --version", "ZENT_DRIVES", "ZENT_ENCODING", "NO_COLOR", "64"}) {
      EXPECT_NE(usage.find(word), std::string::npos) << word;
    }
    // Comparing two truth values checks both directions: the option must be in the help of its own
    // program and absent from the other's.
    EXPECT_EQ(usage.find("--check") != std::string::npos, program == kZent);
    EXPECT_EQ(usage.find("-o, --output=FILE") != std::string::npos, program == kUnzent);
    for (const char* word : {"--graph", "--access", "--html"}) {
      EXPECT_EQ(usage.find(word) != std::string::npos, program == kUnzent) << word;
    }
    // 7 is the length of "Usage: ", so the part compared ends with the program name: 11 characters
    // for zent, 13 for unzent.
    EXPECT_EQ(usage.substr(0, 7 + ProgramName(program).size()),
              "Usage: " + std::string(ProgramName(program)));
    EXPECT_EQ(usage.back(), '\n');
  }
}

}  // namespace
}  // namespace zent
