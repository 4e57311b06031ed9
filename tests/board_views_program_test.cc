// zent --check and unzent --graph as a user starts them, on a board whose
// directories and files are read-only: what standard output receives, the
// exit code, and every entry of the board exactly as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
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
      graph.output.starts_with("digraph menus {\n  node [shape=box];\n"
                               "  \"TOP\" [label=\"TOP\\nStarlight BBS  -  Main Menu\"];\n"))
      << graph.output;
  EXPECT_NE(graph.output.find("  \"TOP\" -> \"SYSOP\" [label=\"S [S] Sysop menu\", style=dashed];\n"
                              "  \"MESSAGES\" -> \"TOP\""),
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
          run.output.starts_with("digraph menus {\n  node [shape=box];\n"
                                 "  \"TOP\" [label=\"TOP\\n(no menu file)\", color=red, "
                                 "fontcolor=red];\n"))
          << run.output;
      EXPECT_TRUE(run.output.ends_with("}\n"));
    } else {
      EXPECT_EQ(run.output, "");
    }
    EXPECT_EQ(Contents(dir), before);
  }
}

}  // namespace
}  // namespace zent::testing
