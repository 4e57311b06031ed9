/*
 * Runs single lines through CheckSourceLine and the macro-name helpers against a small macro
 * library. Accepted lines must give exit code 0, the verdict kKeep, the expected menu state and an
 * empty screen. Rejected lines are checked twice, once with the compile's sink, which shows the
 * report and ends the run, and once with a recording sink, which returns and so reveals the
 * verdict. The last two tests take the called name out of a line and compare FindCalledMacro with
 * a longer way to the same macro number.
 */
#include "compiler/source_checker.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/file_session.h"
#include "common/program.h"
#include "common/text_utils.h"
#include "compiler/compile_run.h"
#include "compiler/macro_library.h"
#include "compiler/report_error.h"
#include "tests/support/in_process.h"
#include "tests/support/recording_sink.h"

namespace zent {
namespace {

using testing::ExpectReport;
using testing::RecordingSink;
using testing::Sandbox;

// The macros of the checker's tests, in the library of `run`; an empty name
// only where a case asks.
void DefineMacros(CompileRun& run, bool with_empty_name) {
  // Macros are numbered from 1 in the order added, so HDR is 1, ITEM 2, VERYLONGNA 3 and TWO WORDS
  // 4; the numbers expected by the last test rest on this order.
  for (const char* name : {"HDR", "ITEM", "VERYLONGNA", "TWO WORDS"}) {
    AddMacro(run.macros, {name, 1, 0});
  }
  if (with_empty_name) AddMacro(run.macros, {"", 1, 0});
}

// The called name of a call line, upper-cased as a call finds its macro by
// it.
std::string MacroCallName(std::string_view line) {
  std::string name(CalledName(line));
  // Raises a to z without calling UpperAscii, so the comparison with FindCalledMacro does not rest
  // on the same function.
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

TEST(CheckSourceLineTest, AcceptedLines) {
  struct Case {
    std::string line;
    bool in_menu;
    bool in_menu_after;
    // Set for "@HDR" alone: without a ":" its called name is empty, and only a macro with an empty
    // name makes it a defined call.
    bool empty_macro_name = false;
  } const cases[] = {
      {"   ; a comment", false, false},
      {"\t; @NOPE:", true, true},
      {"", true, true},
      {" \t \t", false, false},
      {"text=Welcome", true, true},
      {"TEXT=mail me@home", true, true},
      {"DATA=@NOPE:", true, true},
      {"MENU:MAIN", false, true},
      {"menu:", false, true},
      {"ENDMENU", true, false},
      {"endmenus", true, false},
      {"EndMenu ; the end", true, false},
      {"@hdr:(x)", true, true},
      {"x @Item: y", false, false},
      {"@two words:", true, true},
      {"@HDR", true, true, true},
      {"Key=@@", true, true},
      {"Sec=10", true, true},
      {"TYPE=1 A=bad", true, true},
      {"  type=1", true, true},
      {"HIF=14", true, true},
      {"hib=1", true, true},
      {"FG=7", true, true},
      {"xbg=0", true, true},
      {"A=-------- B=-------- C=-------- D=--------", true, true},
      {"  data=x A=XXXXXXXX B=-------- C=-------- D=--------", true, true},
      {"KEY=Q", true, true},
      {"a@@b key=", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    Sandbox box;
    ShowAndEndSink sink(box.console);
    FileSession files(box.console, box.disk);
    CompileRun run(files, sink);
    DefineMacros(run, c.empty_macro_name);
    run.in_menu = c.in_menu;
    // Stays empty if the run ends inside the check, which the comparison with kKeep then catches.
    std::optional<LineVerdict> verdict;
    EXPECT_EQ(RunInstalled(box.console, box.disk, [&] { verdict = CheckSourceLine(run, c.line); }),
              0)
        << box.console.ScreenText();
    EXPECT_EQ(verdict, LineVerdict::kKeep);
    // Only MENU: and ENDMENU lines change the state: "menu:" turns false into true, and "endmenus"
    // true into false, as only the start of the line is compared.
    EXPECT_EQ(run.in_menu, c.in_menu_after);
    EXPECT_EQ(box.console.RowCount(), 0);
  }
}

TEST(CheckSourceLineTest, RejectedLinesAreReportedNamingMenusZnt) {
  const std::vector<std::string> no_keyword = {"**The following line does not contain a Menu",
                                               " *Ostrin keyword:"};
  const std::vector<std::string> nested = {"**Attempt to define a menu within a menu."};
  const std::vector<std::string> stray = {"**Attempt to end a menu without starting one."};
  const std::vector<std::string> undefined = {"**Undefined macron in the following line:"};
  const std::vector<std::string> flag_a = {"**Flag Set A is invalid in the following line:"};
  const std::vector<std::string> flag_d = {"**Flag Set D is invalid in the following line:"};
  constexpr LineVerdict kDrop = LineVerdict::kDrop;
  // "  TEXT=Welcome" fails because TEXT= counts only at the very start, "SEC = 10" because of the
  // blank before "=", and "@VeryLongNam:" because the check looks up all 11 characters while the
  // defined name has 10. The nesting errors are the ones reported without the offending line.
  struct Case {
    std::string line;
    bool in_menu;
    std::vector<std::string> message;
    bool shown;
    // When the run goes on after the report.
    LineVerdict verdict = kDrop;
  } const cases[] = {
      {"  TEXT=Welcome", true, no_keyword, true},
      {"END MENU", true, no_keyword, true},
      {"SEC = 10", true, no_keyword, true},
      {"just words", false, no_keyword, true},
      {"MENU:SECOND", true, nested, false, LineVerdict::kEndMenuFirst},
      {"Menu:x", true, nested, false, LineVerdict::kEndMenuFirst},
      {"ENDMENU", false, stray, false},
      {"@HDR", true, undefined, true},
      {"x:@HDR", true, undefined, true},
      {"@nope:(1)", true, undefined, true},
      {"@VeryLongNam:", true, undefined, true},
      {"@ HDR:", true, undefined, true},
      {"A=bad", true, flag_a, true},
      {"  DATA=x", true, flag_a, true},
      {"A=-------- B=-------- C=-------- D=---", true, flag_d, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    const std::optional<std::string> shown = c.shown ? std::optional(c.line) : std::nullopt;
    Sandbox box;
    ShowAndEndSink sink(box.console);
    FileSession files(box.console, box.disk);
    CompileRun run(files, sink);
    // No empty name here, so "@HDR" and "x:@HDR", whose called names are empty, are undefined.
    DefineMacros(run, false);
    run.in_menu = c.in_menu;
    run.line_number = 7;
    EXPECT_EQ(RunInstalled(box.console, box.disk, [&] { CheckSourceLine(run, c.line); }), 1);
    ExpectReport(box.console, 1, "MENUS.ZNT", {7, c.message, shown});

    // The same error handed to a sink that lets the run go on; the line is
    // dropped or, a MENU: line in a menu, ends that menu and starts its own.
    RecordingSink recorder;
    FileSession going_on_files(box.console, box.disk);
    CompileRun going_on(going_on_files, recorder);
    DefineMacros(going_on, false);
    going_on.in_menu = c.in_menu;
    going_on.line_number = 7;
    EXPECT_EQ(CheckSourceLine(going_on, c.line), c.verdict);
    // A reported line leaves the nesting as it was: a second MENU: stays inside a menu, a stray
    // ENDMENU outside.
    EXPECT_EQ(going_on.in_menu, c.in_menu);
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_EQ(recorder.errors[0].file, SourceFile::kMenus);
    EXPECT_EQ(recorder.errors[0].line, 7);
    EXPECT_EQ(recorder.errors[0].message, c.message);
    EXPECT_EQ(recorder.errors[0].shown, shown);
  }
}

// The name runs from the first "@" to the first ":". In "a@b c:d@e:f" these stand at 2 and 6, so 6
// - 2 - 1 = 3 characters, "b c", are taken. In "x:@y" the ":" is at 2 and the "@" at 3, which
// gives -2 and so an empty name.
TEST(MacroCallTest, CallsAndTheirNames) {
  struct Case {
    std::string line;
    bool call;
    std::string name;
  } const cases[] = {
      {"@hdr:(x)", true, "HDR"},
      {"@HDR", true, ""},
      {"x:@y", true, ""},
      {"@:x", true, ""},
      {"a@b c:d@e:f", true, "B C"},
      {"@Very Long Name Indeed:", true, "VERY LONG NAME INDEED"},
      {"TEXT=mail me@home", true, ""},
      {"Key=@@", false, ""},
      {"a@@b@c:", false, ""},
      {"no at", false, ""},
      {"a@b@", true, ""},
      {"@b@@:", false, ""},
      {"@@@", false, ""},
      {"x@y@z:", true, "Y@Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    EXPECT_EQ(IsMacroCall(c.line), c.call);
    if (c.call) {
      EXPECT_EQ(MacroCallName(c.line), c.name);
    }
  }
}

// FindCalledMacro stands for FindMacro(CutText(MacroCallName(line), cut)):
// names that only match after the cut, names that the case or the cut tells
// apart, a ":" before the "@", lines without "@" or ":".
TEST(MacroCallTest, FindCalledMacroFindsWhatTheNameFinds) {
  testing::Sandbox box;
  ShowAndEndSink sink(box.console);
  FileSession files(box.console, box.disk);
  CompileRun run(files, sink);
  DefineMacros(run, /*with_empty_name=*/false);
  struct Case {
    std::string line;
    std::size_t cut;
    // 0 when no macro matches. "@VeryLongName:" cut to 10 becomes VERYLONGNA, macro 3, but with a
    // cut of 255 it matches nothing; "@two words:" cut to 3 becomes TWO, which is not defined.
    std::size_t expected;
  } const cases[] = {
      {"@hdr:(x)", 10, 1},       {"@HdR:", 255, 1},           {"@item:", 10, 2},
      {"@VeryLongName:", 10, 3}, {"@VeryLongName:", 255, 0},  {"@VeryLongNa:", 10, 3},
      {"@VeryLongNa:", 255, 3},  {"@two words:(a,b)", 10, 4}, {"@two words:", 3, 0},
      {"@hdrx:", 3, 1},          {"x:@hdr", 10, 0},           {"@hdr", 10, 0},
      {"a@hdr:b:c", 10, 1},      {"@ hdr:", 10, 0},           {"no call", 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\" cut " + std::to_string(c.cut));
    EXPECT_EQ(FindCalledMacro(run, c.line, c.cut), c.expected);
    // Here the name is upper-cased first and cut after, the reverse of FindCalledMacro; both
    // orders must give one number.
    EXPECT_EQ(FindMacro(run.macros, CutText(MacroCallName(c.line), c.cut)), c.expected);
  }
}

}  // namespace
}  // namespace zent
