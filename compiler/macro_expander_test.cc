#include "compiler/macro_expander.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_session.h"
#include "common/program.h"
#include "compiler/compile_run.h"
#include "compiler/macro_library.h"
#include "compiler/report_error.h"
#include "compiler/source_checker.h"
#include "tests/support/in_process.h"
#include "tests/support/recording_sink.h"

namespace zent {
namespace {

using Lines = std::vector<std::string>;

using testing::DosLines;
using testing::RecordingSink;
using testing::RowTexts;
using testing::Sandbox;

// Adds a macro named `name` (as written) with `body` to the run's library.
void Define(CompileRun& run, std::string_view name, const Lines& body) {
  MacroEntry entry;
  entry.name = name;
  entry.first_line = static_cast<std::uint32_t>(run.macros.macro_lines.size() + 1);
  entry.line_count = static_cast<std::uint32_t>(body.size());
  for (const std::string& line : body) run.macros.macro_lines.emplace_back(line);
  AddMacro(run.macros, entry);
}

// Expands `lines` as one chunk of `run` and returns the result.
Lines Expand(MacroExpander& expander, const Lines& lines) {
  expander.SetChunk(std::vector<std::string_view>(lines.begin(), lines.end()));
  expander.ExpandChunk();
  Lines result;
  for (std::size_t k = 1; k <= expander.ResultCount(); ++k) {
    result.emplace_back(LineAt(expander.Result(), k));
  }
  return result;
}

// `body_line` with the run's arguments filled in, as the expansion does it.
std::string SubstituteArgs(const MacroExpander& expander, std::string_view body_line) {
  std::string text;
  expander.SubstituteInto(text, body_line);
  return text;
}

void DefineItemAndBack(CompileRun& run) {
  Define(run, "ITEM", {"TYPE=$0", "TEXT=$1", "DATA=$2"});
  Define(run, "BACK", {"@ITEM:(1,Back,$0)"});
}

// Each test starts from a fresh run whose reports end it as a compile's do.
class ExpanderTest : public ::testing::Test, protected Sandbox {
 protected:
  // Runs `body` expecting a report; returns the rows the report wrote.
  Lines ReportOf(const std::function<void()>& body) {
    EXPECT_EQ(RunInstalled(console, disk, body), kExitSourceError);
    return RowTexts(console);
  }

  ShowAndEndSink sink{console};
  FileSession files{console, disk};
  CompileRun run{files, sink};
  MacroExpander expander{run};
};

TEST_F(ExpanderTest, OneCallIsReplacedInOnePassIntoBufferB) {
  DefineItemAndBack(run);
  EXPECT_EQ(Expand(expander, {"MENU:MAIN", "@ITEM:(1,Go on,NEXT)", "ENDMENU"}),
            (Lines{"MENU:MAIN", "TYPE=1", "TEXT=Go on", "DATA=NEXT", "ENDMENU"}));
  EXPECT_EQ(expander.direction(), PassDirection::kForward);
  EXPECT_EQ(&expander.Result(), &expander.buffer_b());
}

TEST_F(ExpanderTest, NestedCallTakesASecondPassIntoBufferA) {
  DefineItemAndBack(run);
  EXPECT_EQ(Expand(expander, {"@BACK:(TOP)"}), (Lines{"TYPE=1", "TEXT=Back", "DATA=TOP"}));
  EXPECT_EQ(expander.direction(), PassDirection::kBackward);
  EXPECT_EQ(&expander.Result(), &expander.buffer_a());
}

TEST_F(ExpanderTest, CallLines) {
  Define(run, "HDR", {"; header", "TEXT=$0"});
  Define(run, "NONE", {});
  struct Case {
    Lines chunk;
    Lines expected;
  } const cases[] = {
      // The name is upper-cased and taken between the first "@" and ":".
      {{"@hdr:(x)"}, {"; header", "TEXT=x"}},
      // Comments are not skipped.
      {{"; see @HDR:"}, {"; header", "TEXT=x"}},
      // A macro without body lines removes the call line.
      {{"TYPE=1", "@NONE:", "TYPE=2"}, {"TYPE=1", "TYPE=2"}},
      // A call of a name that no macro has, straight from MENUS.ZNT: copied.
      {{"TEXT=mail me@home", "@NOPE:(1)"}, {"TEXT=mail me@home", "@NOPE:(1)"}},
      // A name is cut to 10 characters, so a longer one can find a macro.
      // $0 is still the one of the unknown call above.
      {{"@HDR:", "@ABCDEFGHIJKL:(q)"}, {"; header", "TEXT=1", "LONG q"}},
  };
  Define(run, "ABCDEFGHIJ", {"LONG $0"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chunk.front());
    EXPECT_EQ(Expand(expander, c.chunk), c.expected);
  }
}

TEST_F(ExpanderTest, TenLineChunkWithEmptyMacroCallWritesNineLines) {
  Define(run, "NONE", {});
  Lines chunk(10, "TEXT=x");
  chunk[4] = "@NONE:";
  EXPECT_EQ(Expand(expander, chunk).size(), 9u);
}

// Lines without "@" are copied in runs: each keeps its text, its place and
// its tag (the chunk line it came from; marked as from a body by the pass
// whose body made it, and still after a second pass copied it), around
// calls, "@@" lines, unknown calls, empty lines and a second pass.
TEST_F(ExpanderTest, LinesWithoutAtSignKeepTextPlaceAndTag) {
  DefineItemAndBack(run);
  Define(run, "", {"NAMELESS"});  // called by a line whose "@" has no ":" after it
  constexpr int kBody = kTagFromBody;
  struct Case {
    Lines lines;
    Lines expected;
    std::vector<int> tags;
  } const cases[] = {
      {{"x", "y", "z"}, {"x", "y", "z"}, {0, 1, 2}},
      {{"a", "", "b@@c", "d", "@ITEM:(1,X,Y)", "", "e"},
       {"a", "", "b@c", "d", "TYPE=1", "TEXT=X", "DATA=Y", "", "e"},
       {0, 1, 2, 3, 4 | kBody, 4 | kBody, 4 | kBody, 5, 6}},
      {{"@BACK:(T)", "p", "", "q"},
       {"TYPE=1", "TEXT=Back", "DATA=T", "p", "", "q"},
       {kBody, kBody, kBody, 1, 2, 3}},
      {{"@ITEM:(1,X,Y)", "@BACK:(T)"},
       {"TYPE=1", "TEXT=X", "DATA=Y", "TYPE=1", "TEXT=Back", "DATA=T"},
       {kBody, kBody, kBody, 1 | kBody, 1 | kBody, 1 | kBody}},
      {{"p", "@NOPE:", "q"}, {"p", "@NOPE:", "q"}, {0, 1, 2}},
      {{"p", "q@"}, {"p", "NAMELESS"}, {0, 1 | kBody}},
      {{"p", "x@@"}, {"p", "x@"}, {0, 1}},
      {{"@", "", "r"}, {"NAMELESS", "", "r"}, {kBody, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front() + " ... " + c.lines.back());
    EXPECT_EQ(Expand(expander, c.lines), c.expected);
    std::vector<int> tags;
    for (std::size_t k = 1; k <= expander.ResultCount(); ++k)
      tags.push_back(TagAt(expander.Result(), k));
    EXPECT_EQ(tags, c.tags);
  }
}

// A buffer line longer than AppendLine leaves one is cut when copied, as
// AppendLine cuts it, and its neighbours stay whole.
TEST_F(ExpanderTest, OverlongBufferLineIsCutWhenCopied) {
  ClearLines(expander.chunk());
  const std::string long_line(kExpandLineLength + 10, 'w');
  for (const std::string& line : {std::string("a"), long_line, std::string("b")}) {
    expander.chunk().text += line;
    expander.chunk().ends.push_back(static_cast<std::uint32_t>(expander.chunk().text.size()));
    expander.chunk().tags.push_back(static_cast<std::uint8_t>(expander.chunk().tags.size()));
  }
  expander.set_chunk_count(3);
  expander.ExpandChunk();
  ASSERT_EQ(expander.ResultCount(), 3u);
  EXPECT_EQ(LineAt(expander.Result(), 1), "a");
  EXPECT_EQ(LineAt(expander.Result(), 2), long_line.substr(0, kExpandLineLength));
  EXPECT_EQ(LineAt(expander.Result(), 3), "b");
}

TEST_F(ExpanderTest, DoubledAtSignLosesOneDoublingPerPass) {
  Define(run, "AT", {"KEY=@@", "TEXT=$0"});
  Define(run, "NEST", {"@AT:(n)"});
  Define(run, "MIX", {"KEY=@@", "@AT:(m)"});
  struct Case {
    Lines chunk;
    Lines expected;
  } const cases[] = {
      // One pass: each source line loses its first "@@", body lines keep all.
      {{"Key=@@", "TEXT=a@@b@@c", "@AT:(x)"}, {"Key=@", "TEXT=a@b@@c", "KEY=@@", "TEXT=x"}},
      // "@@" makes a line no call, whatever follows.
      {{"@AT:(x@@y)"}, {"@AT:(x@y)"}},
      // Two passes: copied lines lose a second "@@", a body line of the first
      // pass loses its first. The line that is left with one "@" and no known
      // macro is copied unchanged.
      {{"TEXT=a@@b@@c", "@NEST:", "TEXT=1@@2"}, {"TEXT=a@b@c", "KEY=@@", "TEXT=n", "TEXT=1@2"}},
      // A body line is copied in the pass after the one that produced it.
      {{"@MIX:"}, {"KEY=@", "KEY=@@", "TEXT=m"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chunk.front());
    EXPECT_EQ(Expand(expander, c.chunk), c.expected);
  }
}

TEST_F(ExpanderTest, LineWhoseDoublingWasUndoneBecomesACallOfAKnownMacro) {
  Define(run, "HDR", {"TEXT=hdr"});
  Define(run, "NEST", {"@HDR:"});
  // Pass 1 makes "@HDR:" of "@@HDR:" and expands NEST; pass 2 calls HDR.
  EXPECT_EQ(Expand(expander, {"@@HDR:", "@NEST:"}), (Lines{"TEXT=hdr", "TEXT=hdr"}));
}

TEST_F(ExpanderTest, ArgumentsWithoutParenthesesAreThoseOfTheLatestCall) {
  Define(run, "ITEM", {"TEXT=$0 $1"});
  EXPECT_EQ(Expand(expander, {"@ITEM:", "@ITEM:(a,b)", "@ITEM:"}),
            (Lines{"TEXT= ", "TEXT=a b", "TEXT=a b"}));
  // Kept from one chunk to the next.
  EXPECT_EQ(Expand(expander, {"@ITEM:"}), (Lines{"TEXT=a b"}));
}

TEST_F(ExpanderTest, BodyLinesAreCutTo90Characters) {
  Define(run, "LONG", {"TEXT=" + std::string(50, 'x') + "$0"});
  const Lines result = Expand(expander, {"@LONG:(" + std::string(40, 'a') + ")"});
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0], "TEXT=" + std::string(50, 'x') + std::string(35, 'a'));
}

TEST_F(ExpanderTest, ChunkGrowsToThousandsOfLines) {
  Lines body;
  for (int i = 1; i <= 400; ++i) body.push_back("; $0 line " + std::to_string(i));
  Define(run, "BIG", body);
  Define(run, "HUGE", {"@BIG:(a)", "@BIG:(b)", "@BIG:(c)", "@BIG:(d)", "@BIG:(e)"});
  Lines chunk;
  for (int i = 0; i < 10; ++i)
    chunk.push_back(i % 2 == 0 ? "@BIG:(x" + std::to_string(i) + ")" : "@HUGE:");
  const Lines result = Expand(expander, chunk);
  ASSERT_EQ(result.size(), 5u * 400 + 5u * 5 * 400);
  EXPECT_EQ(result[0], "; x0 line 1");
  EXPECT_EQ(result[399], "; x0 line 400");
  EXPECT_EQ(result[400], "; a line 1");
  EXPECT_EQ(result[400 + 5 * 400 - 1], "; e line 400");
  EXPECT_EQ(result.back(), "; e line 400");
}

TEST_F(ExpanderTest, CallOfUnknownMacroMadeByABodyIsReported) {
  Define(run, "OUTER", {"TEXT=ok", "@INNR:(1)"});
  run.line_number = 7;
  const Lines rows = ReportOf([&] { Expand(expander, {"MENU:A", "@OUTER:"}); });
  EXPECT_EQ(rows, (Lines{"\xAE-ERROR in line 7 of MENUS.ZNT-\xAF",
                         std::string(messages::kUndefinedMacro), "@INNR:(1)", ""}));
}

TEST_F(ExpanderTest, CallWithoutClosingParenthesisShowsTheLineAsItStands) {
  Define(run, "ITEM", {"TEXT=$0"});
  Define(run, "BAD", {"@ITEM:($0"});
  run.line_number = 10;
  const Lines rows = ReportOf([&] { Expand(expander, {"@BAD:(x)"}); });
  EXPECT_EQ(rows, (Lines{"\xAE-ERROR in line 10 of MENUS.ZNT-\xAF", std::string(messages::kBadCall),
                         "@ITEM:(x", ""}));
}

// A line taken as a call has its arguments parsed before the name is looked
// up: a name that is not found leaves the line as it is, with its
// arguments set for a later call without parentheses, or reported when the
// ")" is missing.
TEST_F(ExpanderTest, CallOfAnUnknownNameStillHasItsArgumentsParsed) {
  Define(run, "ITEM", {"TEXT=$0 $2"});
  EXPECT_EQ(Expand(expander, {"TEXT=me@home (2,z,w)", "@ITEM:"}),
            (Lines{"TEXT=me@home (2,z,w)", "TEXT=2 w"}));
  run.line_number = 5;
  const Lines rows = ReportOf([&] {
    Expand(expander, {"MENU:A", "TEXT=me@home (oops", "ENDMENU"});
  });
  EXPECT_EQ(rows, (Lines{"\xAE-ERROR in line 5 of MENUS.ZNT-\xAF", std::string(messages::kBadCall),
                         "TEXT=me@home (oops", ""}));
}

// When the run goes on after a report, a line the checker rejected counts
// as not written, and a MENU: line inside a menu ends that menu first.
TEST_F(ExpanderTest, AfterAReportCheckedLinesAreDroppedOrEndTheMenuFirst) {
  disk.AddFile("MENUS.ZNT",
               DosLines({"MENU:A", "TYPE=1", "MENU:B", "hello", "TYPE=2", "ENDMENU", "ENDMENU"}));
  RecordingSink recorder;
  FileSession going_on_files(console, disk);
  CompileRun going_on(going_on_files, recorder);
  ASSERT_EQ(RunInstalled(console, disk, [&] { WriteMenusDat(going_on); }), 0)
      << console.ScreenText();
  EXPECT_EQ(disk.Bytes("MENUS.DAT"),
            DosLines({"MENU:A", "TYPE=1", "ENDMENU", "MENU:B", "TYPE=2", "ENDMENU"}));
  OriginCursor cursor;
  for (const std::int32_t origin : {1, 2, 3, 3, 5, 6, 0}) {
    EXPECT_EQ(NextLineOrigin(going_on.menus_dat_origins, cursor), origin);
  }
  const std::pair<std::int32_t, ProblemKind> expected[] = {{3, ProblemKind::kMenuInMenu},
                                                           {4, ProblemKind::kNoKeyword},
                                                           {7, ProblemKind::kEndWithoutMenu}};
  ASSERT_EQ(recorder.errors.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(recorder.errors[i].line, expected[i].first) << i;
    EXPECT_EQ(recorder.errors[i].problem.kind, expected[i].second) << i;
  }
}

// When the run goes on after a report, the source line whose expansion
// failed gives no lines at all, neither the ones its macro gave before the
// failure; the other lines of its chunk and the next chunk go on, and the
// MENUS.DAT lines keep their origins.
TEST_F(ExpanderTest, AfterAReportTheFailedLineGivesNoLinesAndTheRestGoesOn) {
  struct Case {
    const char* what;
    std::string call;  // line 3 of MENUS.ZNT
    ProblemKind kind;
    std::int32_t column;
    std::string shown;
  } const cases[] = {
      {"undefined macro made by a body", "@OUTER:", ProblemKind::kUndefinedMacro, 1, "@INNR:(1)"},
      {"call without ')' made by a body", "  @BAD:(x)", ProblemKind::kBadMacroCall, 3, "@ITEM:(x"},
      {"call without ')' in MENUS.ZNT", "KEY=@ITEM:(1", ProblemKind::kBadMacroCall, 5,
       "KEY=@ITEM:(1"},
      {"macro calling itself", "@LOOP:", ProblemKind::kMacroRecursion, 1, "@LOOP:"},
  };
  Lines source = {"MENU:A", "TYPE=1", "call", "TEXT=after"};
  for (int i = 5; i <= 10; ++i) source.push_back("; " + std::to_string(i));
  source.push_back("@ITEM:(2)");  // line 11, in the second chunk
  source.push_back("ENDMENU");
  Lines dat = source;
  dat.erase(dat.begin() + 2);
  dat[9] = "TYPE=2";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingSink recorder;
    FileSession going_on_files(console, disk);
    CompileRun going_on(going_on_files, recorder);
    Define(going_on, "ITEM", {"TYPE=$0"});
    Define(going_on, "OUTER", {"TEXT=ok", "@INNR:(1)"});
    Define(going_on, "BAD", {"TEXT=b", "@ITEM:($0"});
    Define(going_on, "LOOP", {"TEXT=x", "@LOOP:"});
    source[2] = c.call;
    disk.AddFile("MENUS.ZNT", DosLines(source));
    ASSERT_EQ(RunInstalled(console, disk, [&] { WriteMenusDat(going_on); }), 0)
        << console.ScreenText();
    EXPECT_EQ(disk.Bytes("MENUS.DAT"), DosLines(dat));
    OriginCursor cursor;
    for (const std::int32_t origin : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
      EXPECT_EQ(NextLineOrigin(going_on.menus_dat_origins, cursor), origin);
    }
    EXPECT_EQ(NextLineOrigin(going_on.menus_dat_origins, cursor), 0);

    ASSERT_EQ(recorder.errors.size(), 1u);
    const SourceError& error = recorder.errors[0];
    EXPECT_EQ(error.file, SourceFile::kMenus);
    EXPECT_EQ(error.line, 10);  // the last line of the chunk, as reports name it
    EXPECT_EQ(error.written_line(), 3);
    EXPECT_EQ(error.problem.kind, c.kind);
    EXPECT_EQ(error.problem.column, c.column);
    EXPECT_EQ(error.shown, c.shown);
  }
}

TEST_F(ExpanderTest, SelfCallingMacrosEndWithAReport) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, Lines>> macros;
    std::string_view message;
    std::string shown;
  } const cases[] = {
      {"one line calling itself",
       {{"LOOP", {"TEXT=x", "@LOOP:"}}},
       messages::kExpansionTooDeep,
       "@LOOP:"},
      {"two macros calling each other",
       {{"PING", {"@PONG:(1)"}}, {"PONG", {"@PING:($0)"}}},
       messages::kExpansionTooDeep,
       "@PING:(1)"},
      {"doubling at every pass",
       {{"TWICE", {"@TWICE:", "@TWICE:"}}},
       messages::kExpansionTooLarge,
       "@TWICE:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Console fresh;
    ShowAndEndSink fresh_sink(fresh);
    FileSession fresh_files(fresh, disk);
    CompileRun fresh_run(fresh_files, fresh_sink);
    for (const auto& [name, body] : c.macros) Define(fresh_run, name, body);
    MacroExpander fresh_expander(fresh_run);
    fresh_run.line_number = 3;
    const std::string call = "@" + c.macros.front().first + ":";
    EXPECT_EQ(RunInstalled(fresh, disk,
                           [&] {
                             Expand(fresh_expander, {"MENU:A", call, "ENDMENU"});
                           }),
              kExitSourceError);
    EXPECT_EQ(fresh.RowText(1), "\xAE-ERROR in line 3 of MENUS.ZNT-\xAF");
    EXPECT_EQ(fresh.RowText(2), c.message);
    EXPECT_EQ(fresh.RowText(3), c.shown);
  }
}

// A runaway expansion of full-length lines is stopped before its buffers
// take more than a few MB.
TEST_F(ExpanderTest, SelfCallingMacroOfLongLinesStopsWithinAFewMegabytes) {
  const std::string call = "@TWICE:" + std::string(kExpandLineLength - 7, 'x');
  Define(run, "TWICE", {call, call});
  EXPECT_EQ(RunInstalled(console, disk, [&] { Expand(expander, {"@TWICE:"}); }), kExitSourceError);
  EXPECT_EQ(console.RowText(2), messages::kExpansionTooLarge);
  std::size_t held = 0;
  for (const LineBuffer* buffer : {&expander.buffer_a(), &expander.buffer_b()}) {
    held += buffer->text.capacity() + buffer->ends.capacity() * sizeof(std::uint32_t) +
            buffer->tags.capacity();
  }
  EXPECT_LT(held, std::size_t{8} << 20);
}

TEST_F(ExpanderTest, ParseMacroArgs) {
  struct Case {
    std::string line;
    Lines expected;  // $0, $1, ... ; the rest must be empty
  } const cases[] = {
      {"@ITEM:()", {}},
      {"@ITEM:(1,Go on,NEXT)", {"1", "Go on", "NEXT"}},
      {"@ITEM:(a,,c)", {"a", "", "c"}},
      {"@ITEM:(a, b)", {"a", " b"}},
      // Commas count over the whole line, after the ")" and before the "(".
      {"@X:(a,b),c", {"a", "b)", ""}},
      {"@X,Y:(a)", {"", "Y:(a"}},
      // Ten or more commas: $0 to $9, the rest dropped.
      {"@X:(0,1,2,3,4,5,6,7,8,9,10,11)", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {"@X:(" + std::string(100, 'z') + ")", {std::string(80, 'z')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    for (auto& argument : expander.arguments()) argument = "old";
    EXPECT_TRUE(expander.ParseArguments(c.line));
    for (std::size_t k = 0; k < kArgumentCount; ++k) {
      EXPECT_EQ(expander.arguments()[k].str(), k < c.expected.size() ? c.expected[k] : "")
          << "$" << k;
    }
  }
}

TEST_F(ExpanderTest, ParseMacroArgsWithoutClosingParenthesisIsReported) {
  run.line_number = 4;
  expander.arguments()[0] = "kept";
  const Lines rows = ReportOf([&] { expander.ParseArguments("@ITEM:(1,Go on"); });
  EXPECT_EQ(rows, (Lines{"\xAE-ERROR in line 4 of MENUS.ZNT-\xAF", std::string(messages::kBadCall),
                         "@ITEM:(1,Go on", ""}));
  EXPECT_EQ(expander.arguments()[0].str(), "kept");

  // When the run goes on, the call is refused and the arguments stay.
  RecordingSink recorder;
  FileSession going_on_files(console, disk);
  CompileRun going_on(going_on_files, recorder);
  MacroExpander going_on_expander(going_on);
  going_on_expander.arguments()[0] = "kept";
  EXPECT_FALSE(going_on_expander.ParseArguments("@ITEM:(1,Go on"));
  EXPECT_EQ(going_on_expander.arguments()[0].str(), "kept");
  ASSERT_EQ(recorder.errors.size(), 1u);
  EXPECT_EQ(recorder.errors[0].problem.kind, ProblemKind::kBadMacroCall);
}

TEST_F(ExpanderTest, SubstituteArgs) {
  struct Case {
    Lines arguments;
    std::string body;
    std::string expected;
  } const cases[] = {
      {{"a", "b"}, "TEXT=$1 ($0)", "TEXT=b (a)"},
      {{"x"}, "TEXT=$0 $0", "TEXT=x $0"},
      {{"p", "q"}, "$10", "q0"},
      {{}, "TEXT=$0$9", "TEXT="},
      {{"1"}, "TEXT=$", "TEXT=$"},
      // Each step works on the text the one before left.
      {{"$1", "z"}, "A=$0", "A=z"},
      {{"$0"}, "$0", "$0"},
      // A "$" just before a replaced parameter takes the digit after it.
      {{"", "b"}, "$$01", "b"},
      {{"5", "", "", "", "", "five"}, "[$$0]", "[five]"},
      {{"x", "y"}, "$0$$1", "x$y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    for (std::size_t k = 0; k < kArgumentCount; ++k) {
      expander.arguments()[k] = k < c.arguments.size() ? c.arguments[k] : "";
    }
    EXPECT_EQ(SubstituteArgs(expander, c.body), c.expected);
  }
}

// The substitution as the language defines it, step by step: the first
// "$0" of the line replaced, then the first "$1" of the result, and so on,
// the text cut to 255 characters after each step.
std::string SubstituteStepByStep(const MacroExpander& expander, std::string_view body_line) {
  std::string text(body_line.substr(0, 255));
  for (std::size_t k = 0; k < kArgumentCount; ++k) {
    const std::string parameter = "$" + std::to_string(k);
    const std::size_t at = text.find(parameter);
    if (at == std::string::npos) continue;
    text.replace(at, 2, expander.arguments()[k].str());
    if (text.size() > 255) text.resize(255);
  }
  return text;
}

// Lines and arguments on both sides of the conditions of the one-walk
// substitution: "$$", arguments with "$", results near 255 characters
// (with short and empty arguments that pull later text in), repeated and
// unordered parameters, a "$" at the end, NUL bytes and blanks.
TEST_F(ExpanderTest, SubstituteArgsAgreesWithTheStepByStepDefinition) {
  const std::string long80(80, 'L');
  const std::string nul("a\0b", 3);
  const std::vector<Lines> argument_sets = {
      {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
      {"", "", "", "", "", "", "", "", "", ""},
      {"$1", "z", "$$", "$", "x$", "", "5", "$9", "", "nine"},
      {long80, long80, long80, "", "", long80, "x", "", long80, long80},
      {long80, long80, long80, "$2", long80, "", "", "", "", "q"},
      {nul, " \t ", "@@", ",", ")", "(", "$0", "0", "1", "2"},
      {"5", "", "7", "", "", "five", "", "seven", "", ""},
      {"abcdefghij", "", "", "", "", "", "", "", "", ""},
  };
  const std::vector<std::string> lines = {
      "TEXT=$1 ($0)",
      "TEXT=$0 $0 $0",
      "$9$8$7$6$5$4$3$2$1$0",
      "$0$1$2$3$4$5$6$7$8$9",
      "$$0$1",
      "[$$0]",
      "$$2$7",
      "$0$$1",
      "x$",
      "$",
      "$$",
      "$a$0$b$1",
      "$10$01",
      "$0$1$2" + std::string(70, '-') + "$3$4$5",
      std::string(84, '.') + "$8$9$0",
      // Past 255 after "$0", back below it after "$1": the cut shows.
      "$1$0" + std::string(244, 'y'),
      "A=" + nul + "$0" + nul + "$1",
      "\t$2 \t$3",
      "no parameter",
      "",
  };
  for (const Lines& arguments : argument_sets) {
    for (std::size_t k = 0; k < kArgumentCount; ++k) expander.arguments()[k] = arguments[k];
    for (const std::string& line : lines) {
      SCOPED_TRACE("line \"" + line + "\" with $0 = \"" + arguments[0] + "\"");
      EXPECT_EQ(SubstituteArgs(expander, line), SubstituteStepByStep(expander, line));
    }
  }
}

TEST_F(ExpanderTest, SubstituteArgsCutsAt255Characters) {
  for (auto& argument : expander.arguments()) argument = std::string(80, 'w');
  const std::string result = SubstituteArgs(expander, "$0$1$2$3$4$5$6$7$8$9");
  EXPECT_EQ(result, std::string(255, 'w'));
}

TEST_F(ExpanderTest, ExpandSourceWritesEachChunkAndKeepsLineOrigins) {
  Define(run, "ITEM", {"TYPE=$0", "TEXT=$1"});
  Define(run, "NONE", {});
  Define(run, "BACK", {"@ITEM:(1,Back)", "@NONE:", "DATA=TOP"});
  Lines source = {"MENU:A", "@ITEM:(1,x)", "@NONE:", "TEXT=t"};  // lines 1-4
  for (int i = 5; i <= 9; ++i) source.push_back("; " + std::to_string(i));
  source.push_back("@BACK:");  // line 10: last of the first chunk
  source.push_back("@NONE:");  // 11
  source.push_back("@ITEM:(2,y)");
  source.push_back("ENDMENU");  // 13
  disk.AddFile("MENUS.ZNT", DosLines(source));
  console.SetColor(kGreen);
  ASSERT_EQ(RunInstalled(console, disk, [&] { WriteMenusDat(run); }), 0) << console.ScreenText();
  EXPECT_EQ(console.RowText(1), "Creating MENUS.DAT");
  EXPECT_EQ(console.CellAt(1, 1).color, kGreen);

  const Lines dat = {"MENU:A",    "TYPE=1",   "TEXT=x", "TEXT=t", "; 5",
                     "; 6",       "; 7",      "; 8",    "; 9",    "TYPE=1",
                     "TEXT=Back", "DATA=TOP", "TYPE=2", "TEXT=y", "ENDMENU"};
  EXPECT_EQ(disk.Bytes("MENUS.DAT"), DosLines(dat));
  const std::vector<std::int32_t> origins = {1, 2, 2, 4, 5, 6, 7, 8, 9, 10, 10, 10, 12, 12, 13};
  OriginCursor cursor;
  for (std::size_t i = 0; i < origins.size(); ++i) {
    EXPECT_EQ(NextLineOrigin(run.menus_dat_origins, cursor), origins[i])
        << "MENUS.DAT line " << i + 1;
  }
  EXPECT_EQ(NextLineOrigin(run.menus_dat_origins, cursor), 0);
  EXPECT_EQ(run.line_number, 13);
}

TEST_F(ExpanderTest, OriginsTakeOneRunPerStretchOfLinesAlike) {
  Define(run, "ITEM", {"TYPE=1", "TEXT=$0"});
  Lines source;
  for (int i = 0; i < 300; ++i) source.push_back("; plain");
  for (int i = 0; i < 300; ++i) source.push_back("@ITEM:(x)");
  disk.AddFile("MENUS.ZNT", DosLines(source));
  ASSERT_EQ(RunInstalled(console, disk, [&] { WriteMenusDat(run); }), 0) << console.ScreenText();
  ASSERT_EQ(run.menus_dat_origins.size(), 2u);
  EXPECT_EQ(run.menus_dat_origins[0].source_lines, 300u);
  EXPECT_EQ(run.menus_dat_origins[0].lines_each, 1u);
  EXPECT_EQ(run.menus_dat_origins[1].source_lines, 300u);
  EXPECT_EQ(run.menus_dat_origins[1].lines_each, 2u);
}

TEST_F(ExpanderTest, EmptyMenusZntGivesEmptyMenusDat) {
  disk.AddFile("MENUS.ZNT", "");
  disk.AddFile("MENUS.DAT", "old contents\r\n");
  ASSERT_EQ(RunInstalled(console, disk, [&] { WriteMenusDat(run); }), 0);
  EXPECT_TRUE(disk.HasFile("MENUS.DAT"));
  EXPECT_EQ(disk.Bytes("MENUS.DAT"), "");
}

TEST_F(ExpanderTest, MissingMenusZntCreatesNoMenusDat) {
  EXPECT_EQ(RunInstalled(console, disk, [&] { WriteMenusDat(run); }), 2);
  EXPECT_FALSE(disk.HasFile("MENUS.DAT"));
  EXPECT_EQ(console.RowText(1), "Creating MENUS.DAT");
  EXPECT_EQ(console.RowText(2).substr(0, 21), "Runtime error 002 at ");
}

TEST_F(ExpanderTest, CheckedLineStopsItsChunkBeforeExpansion) {
  Define(run, "ITEM", {"TYPE=1"});
  Lines source;
  for (int i = 1; i <= 10; ++i) source.push_back("@ITEM:");
  source.push_back("@ITEM:");
  source.push_back("NO KEYWORD");  // line 12
  disk.AddFile("MENUS.ZNT", DosLines(source));
  EXPECT_EQ(RunInstalled(console, disk, [&] { WriteMenusDat(run); }), kExitSourceError);
  EXPECT_EQ(console.RowText(2), "\xAE-ERROR in line 12 of MENUS.ZNT-\xAF");
  // MENUS.DAT stays, holding at most the first chunk, nothing of the second.
  ASSERT_TRUE(disk.HasFile("MENUS.DAT"));
  const std::string first_chunk = DosLines(Lines(10, "TYPE=1"));
  EXPECT_EQ(first_chunk.substr(0, disk.Bytes("MENUS.DAT").size()), disk.Bytes("MENUS.DAT"));
}

}  // namespace
}  // namespace zent
