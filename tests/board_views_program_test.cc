// zent --check and unzent --graph, --access and --html as a user starts
// them, on a board whose directories and files are read-only: what standard
// output receives, the exit code, and every entry of the board as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/in_process.h"
#include "tests/support/scratch.h"

namespace zent::testing {
namespace {

namespace fs = std::filesystem;

// Every entry below the board, with the bytes of each file.
std::map<std::string, std::string> Contents(const ScratchDir& dir) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    const std::string relative = fs::relative(entry.path(), dir.path()).string();
    contents[relative] = entry.is_directory() ? "<directory>" : dir.Read(relative);
  }
  return contents;
}

// Makes the board read-only for as long as it lives.
class ReadOnly {
 public:
  explicit ReadOnly(const ScratchDir& dir) : dir_(dir) { Set(true); }
  ~ReadOnly() { Set(false); }
  ReadOnly(const ReadOnly&) = delete;
  ReadOnly& operator=(const ReadOnly&) = delete;

 private:
  void Set(bool read_only) {
    using fs::perms;
    std::vector<fs::path> entries = {dir_.path()};
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
      entries.push_back(entry.path());
    }
    for (const fs::path& entry : entries) {
      if (fs::is_directory(entry)) {
        fs::permissions(entry,
                        read_only ? perms::owner_read | perms::owner_exec : perms::owner_all);
      } else {
        fs::permissions(entry,
                        read_only ? perms::owner_read : perms::owner_read | perms::owner_write);
      }
    }
  }
  const ScratchDir& dir_;
};

void WriteBadBoard(const ScratchDir& dir) {
  dir.WriteConfig("MENUS\\");
  dir.MakeDirectory("MENUS");
  dir.Write("MENUS/OLD.MNU", MenuFile({Header("Old")}));
  dir.Write("DEFAULTS.ZNT", DosLines({"SEC=10", "oops"}));
  dir.Write("MACROS.ZNT", DosLines({"MACRO:GO", "TYPE=1", "DATA=$0", "ENDMAC"}));
  dir.Write("MENUS.ZNT", DosLines({"MENU:TOP", "@GO:(OLD)", "@GO:(NEW)", "Text=\x82t\xE9",
                                   "\x1b\x82", "ENDMENU"}));
}

TEST(BoardViewsProgramTest, CheckReportsEveryProblemAndWritesNothing) {
  ScratchDir dir;
  WriteBadBoard(dir);
  const auto before = Contents(dir);
  const RunResult run = RunProcess(ProgramPath("zent"), {"--check"}, dir.path());
  EXPECT_EQ(run.exit_code, 1);
  // Through a pipe: plain text, code page 437 shown as UTF-8, no banner.
  EXPECT_EQ(run.output,
            "DEFAULTS.ZNT:2:1: error: line holds no keyword of DEFAULTS.ZNT [no-keyword]\n"
            "    oops\n"
            "MENUS.ZNT:5:1: error: line holds no keyword of MENUS.ZNT [no-keyword]\n"
            "    ←é\n"
            "MENUS.ZNT:3:1: warning: item leads to menu NEW, which neither MENUS.ZNT nor the menu "
            "directory holds [missing-menu]\n"
            "2 errors, 1 warning\n");
  EXPECT_EQ(Contents(dir), before);
}

TEST(BoardViewsProgramTest, ExampleBoardHasNoProblemsAndGivesItsGraph) {
  ScratchDir dir;
  fs::copy(SourcePath("examples/bbs"), dir.path(), fs::copy_options::recursive);
  ASSERT_EQ(RunProgramIn("zent", dir.path()).exit_code, 0);
  const auto before = Contents(dir);
  RunResult check;
  RunResult graph;
  {
    ReadOnly read_only(dir);
    check = RunProcess(ProgramPath("zent"), {"--check"}, dir.path());
    graph = RunProcess(ProgramPath("unzent"), {"--graph"}, dir.path());
  }
  // The menu files made read-only cannot be replaced: a compile would stop
  // at the first of them, and the check says so for each.
  EXPECT_EQ(check.exit_code, 1);
  EXPECT_NE(check.output.find(ShownOnHost("MENUS/TOP.MNU") +
                              ": error: cannot replace: the file is read-only [file]\n"),
            std::string::npos)
      << check.output;
  EXPECT_EQ(Contents(dir), before);
  EXPECT_EQ(RunProcess(ProgramPath("zent"), {"--check"}, dir.path()).output, "no problems\n");
  EXPECT_EQ(graph.exit_code, 0) << graph.output;
  EXPECT_TRUE(
      graph.output.starts_with("digraph menus {\n  rankdir=LR;\n  node [shape=box];\n"
                               "  \"TOP\" [label=\"TOP\\nStarlight BBS  -  Main Menu\"];\n"))
      << graph.output;
  // The key once; the ways back up grey, unlabelled and not ranked.
  EXPECT_NE(graph.output.find("  \"TOP\" -> \"SYSOP\" [label=\"[S] Sysop menu\", style=dashed];\n"
                              "  \"MESSAGES\" -> \"TOP\" [color=grey, constraint=false];\n"),
            std::string::npos)
      << graph.output;
  EXPECT_TRUE(graph.output.ends_with("}\n"));
  EXPECT_EQ(Contents(dir), before);
}

// Standard output of --graph holds the graph or nothing: a failure is told
// on standard error alone; without TOP the graph of what there is comes
// first, then the run ends as a decompile ends then, with exit code 2.
TEST(BoardViewsProgramTest, GraphFailuresAreToldOnStandardErrorOnly) {
  const std::string top = MenuFile({Header("Main"), Item(1, "SUB")});
  const struct {
    const char* what;
    bool config;
    bool menu_directory;
    std::string top;  // bytes of TOP.MNU; none when empty
    std::string sub;  // bytes of SUB.MNU
    int exit_code;
    bool graph;
    std::string errors;
  } cases[] = {
      {"part record", true, true, top, MenuFile({Header("Sub")}) + "short", 100, false,
       "unzent: " + ShownOnHost("MENUS/SUB.MNU") +
           ": cannot read a record of 167 bytes: the file ends after 5 of them\n"},
      {"no CONFIG.BBS", false, true, top, "", 2, false,
       "unzent: CONFIG.BBS: cannot open for reading: No such file or directory\n"},
      {"no TOP", true, true, "", "", 2, true, "unzent: menu TOP: no menu file\n"},
      {"no menu directory", true, false, "", "", 2, true,
       "unzent: menu directory " + ShownOnHost("MENUS/") +
           " (MenuPath of CONFIG.BBS) does not exist\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    if (c.config) dir.WriteConfig("MENUS\\");
    if (c.menu_directory) dir.MakeDirectory("MENUS");
    if (!c.top.empty()) dir.Write("MENUS/TOP.MNU", c.top);
    if (!c.sub.empty()) dir.Write("MENUS/SUB.MNU", c.sub);
    const auto before = Contents(dir);
    const RunResult run = RunProcess(ProgramPath("unzent"), {"--graph"}, dir.path());
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.errors, c.errors);
    if (c.graph) {
      EXPECT_TRUE(
          run.output.starts_with("digraph menus {\n  rankdir=LR;\n  node [shape=box];\n"
                                 "  \"TOP\" [label=\"TOP\\n(no menu file)\", color=red, "
                                 "fontcolor=red];\n"))
          << run.output;
      EXPECT_TRUE(run.output.ends_with("}\n"));
    } else {
      EXPECT_EQ(run.output, "");
    }
    EXPECT_EQ(Contents(dir), before);
    // The other views in the same frame: what there is, then the same end.
    for (const char* view : {"--access", "--html"}) {
      SCOPED_TRACE(view);
      const RunResult other = RunProcess(ProgramPath("unzent"), {view}, dir.path());
      EXPECT_EQ(other.exit_code, c.exit_code);
      EXPECT_EQ(other.errors, c.errors);
      EXPECT_EQ(other.output.empty(), !c.graph);
      EXPECT_EQ(Contents(dir), before);
    }
  }
}

TEST(BoardViewsProgramTest, ExampleBoardAccessAndPage) {
  ScratchDir dir;
  fs::copy(SourcePath("examples/bbs"), dir.path(), fs::copy_options::recursive);
  ASSERT_EQ(RunProgramIn("zent", dir.path()).exit_code, 0);
  const auto before = Contents(dir);
  const RunResult run = RunProcess(ProgramPath("unzent"), {"--access"}, dir.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.errors, "");
  // The sysop menu: the item of Sec 100 and flag A1 on TOP.
  EXPECT_EQ(run.output,
            "TOP\t\t\t\n"
            "MESSAGES\t10\t\tTOP M> MESSAGES\n"
            "FILES\t10\t\tTOP F> FILES\n"
            "DOORS\t10\t\tTOP D> DOORS\n"
            "SYSOP\t100\tA=X-------\tTOP S> SYSOP\n");
  const RunResult page = RunProcess(ProgramPath("unzent"), {"--html"}, dir.path());
  EXPECT_EQ(page.exit_code, 0);
  EXPECT_EQ(page.errors, "");
  EXPECT_TRUE(page.output.starts_with("<!DOCTYPE html>\n")) << page.output;
  for (const char* id : {"TOP", "MESSAGES", "FILES", "DOORS", "SYSOP"}) {
    EXPECT_NE(page.output.find("<section id=\"menu-" + std::string(id) + "\">"), std::string::npos)
        << id;
  }
  EXPECT_EQ(Contents(dir), before);
}

// The example board's picture as Graphviz lays it out: no strip.
TEST(BoardViewsProgramTest, ExampleBoardGraphIsNoWiderThanThreeTimesItsHeight) {
  const std::string dot = FindOnPath("dot");
  if (dot.empty()) GTEST_SKIP() << "Graphviz (dot) is not installed";
  ScratchDir dir;
  fs::copy(SourcePath("examples/bbs"), dir.path(), fs::copy_options::recursive);
  ASSERT_EQ(RunProgramIn("zent", dir.path()).exit_code, 0);
  const RunResult graph = RunProcess(ProgramPath("unzent"), {"--graph"}, dir.path());
  ASSERT_EQ(graph.exit_code, 0);
  dir.Write("menus.dot", graph.output);
  const RunResult plain = RunProcess(dot, {"-Tplain", dir.PathOf("menus.dot")}, dir.path());
  ASSERT_EQ(plain.exit_code, 0) << plain.output;
  // "graph SCALE WIDTH HEIGHT" opens the layout.
  std::istringstream layout(plain.output);
  std::string word;
  double scale = 0;
  double width = 0;
  double height = 0;
  layout >> word >> scale >> width >> height;
  ASSERT_EQ(word, "graph") << plain.output;
  ASSERT_GT(height, 0);
  EXPECT_LE(width / height, 3.0) << width << " x " << height;
  // Each of the four ways back to TOP is drawn; none is ranked.
  int back_links = 0;
  for (std::string line; std::getline(layout, line);) {
    if (line.starts_with("edge ") && line.find(" TOP ") != std::string::npos &&
        line.ends_with("solid grey")) {
      ++back_links;
    }
  }
  EXPECT_EQ(back_links, 4) << plain.output;
}

}  // namespace
}  // namespace zent::testing
