/*
 * Checks the graph text made by WalkMenuTree and MenuTreeDot, and the quoting of DotQuoted. The
 * fixture puts a small board of linked menus on the sandbox disk; a test may replace or remove
 * files there first, then calls Graph(), which walks the board inside RunInstalled and hands back
 * the text. The tests compare that text byte for byte or search it for pieces. The last one feeds
 * it to the real dot program and looks at the SVG that comes out.
 */
#include "decompiler/graph.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "common/program.h"
#include "tests/support/in_process.h"
#include "tests/support/scratch.h"

namespace zent {
namespace {

using testing::Header;
using testing::MenuFile;
using testing::Sandbox;

MenuRecord KeyedItem(std::uint8_t type, std::string_view data, std::string_view text, char key) {
  MenuRecord item = testing::Item(type, data, text);
  item.Key = key;
  return item;
}

// Sec 20 and flag B2.
MenuRecord SecuredItem(MenuRecord item, std::int16_t sec) {
  item.Sec = sec;
  // Flags[1] is set B, and the value 0x02 is its second-lowest bit, which the expected graph shows
  // as the second place: "B=-X------".
  item.Flags[1] = 0x02;
  return item;
}

// TOP leads to SUB, which leads back; to a menu without a file, one with an
// empty file, one whose name needs escaping and one whose name is never
// opened.
class GraphTest : public ::testing::Test, protected Sandbox {
 protected:
  void SetUp() override {
    disk.AddDirectory("MENUS");
    // The item of type 0 must give no edge, and the links of type 2 come out dashed. The name
    // q"\x82 is stored in lower case, while its node and its file have the capital Q.
    disk.AddFile("MENUS/TOP.MNU", MenuFile({
                                      Header("Main \"menu\""),
                                      KeyedItem(1, "SUB", "Sub", 'S'),
                                      KeyedItem(0, "", "just text", 'J'),
                                      KeyedItem(2, "GONE", "Gone & lost", 'G'),
                                      SecuredItem(KeyedItem(1, "q\"\x82", "Odd", '\x01'), 20),
                                      KeyedItem(2, "bad\\name", "Bad", 'B'),
                                  }));
    // The links to TOP and to SUB itself come out grey and without a label. The empty header text
    // leaves SUB's label with the level line only.
    disk.AddFile("MENUS/SUB.MNU", MenuFile({
                                      Header(""),
                                      KeyedItem(1, "TOP", "Top", 'T'),
                                      KeyedItem(1, "EMPTY", "Empty", 'E'),
                                      KeyedItem(1, "SUB", "Again", 'A'),
                                  }));
    // A file of zero length is a case apart from an absent one: EMPTY is labelled "(no records)",
    // GONE "(no menu file)".
    disk.AddFile("MENUS/EMPTY.MNU", "");
    // The lower-case "top" must find the node TOP. EMPTY is linked here for the second time, yet
    // that edge keeps its label, since it doesn't lead back.
    disk.AddFile("MENUS/Q\"\x82.MNU", MenuFile({
                                          Header("Tab\there"),
                                          KeyedItem(2, "top", "<b>", '\\'),
                                          KeyedItem(1, "EMPTY", "[E] <b>", 'E'),
                                      }));
  }

  // The graph of one walk in a fresh state.
  std::string Graph() {
    std::string dot;
    EXPECT_EQ(RunInstalled(console, disk, [&] { dot = MenuTreeDot(WalkMenuTree(FreshRun())); }), 0);
    return dot;
  }

  // The old run goes first, because it was built on the session that emplace then replaces. The
  // reference returned holds until the next call.
  DecompileRun& FreshRun() {
    run.reset();
    files.emplace(console, disk);
    run.emplace(*files);
    run->config.MenuPath = "MENUS\\";
    return *run;
  }

  // Declared before `run`, so that it is destroyed after it: the run is built on this session.
  std::optional<FileSession> files;
  std::optional<DecompileRun> run;
};

// Up to the legend, which follows the edges.
const std::string kExpectedGraph = R"dot(digraph menus {
  rankdir=LR;
  node [shape=box];
  "TOP" [label="TOP\nMain \"menu\""];
  "SUB" [label="SUB\nlevel 0"];
  "EMPTY" [label="EMPTY\n(no records)\nlevel 0", color=red, fontcolor=red];
  "GONE" [label="GONE\n(no menu file)\nlevel 0", color=red, fontcolor=red];
  "Q\"é" [label="Q\"é\nTab○here\nlevel 20, B=-X------"];
  "BAD\\NAME" [label="BAD\\NAME\n(bad name, not opened)\nlevel 0", color=red, fontcolor=red];
  "TOP" -> "SUB" [label="[S] Sub"];
  "TOP" -> "GONE" [label="[G] Gone &amp; lost", style=dashed];
  "TOP" -> "Q\"é" [label="[☺] Odd"];
  "TOP" -> "BAD\\NAME" [label="[B] Bad", style=dashed];
  "SUB" -> "TOP" [color=grey, constraint=false];
  "SUB" -> "EMPTY" [label="[E] Empty"];
  "SUB" -> "SUB" [color=grey, constraint=false];
  "Q\"é" -> "TOP" [color=grey, constraint=false, style=dashed];
  "Q\"é" -> "EMPTY" [label="[E] <b>"];
  "legend" [shape=plaintext, )dot";

// The expected nodes stand in the order of a depth-first walk: EMPTY, found under SUB, comes
// before GONE, the next link of TOP. The legend's phrases are searched only after the compared
// prefix, so that no text of the graph itself can satisfy them.
TEST_F(GraphTest, TreeWithCycleMissingMenuAndHostileNames) {
  const std::string dot = Graph();
  EXPECT_TRUE(dot.starts_with(kExpectedGraph)) << dot;
  for (const char* meaning : {"solid arrow", "dashed arrow", "grey arrow", "red box", "level N"}) {
    EXPECT_NE(dot.find(meaning, kExpectedGraph.size()), std::string::npos) << meaning;
  }
  EXPECT_TRUE(dot.ends_with("</table>>];\n}\n")) << dot;
  // Nothing is shown, and the same files give the same bytes.
  EXPECT_EQ(console.RowCount(), 0);
  // The second call builds a new session and run, so a difference could not be blamed on state
  // kept from the first.
  EXPECT_EQ(Graph(), dot);
}

TEST_F(GraphTest, AMenuFileOfAPartRecordIsARunTimeFailureAsInADecompile) {
  // One whole record and five bytes more, so the size is no multiple of the record size. TOP from
  // SetUp still links to SUB, which is how the walk comes to this file.
  disk.AddFile("MENUS/SUB.MNU", MenuFile({Header("")}) + "short");
  EXPECT_EQ(RunInstalled(console, disk, [&] { WalkMenuTree(FreshRun()); }), 100);
}

// The '@' is doubled in the menu's name and its file name, A@@B, but the header, the key and the
// item text keep their single one.
TEST_F(GraphTest, TextsAsStoredLinksUnderTheirEscapedNames) {
  disk.AddFile("MENUS/TOP.MNU", MenuFile({Header("Mail @ home"), KeyedItem(1, "a@b", "x@y", '@')}));
  disk.AddFile("MENUS/A@@B.MNU", MenuFile({Header("")}));
  const std::string dot = Graph();
  EXPECT_NE(dot.find("  \"TOP\" [label=\"TOP\\nMail @ home\"];\n"
                     "  \"A@@B\" [label=\"A@@B\\nlevel 0\"];\n"
                     "  \"TOP\" -> \"A@@B\" [label=\"[@] x@y\"];\n"),
            std::string::npos)
      << dot;
}

TEST_F(GraphTest, NoTopIsOneRedNode) {
  disk.Remove("MENUS/TOP.MNU");
  const std::string dot = Graph();
  // The legend follows the node at once, which shows that there are no edges. Unlike other menus
  // without a file, TOP has no level line.
  EXPECT_NE(dot.find("  \"TOP\" [label=\"TOP\\n(no menu file)\", color=red, fontcolor=red];\n"
                     "  \"legend\""),
            std::string::npos)
      << dot;
}

// Quotes and backslashes are escaped in both kinds. They differ on '&', which only a label turns
// into an entity, and on the zero byte, which is a space in a label and a visible picture in a
// name.
TEST(DotQuotedTest, EveryByteGivesAValidString) {
  const struct {
    // A std::string, not a pointer, because two cases hold a zero byte and must carry their length
    // of 3.
    std::string bytes;
    DotText kind;
    std::string quoted;
  } cases[] = {
      {"plain", DotText::kName, "\"plain\""},
      {"a\"b", DotText::kName, "\"a\\\"b\""},
      {"end\\", DotText::kLabel, "\"end\\\\\""},
      {"\\n", DotText::kLabel, "\"\\\\n\""},
      {"&lt;", DotText::kLabel, "\"&amp;lt;\""},
      {"&lt;", DotText::kName, "\"&lt;\""},
      {std::string("a\0b", 3), DotText::kName,
       "\"a\xE2\x90\x80"
       "b\""},
      {std::string("a\0b", 3), DotText::kLabel, "\"a b\""},
      {"\r\n\x1b\x7f", DotText::kLabel, "\"♪◙←⌂\""},
      {"\x82\xAE\xFE", DotText::kLabel, "\"é«■\""},
  };
  for (const auto& c : cases) EXPECT_EQ(DotQuoted(c.bytes, c.kind), c.quoted) << c.bytes;
}

TEST_F(GraphTest, GraphvizReadsTheGraph) {
  const std::string dot_program = testing::FindOnPath("dot");
  if (dot_program.empty()) GTEST_SKIP() << "Graphviz (dot) is not installed";
  testing::ScratchDir dir;
  dir.Write("menus.dot", Graph());
  const testing::RunResult result = testing::RunProcess(
      dot_program, {"-Tsvg", "-o", dir.PathOf("menus.svg"), dir.PathOf("menus.dot")}, "");
  EXPECT_EQ(result.exit_code, 0) << result.output;
  // The SVG goes to a file through -o, so what is left here is messages: a complaint from dot
  // fails the test even with exit code 0.
  EXPECT_EQ(result.output, "");
  const std::string svg = dir.Read("menus.svg");
  // The names come through as written.
  for (const char* text :
       {"Q&quot;é", "BAD\\NAME", "Gone &amp; lost", "Tab○here", "[E] &lt;b&gt;"}) {
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace zent
