// The check against the compile, on random boards: whatever the sources,
// the check ends with no error exactly when a compile succeeds, its first
// error is the one the compile stops at (the same file and kind, and the same
// line, or for an expansion the line of the call inside the chunk the compile
// names), a compile that meets a run-time failure is a check's `file` error,
// and the check changes nothing on the board.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/command_line.h"
#include "common/program.h"
#include "compiler/check.h"
#include "compiler/driver.h"
#include "compiler/report_error.h"
#include "tests/support/in_process.h"
#include "tests/support/menu_tree.h"

namespace zent {
namespace {

using Lines = std::vector<std::string>;

using testing::ConfigRecord;
using testing::Random;
using testing::RowTexts;
using testing::Sandbox;

// The kind of a compile's report, from its first message line.
ProblemKind KindOfReport(std::string_view first_line) {
  // Several report texts share one kind: four for flag sets and two for menu names, so only the
  // kind is compared with the check, never the wording. The text must equal the whole row.
  const std::pair<std::string_view, ProblemKind> kinds[] = {
      {messages::kNoKeyword1, ProblemKind::kNoKeyword},
      {messages::kFlagSetA, ProblemKind::kBadFlagSet},
      {messages::kFlagSetB, ProblemKind::kBadFlagSet},
      {messages::kFlagSetC, ProblemKind::kBadFlagSet},
      {messages::kFlagSetD, ProblemKind::kBadFlagSet},
      {messages::kNestedMacro, ProblemKind::kMacroInMacro},
      {messages::kMacroNotEnded, ProblemKind::kMacroNotEnded},
      {messages::kNestedMenu, ProblemKind::kMenuInMenu},
      {messages::kStrayEnd, ProblemKind::kEndWithoutMenu},
      {messages::kUndefinedMacro, ProblemKind::kUndefinedMacro},
      {messages::kBadCall, ProblemKind::kBadMacroCall},
      {messages::kExpansionTooDeep, ProblemKind::kMacroRecursion},
      {messages::kExpansionTooLarge, ProblemKind::kExpansionTooLarge},
      {messages::kUnsafeMenuName, ProblemKind::kBadMenuName},
      {messages::kDeviceMenuName, ProblemKind::kBadMenuName},
      {messages::kTooManyItems, ProblemKind::kTooManyItems},
      {messages::kNotInCodePage, ProblemKind::kNotCp437},
      {messages::kNotUtf8, ProblemKind::kNotUtf8},
  };
  for (const auto& [text, kind] : kinds) {
    if (first_line == text) return kind;
  }
  // ADD_FAILURE marks the test failed but lets it go on. The table holds no kFile, so the value
  // returned here stands for no known report.
  ADD_FAILURE() << "no kind for the report " << first_line;
  return ProblemKind::kFile;
}

// N is deduced from the array, so lists can grow without a count to keep in step; repeating an
// entry makes it likelier.
template <std::size_t N>
const char* Pick(Random& random, const char* const (&choices)[N]) {
  return choices[random.Below(N)];
}

// A line of a source, most of them good, some of each way of being bad.
std::string RandomLine(Random& random, bool menus) {
  static const char* const kGood[] = {
      "TYPE=1",
      "TYPE=0",
      "TYPE=2",
      "TEXT=Go on",
      "DATA=SUB",
      "DATA=TOP",
      "SEC=5",
      "FG=3",
      "KEY=G",
      "; note",
      "",
      "HIF=7",
      "A=-------- B=-------- C=-------- D=--------",
  };
  // ENDMENU stands three times against four MENU: lines, so that menus are closed about as often
  // as opened, while both nested menus and stray ends still turn up.
  static const char* const kMenuLines[] = {"MENU:TOP", "MENU:SUB", "MENU:top", "ENDMENU",
                                           "ENDMENU",  "ENDMENU",  "MENU:X/Y"};
  static const char* const kCalls[] = {"@ITEM:(1,Sub,SUB)", "@ITEM:(2,Back,TOP)",
                                       "@HDR:", "me@@home TEXT="};
  // The first call lacks its closing parenthesis and NONE is never defined. LOOP calls itself, BAD
  // calls the undefined MISSING, and HALF exists only on boards where RandomMacros adds it.
  static const char* const kBadCalls[] = {"@ITEM:(0,x", "@NONE:", "@LOOP:", "@HALF:", "@BAD:"};
  // The last three entries matter when the sources are read as UTF-8: the first is a well-formed
  // euro sign, which code page 437 lacks, and the other two are malformed sequences.
  static const char* const kBad[] = {
      "oops",
      "A=x------- B=-------- C=-------- D=--------",
      "A=-------- B=--",
      "TEXT=\xE2\x82\xAC",
      "TEXT=\xC3(",
      "DATA=\x82t\xE9",
  };
  // One roll in 0..999 picks the group by rising limits. With `menus`, 0-119 is a menu line,
  // 120-299 a good call, 300-314 a bad call, 315-329 a bad line and 330-339 the lone line feed.
  // Without it the first three tests are skipped, so every roll below 330 gives a bad line: about
  // a third of the lines of DEFAULTS.ZNT.
  const std::uint32_t roll = random.Below(1000);
  if (menus && roll < 120) return Pick(random, kMenuLines);
  if (menus && roll < 300) return Pick(random, kCalls);
  if (menus && roll < 315) return Pick(random, kBadCalls);
  if (roll < 330) return Pick(random, kBad);
  if (roll < 340) return "TYPE=0\nTEXT=lost";  // a lone line feed
  return Pick(random, kGood);
}

// Each line ends in CR LF, so the only lone line feeds are those inside a RandomLine text.
std::string RandomFile(Random& random, std::size_t lines, bool menus, bool bom) {
  std::string text = bom ? "\xEF\xBB\xBF" : "";
  for (std::size_t i = 0; i < lines; ++i) text += RandomLine(random, menus) + "\r\n";
  return text;
}

// ITEM, HDR, LOOP and BAD are always defined, to match the calls RandomLine makes; the other
// macros add faults to the library itself on some boards.
std::string RandomMacros(Random& random) {
  std::string text =
      "MACRO:ITEM\r\nTYPE=$0\r\nTEXT=$1\r\nDATA=$2\r\nENDMAC\r\n"
      "MACRO:HDR\r\nTEXT=Header\r\nENDMAC\r\n"
      "MACRO:LOOP\r\n@LOOP:\r\nENDMAC\r\n"
      "MACRO:BAD\r\n@MISSING:\r\nA=bad\r\nENDMAC\r\n";
  if (random.Chance(5)) text += "MACRO:X\r\nMACRO:Y\r\nENDMAC\r\n";
  if (random.Chance(5)) text += "MACRO:E\r\nTEXT=\xE2\x82\xAC\r\nENDMAC\r\n";
  // HALF has no ENDMAC, so it must come last: any macro put after it would fall inside its body.
  if (random.Chance(5)) text += "MACRO:HALF\r\nTYPE=0\r\n";
  return text;
}

// What stands on the board: every file's bytes and version.
std::map<std::string, std::pair<std::string, FileVersion>> BoardState(MemoryDisk& disk) {
  // The version is kept next to the bytes, so two states are equal only when both agree for every
  // path.
  std::map<std::string, std::pair<std::string, FileVersion>> state;
  for (const std::string& path : disk.FilePaths()) {
    EntryInfo info;
    disk.Stat(path, &info);
    state[path] = {disk.Bytes(path), info.version};
  }
  return state;
}

struct Board {
  std::map<std::string, std::string> files;
  bool menu_directory = true;
  bool read_only_top = false;
  bool read_only_dat = false;
};

Board RandomBoard(Random& random) {
  Board board;
  // One draw decides the byte order mark for both DEFAULTS.ZNT and MENUS.ZNT.
  const bool bom = random.Chance(20);
  board.files["CONFIG.BBS"] = ConfigRecord("MENUS\\");
  board.files["DEFAULTS.ZNT"] = RandomFile(random, random.Below(3), false, bom);
  board.files["MACROS.ZNT"] = RandomMacros(random);
  std::string menus = bom ? "\xEF\xBB\xBF" : "";
  // The mark is already at the front of `menus`, hence the false for `bom` here: a second one
  // would land in the middle of the file. After MENU:TOP come 1 to 40 random entries.
  menus += "MENU:TOP\r\n" + RandomFile(random, 1 + random.Below(40), true, false);
  board.files["MENUS.ZNT"] = menus;
  board.menu_directory = !random.Chance(5);
  board.read_only_top = random.Chance(5);
  board.read_only_dat = random.Chance(5);
  return board;
}

void Install(MemoryDisk& disk, const Board& board) {
  for (const auto& [name, bytes] : board.files) disk.AddFile(name, bytes);
  if (board.menu_directory) disk.AddDirectory("MENUS");
  // A read-only TOP.MNU needs the directory to stand in, so `read_only_top` has no effect on a
  // board without one.
  if (board.menu_directory && board.read_only_top) disk.AddFile("MENUS/TOP.MNU", "old", false);
  if (board.read_only_dat) disk.AddFile("MENUS.DAT", "stale", false);
}

// `file`, `line` and `kind` are filled in only when the exit code is kExitSourceError; otherwise
// they keep these defaults.
struct CompileOutcome {
  int exit_code = 0;
  std::string file;
  int line = 0;
  ProblemKind kind = ProblemKind::kFile;
};

// Runs the compiler on a disk of its own and reads the error back from the screen, since the
// report is the only place where the compile tells file, line and kind.
CompileOutcome Compiled(const Board& board, bool utf8) {
  Sandbox box;
  Install(box.disk, board);
  CompileOutcome outcome;
  outcome.exit_code =
      RunInstalled(box.console, box.disk, [&](FileSession& files) { RunCompiler(files, utf8); });
  if (outcome.exit_code != kExitSourceError) return outcome;
  const Lines rows = RowTexts(box.console);
  // The message is read from the row below the heading, so the last row is not searched; `row + 1`
  // also keeps an empty screen from wrapping below zero.
  for (std::size_t row = 0; row + 1 < rows.size(); ++row) {
    // "«-ERROR in line N of FILE-»", after the progress text on its row
    // when the build reports it.
    const std::size_t at = rows[row].find("\xAE-ERROR in line ");
    if (at == std::string::npos) continue;
    // The searched text is 16 characters long. For "12 of MENUS.ZNT-»" the line is 12, `of` is 2,
    // and the file starts at 6 and runs for 17 - 2 - 4 - 2 = 9 characters, the last 2 being the
    // closing "-»".
    const std::string heading = rows[row].substr(at + 16);
    const std::size_t of = heading.find(" of ");
    outcome.line = std::stoi(heading.substr(0, of));
    outcome.file = heading.substr(of + 4, heading.size() - of - 4 - 2);
    outcome.kind = KindOfReport(rows[row + 1]);
    break;
  }
  return outcome;
}

bool IsExpansion(ProblemKind kind) {
  return kind == ProblemKind::kUndefinedMacro || kind == ProblemKind::kBadMacroCall ||
         kind == ProblemKind::kMacroRecursion || kind == ProblemKind::kExpansionTooLarge;
}

TEST(CheckDifferentialTest, TheCheckFindsWhatTheCompileStopsAt) {
  std::map<std::string, int> seen;
  // Board and `utf8` both come from the one generator, so the traced seed is enough to repeat a
  // failing case.
  for (std::uint64_t seed = 1; seed <= 4000; ++seed) {
    Random random{seed};
    const Board board = RandomBoard(random);
    const bool utf8 = random.Chance(50);
    SCOPED_TRACE("seed " + std::to_string(seed) + (utf8 ? " --utf8" : ""));

    const CompileOutcome compiled = Compiled(board, utf8);
    Sandbox box;
    // The check gets a fresh copy of the board, because the compile may have written to its own.
    Install(box.disk, board);
    const auto before = BoardState(box.disk);
    BoardCheck check;
    ASSERT_EQ(RunInstalled(box.console, box.disk,
                           [&](FileSession& files) { check = CheckBoard(files, utf8); }),
              0);
    EXPECT_EQ(BoardState(box.disk), before);

    EXPECT_EQ(check.errors == 0, compiled.exit_code == 0) << compiled.exit_code;
    if (compiled.exit_code == 0) ++seen["compiled"];
    // `findings` holds the errors before the warnings, so its front is the first error only when
    // there is one; without errors it could be a warning or the list could be empty.
    if (compiled.exit_code == 0 || check.errors == 0) continue;
    const CheckFinding& first = check.findings.front();
    // A run-time failure leaves no source report to read, so only the kind of the first finding
    // can be compared.
    if (compiled.exit_code != kExitSourceError) {
      ++seen["run-time failure"];
      EXPECT_EQ(first.kind, ProblemKind::kFile) << first.file << ": " << first.message;
      continue;
    }
    ++seen[std::string(KindName(compiled.kind))];
    EXPECT_EQ(first.file, compiled.file);
    EXPECT_EQ(first.kind, compiled.kind) << first.message;
    if (IsExpansion(first.kind)) {
      // The line of the call, in the chunk of ten whose last line the
      // compile names.
      EXPECT_LE(first.line, compiled.line);
      EXPECT_GT(first.line, compiled.line - 10);
    } else {
      EXPECT_EQ(first.line, compiled.line);
    }
  }
  // The boards reach each way of ending that the generator aims at.
  EXPECT_GT(seen["compiled"], 0);
  // Except for "run-time failure", a label of this test, these are KindName texts. A kind never
  // met is inserted by `seen[kind]` with 0 and fails, which shows that a change to the generator
  // has lost a case.
  for (const char* kind : {"run-time failure", "no-keyword", "bad-flag-set", "menu-in-menu",
                           "end-without-menu", "undefined-macro", "bad-macro-call",
                           "macro-recursion", "bad-menu-name", "not-cp437", "not-utf8"}) {
    EXPECT_GT(seen[kind], 0) << kind;
  }
}

}  // namespace
}  // namespace zent
