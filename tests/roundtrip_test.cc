// The round trip that the two programs exist for: menu files decompiled by
// unzent and compiled again by zent (same CONFIG.BBS, the DEFAULTS.ZNT that
// built them, an empty MACROS.ZNT) come back byte for byte, except the fields
// that the source form does not carry, which take the defaults. Then the
// limits of the source form itself, and menucmp, the comparison tool that
// the demo uses. Every program runs as a process in scratch directories.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "tests/support/in_process.h"
#include "tests/support/menu_tree.h"
#include "tests/support/scratch.h"

namespace zent::testing {
namespace {

using namespace std::string_literals;

// MenuPath as a path of this host: the programs take "\" as a separator.
std::string HostPath(std::string_view menu_path) {
  std::string path(menu_path);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// The file names in the menu directory of `dir`, the board's own files left
// out when the menu directory is the board's directory.
std::vector<std::string> MenuFilesIn(const ScratchDir& dir, const std::string& host_path) {
  static const std::set<std::string> kBoardFiles = {"CONFIG.BBS", "DEFAULTS.ZNT", "MACROS.ZNT",
                                                    "MENUS.ZNT"};
  std::vector<std::string> names;
  for (const std::string& name : dir.List(host_path)) {
    if (!host_path.empty() || kBoardFiles.count(name) == 0) names.push_back(name);
  }
  return names;
}

// The source lines of a text file as the programs read it: a line ends at
// CR, a LF right after the CR goes with it, Ctrl-Z ends the file.
std::vector<std::string> SourceLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size() && text[i] != '\x1A'; ++i) {
    if (text[i] != '\r') {
      line += text[i];
      continue;
    }
    lines.push_back(line);
    line.clear();
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string ShownSource(std::string_view text) {
  std::string shown;
  for (const std::string& line : SourceLines(text)) shown += "    " + Literal(line) + "\n";
  return shown;
}

// A source short enough to read is shown whole; of a longer one, only the
// blocks of the menus whose files `faults` names.
std::string SourceExcerpt(std::string_view text, const std::string& faults) {
  std::vector<std::string> lines = SourceLines(text);
  if (lines.size() <= 150) return ":\n" + ShownSource(text);
  std::string shown = ", the blocks of the menus that differ:\n";
  bool inside = false;
  for (const std::string& line : lines) {
    if (line.rfind("MENU: ", 0) == 0) {
      inside = faults.find(line.substr(6) + ".MNU differs") != std::string::npos;
    }
    if (inside) shown += "    " + Literal(line) + "\n";
  }
  return shown;
}

// A board directory holding CONFIG.BBS and the menu files of `tree`
// (`raw_files` replaces the encoded bytes of the menus it names).
void WriteBoard(const ScratchDir& board, const MenuTree& tree,
                const std::map<std::string, std::string>& raw_files = {}) {
  board.WriteConfig(tree.MenuPath);
  std::string host = HostPath(tree.MenuPath);
  if (!host.empty()) board.MakeDirectory(host);
  for (const TreeMenu& menu : tree.Menus) {
    auto raw = raw_files.find(menu.Name);
    board.Write(host + menu.Name + ".MNU",
                raw != raw_files.end() ? raw->second : EncodeMenuFile(menu.Records));
  }
}

// What is wrong with the files of `compiled` (a menu directory at
// `host_path`) against the records `expected` per menu name; empty when
// every file is there, no other, and each is byte for byte as expected.
std::string CompareMenuFiles(const ScratchDir& compiled, const std::string& host_path,
                             const std::map<std::string, std::vector<FileRecord>>& expected) {
  std::string faults;
  std::vector<std::string> want_names;
  for (const auto& [name, records] : expected) want_names.push_back(name + ".MNU");
  std::sort(want_names.begin(), want_names.end());
  std::vector<std::string> got_names = MenuFilesIn(compiled, host_path);
  if (got_names != want_names) {
    faults += "menu files: expected";
    for (const std::string& name : want_names) faults += " " + name;
    faults += "; found";
    for (const std::string& name : got_names) faults += " " + name;
    faults += "\n";
  }
  for (const auto& [name, records] : expected) {
    std::string file = host_path + name + ".MNU";
    if (!compiled.Exists(file)) continue;
    std::string got = compiled.Read(file);
    std::string want = EncodeMenuFile(records);
    if (got == want) continue;
    faults += name + ".MNU differs:\n";
    if (got.size() != want.size()) {
      faults += "  " + std::to_string(got.size()) + " bytes, expected " +
                std::to_string(want.size()) + " (" + std::to_string(records.size()) + " records)\n";
    }
    std::vector<FileRecord> got_records = DecodeMenuFile(got);
    for (std::size_t i = 0; i < std::min(records.size(), got_records.size()); ++i) {
      std::string record_bytes = got.substr(i * kRecordBytes, kRecordBytes);
      if (record_bytes == EncodeRecord(records[i])) continue;
      std::string label = "  record " + std::to_string(i + 1) + (i == 0 ? " (header)" : "") + " ";
      std::vector<std::string> lines = RecordDifferences(records[i], got_records[i]);
      if (lines.empty()) lines.push_back("bytes beyond the length of Text or Data are not zero");
      for (const std::string& line : lines) faults += label + line + " (expected / found)\n";
    }
  }
  return faults;
}

// The menus of `tree` that a decompile and a compile must give back.
std::map<std::string, std::vector<FileRecord>> ExpectedAfterRoundTrip(const MenuTree& tree) {
  std::map<std::string, std::vector<FileRecord>> expected;
  std::vector<std::string> reached = ReachableMenus(tree);
  for (const TreeMenu& menu : tree.Menus) {
    if (std::find(reached.begin(), reached.end(), menu.Name) == reached.end()) continue;
    std::vector<FileRecord>& records = expected[menu.Name];
    for (std::size_t i = 0; i < menu.Records.size(); ++i) {
      records.push_back(AfterRoundTrip(menu.Records[i], i == 0, tree.Defaults));
    }
  }
  return expected;
}

struct Compile {
  RunResult Run;
  std::string Source;  // the MENUS.ZNT that was compiled
};

// The sources as bytes, or kept as UTF-8 (unzent --utf8, then zent with
// ZENT_ENCODING=utf-8).
enum class SourceForm { kBytes, kUtf8 };

// A code page 437 text as a UTF-8 editor keeps it: ASCII as it is.
std::string AsUtf8(std::string_view text) {
  std::string utf8;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    utf8 += byte < 128 ? std::string(1, c) : std::string(Cp437ToUtf8(byte));
  }
  return utf8;
}

// unzent in a board directory made from `tree`, then zent in a second one
// with the same CONFIG.BBS, the tree's DEFAULTS.ZNT, an empty MACROS.ZNT and
// unzent's MENUS.ZNT. Returns what went wrong, empty when nothing did;
// `compiled` receives the second directory's menu files.
std::string RunRoundTrip(const MenuTree& tree, const ScratchDir& compiled, Compile* compile,
                         const std::map<std::string, std::string>& raw_files = {},
                         SourceForm form = SourceForm::kBytes) {
  const bool utf8 = form == SourceForm::kUtf8;
  ScratchDir board;
  WriteBoard(board, tree, raw_files);
  RunResult decompile = RunProcess(
      ProgramPath("unzent"), utf8 ? std::vector<std::string>{"--utf8"} : std::vector<std::string>{},
      board.path());
  if (decompile.exit_code != 0) {
    return "unzent ended with exit code " + std::to_string(decompile.exit_code) + ":\n" +
           decompile.output;
  }
  compile->Source = board.Read("MENUS.ZNT");
  compiled.WriteConfig(tree.MenuPath);
  std::string host = HostPath(tree.MenuPath);
  if (!host.empty()) compiled.MakeDirectory(host);
  const std::string defaults = DefaultsSource(tree.Defaults);
  compiled.Write("DEFAULTS.ZNT", utf8 ? AsUtf8(defaults) : defaults);
  compiled.Write("MACROS.ZNT", "");
  compiled.Write("MENUS.ZNT", compile->Source);
  compile->Run = RunProgramIn("zent", compiled.path(),
                              utf8 ? std::map<std::string, std::string>{{"ZENT_ENCODING", "utf-8"}}
                                   : std::map<std::string, std::string>{});
  if (compile->Run.exit_code != 0) {
    return "zent ended with exit code " + std::to_string(compile->Run.exit_code) + ":\n" +
           compile->Run.output;
  }
  if (compiled.Exists("MENUS.DAT")) return "zent left MENUS.DAT behind\n";
  return "";
}

// The full check of one tree: empty when every reachable menu came back as
// AfterRoundTrip says and nothing else was built; otherwise a report with
// the decompiled source.
std::string RoundTripFaults(const MenuTree& tree,
                            const std::map<std::string, std::string>& raw_files = {},
                            SourceForm form = SourceForm::kBytes) {
  ScratchDir compiled;
  Compile compile;
  std::string faults = RunRoundTrip(tree, compiled, &compile, raw_files, form);
  if (faults.empty()) {
    faults = CompareMenuFiles(compiled, HostPath(tree.MenuPath), ExpectedAfterRoundTrip(tree));
  }
  if (!faults.empty() && !compile.Source.empty()) {
    faults += "MENUS.ZNT as unzent wrote it" + SourceExcerpt(compile.Source, faults);
  }
  return faults;
}

void ExpectRoundTrip(const MenuTree& tree,
                     const std::map<std::string, std::string>& raw_files = {}) {
  std::string faults = RoundTripFaults(tree, raw_files);
  EXPECT_TRUE(faults.empty()) << faults;
}

// Greedy shrinking: the first smaller variant that still fails replaces the
// case, until none does or the budget of runs is spent.
MenuTree Shrink(MenuTree tree, int budget, SourceForm form) {
  bool smaller = true;
  while (smaller && budget > 0) {
    smaller = false;
    for (MenuTree& candidate : ShrinkCandidates(tree)) {
      if (budget-- <= 0) break;
      if (!RoundTripFaults(candidate, {}, form).empty()) {
        tree = std::move(candidate);
        smaller = true;
        break;
      }
    }
  }
  return tree;
}

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback;
  return std::stoull(value, nullptr, 0);
}

FileRecord Header(std::string text, std::uint8_t hif = 15, std::int16_t hib = 1,
                  std::uint8_t fg = 7, std::uint8_t bg = 0) {
  return FileRecord{hif, hib, {0, 0, 0, 0}, std::move(text), '?', "", fg, bg};
}

FileRecord Item(std::uint8_t type, std::string text, std::string data, char key = 'K',
                std::int16_t sec = 10) {
  return FileRecord{type, sec, {0, 0, 0, 0}, std::move(text), key, std::move(data), 3, 0};
}

// ---------------------------------------------------------------------------
// The test support itself: the record layout and the generator.

TEST(MenuTreeTest, RecordBytesStandAtTheirOffsets) {
  FileRecord record{0xF1, -25536, {0x01, 0x80, 0xFF, 0x00}, "Go", 'G', "SUB", 3, 4};
  std::string bytes = EncodeRecord(record);
  ASSERT_EQ(bytes.size(), 167u);
  std::string want(167, '\0');
  want[0] = '\xF1';
  want[1] = '\x40';  // 40000 - 65536 = -25536 = 0x9C40, little-endian
  want[2] = '\x9C';
  want[3] = '\x01';
  want[4] = '\x80';
  want[5] = '\xFF';
  want[7] = 2;
  want[8] = 'G';
  want[9] = 'o';
  want[83] = 'G';
  want[84] = 3;
  want.replace(85, 3, "SUB");
  want[165] = 3;
  want[166] = 4;
  EXPECT_EQ(bytes, want);
  EXPECT_EQ(DecodeRecord(bytes), record);

  FileRecord longest{2, 32767, {}, std::string(75, 'T'), '\0', std::string(80, 'D'), 255, 255};
  EXPECT_EQ(DecodeRecord(EncodeRecord(longest)), longest);
  EXPECT_THROW(EncodeRecord(FileRecord{0, 0, {}, std::string(76, 'T'), ' ', "", 0, 0}),
               std::invalid_argument);
  EXPECT_THROW(EncodeRecord(FileRecord{0, 0, {}, "", ' ', std::string(81, 'D'), 0, 0}),
               std::invalid_argument);
}

TEST(MenuTreeTest, DecodingTakesOnlyTheMeaningfulBytes) {
  std::string bytes = EncodeRecord(FileRecord{1, 2, {}, "ab", 'k', "cd", 5, 6});
  bytes[7 + 1 + 2] = 'x';  // beyond the length of Text
  bytes[84 + 1 + 2] = 'y';
  FileRecord record = DecodeRecord(bytes);
  EXPECT_EQ(record.Text, "ab");
  EXPECT_EQ(record.Data, "cd");
  bytes[7] = static_cast<char>(200);  // a length byte beyond the room
  EXPECT_EQ(DecodeRecord(bytes).Text.size(), 75u);
  EXPECT_EQ(DecodeMenuFile(bytes + bytes + "short").size(), 2u);
}

TEST(MenuTreeTest, FlagSetsAndDefaultsSource) {
  EXPECT_EQ(FlagSetText(0), "--------");
  EXPECT_EQ(FlagSetText(1), "X-------");
  EXPECT_EQ(FlagSetText(5), "X-X-----");
  EXPECT_EQ(FlagSetText(128), "-------X");
  EXPECT_EQ(DefaultsSource(TreeDefaults{}), "; defaults of this board\r\n");
  TreeDefaults d{-1, {1, 0, 0, 128}, "T=1", '@', " d ", 255, 1};
  EXPECT_EQ(DefaultsSource(d),
            "; defaults of this board\r\nSEC=-1\r\nA=X------- B=-------- C=-------- "
            "D=-------X\r\nTEXT=T=1\r\nKEY=@\r\nDATA= d \r\nFG=255\r\nBG=1\r\n");
}

TEST(MenuTreeTest, ReachableMenusFollowTypesOneAndTwoInAnyCase) {
  MenuTree tree;
  tree.Menus = {
      {"TOP", {Header("t"), Item(1, "", "a"), Item(3, "", "C"), Item(2, "", "MISSING")}},
      {"A", {Header("a"), Item(2, "", "Top"), Item(1, "", "b")}},
      {"B", {Header("b")}},
      {"C", {Header("c")}},
  };
  EXPECT_EQ(ReachableMenus(tree), (std::vector<std::string>{"A", "B", "TOP"}));
  tree.Menus.erase(tree.Menus.begin());
  EXPECT_TRUE(ReachableMenus(tree).empty());
}

bool LineSafe(std::string_view text) {
  return text.find('\r') == std::string_view::npos && text.find('\x1A') == std::string_view::npos;
}

bool FitsWithDoubledAt(std::string_view text, std::size_t room) {
  return text.size() <= room && (text.find('@') == std::string_view::npos || text.size() < room);
}

// The generator keeps its promises and produces every situation that the
// round trip is to be shown for, within a few hundred trees.
TEST(MenuTreeTest, GeneratorCoversTheCasesWithinTheLimits) {
  std::map<std::string, int> seen;
  for (std::uint64_t seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE(seed);
    MenuTree tree = GenerateTree(seed);
    ASSERT_FALSE(tree.Menus.empty());
    EXPECT_EQ(tree.Menus[0].Name, "TOP");
    EXPECT_TRUE(LineSafe(tree.Defaults.Text) && LineSafe(tree.Defaults.Data) &&
                LineSafe(std::string(1, tree.Defaults.Key)));
    EXPECT_LE(tree.Defaults.Text.size(), 75u);
    EXPECT_LE(tree.Defaults.Data.size(), 80u);
    std::set<std::string> names;
    for (const TreeMenu& menu : tree.Menus) names.insert(menu.Name);
    std::vector<std::string> reached = ReachableMenus(tree);
    if (reached.size() < tree.Menus.size()) ++seen["unreachable menu"];
    for (const TreeMenu& menu : tree.Menus) {
      EXPECT_TRUE(menu.Name.size() >= 1 && menu.Name.size() <= 8) << menu.Name;
      EXPECT_EQ(menu.Name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-$!#&"),
                std::string::npos)
          << menu.Name;
      ASSERT_FALSE(menu.Records.empty());
      EXPECT_LE(menu.Records.size(), 100u);
      if (menu.Records.size() == 1) ++seen["header only"];
      if (menu.Records.size() > 30) ++seen["long menu"];
      std::map<std::string, int> targets;
      for (std::size_t i = 0; i < menu.Records.size(); ++i) {
        const FileRecord& r = menu.Records[i];
        bool header = i == 0;
        bool link = !header && (r.Type == 1 || r.Type == 2);
        bool bare = !header && r.Type == 0 && r.Text.empty();
        EXPECT_LE(r.Text.size(), 75u);
        EXPECT_LE(r.Data.size(), 80u);
        if (!bare) {
          EXPECT_TRUE(LineSafe(r.Text)) << Literal(r.Text);
          EXPECT_TRUE(FitsWithDoubledAt(r.Text, 75)) << Literal(r.Text);
        }
        if (!header && r.Type != 0) {
          EXPECT_TRUE(LineSafe(r.Data)) << Literal(r.Data);
          EXPECT_TRUE(FitsWithDoubledAt(r.Data, 80)) << Literal(r.Data);
          EXPECT_TRUE(LineSafe(std::string(1, r.Key)));
          if (r.Key == '@') ++seen["key @"];
        }
        if (link) {
          std::string target = UpperCase(r.Data);
          ++targets[target];
          if (names.count(target) == 0) ++seen["missing menu"];
          if (target == menu.Name) ++seen["link to itself"];
          if (target == "TOP" && menu.Name != "TOP") ++seen["link back to TOP"];
          if (target != r.Data) ++seen["link in lower case"];
          ++seen[r.Type == 1 ? "type 1" : "type 2"];
        }
        if (bare) ++seen["type 0 without text"];
        if (!header && r.Type > 2) ++seen["other type"];
        if (r.Text.size() == 75) ++seen["text of 75"];
        if (!header && r.Type > 2 && r.Data.size() == 80) ++seen["data of 80"];
        if (r.Text.find('\0') != std::string::npos) ++seen["NUL"];
        if (r.Text.find('\t') != std::string::npos) ++seen["tab"];
        if (r.Text.find("@@") != std::string::npos) ++seen["@@"];
        if (std::count(r.Text.begin(), r.Text.end(), '@') >= 2) ++seen["several @"];
        if (!r.Text.empty() && r.Text[0] == '@') ++seen["@ first"];
        if (!r.Text.empty() && r.Text.back() == '@') ++seen["@ last"];
        if (!r.Text.empty() && (r.Text[0] == ' ' || r.Text[0] == '\t') &&
            (r.Text.back() == ' ' || r.Text.back() == '\t')) {
          ++seen["blanks at both ends"];
        }
        if (std::any_of(r.Text.begin(), r.Text.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 128; })) {
          ++seen["byte from 128"];
        }
        if (r.Text.find("SEC=5") != std::string::npos) ++seen["SEC=5 inside a text"];
        if (r.Sec == -32768 || r.Sec == 32767) ++seen["Sec at an end"];
        if (!LineSafe(r.Data) && (header || r.Type == 0)) ++seen["unwritten data with CR or ^Z"];
      }
      for (const auto& [target, count] : targets) {
        if (count >= 2 && names.count(target) != 0) ++seen["shared submenu"];
      }
    }
    if (!(tree.Defaults == TreeDefaults{})) ++seen["own defaults"];
    ++seen["path " + tree.MenuPath];
  }
  for (const char* situation : {"unreachable menu",
                                "header only",
                                "long menu",
                                "key @",
                                "missing menu",
                                "link to itself",
                                "link back to TOP",
                                "link in lower case",
                                "type 1",
                                "type 2",
                                "type 0 without text",
                                "other type",
                                "text of 75",
                                "data of 80",
                                "NUL",
                                "tab",
                                "@@",
                                "several @",
                                "@ first",
                                "@ last",
                                "blanks at both ends",
                                "byte from 128",
                                "SEC=5 inside a text",
                                "Sec at an end",
                                "unwritten data with CR or ^Z",
                                "shared submenu",
                                "own defaults",
                                "path MENUS/",
                                "path MENUS\\",
                                "path "}) {
    EXPECT_GE(seen[situation], 3) << situation;
  }
}

TEST(MenuTreeTest, ShrinkCandidatesAreSmallerAndKeepTop) {
  std::uint64_t seed = 7;
  MenuTree tree = GenerateTree(seed);
  while (tree.Menus.size() < 2) tree = GenerateTree(++seed);
  std::vector<MenuTree> candidates = ShrinkCandidates(tree);
  ASSERT_FALSE(candidates.empty());
  EXPECT_EQ(candidates[0].Menus.size(), tree.Menus.size() - 1);
  for (const MenuTree& candidate : candidates) {
    ASSERT_FALSE(candidate.Menus.empty());
    EXPECT_EQ(candidate.Menus[0].Name, "TOP");
    EXPECT_NE(TreeAsCode(candidate), TreeAsCode(tree));
  }
}

// ---------------------------------------------------------------------------
// Decompile, then compile.

// The decompiled form of the smallest menu with one item, line for line, and
// the two records it compiles back to.
TEST(RoundTripTest, OneMenuGoesThroughTheDocumentedSource) {
  MenuTree tree;
  tree.Menus = {{"TOP", {Header("Main", 15, 1, 7, 0), Item(1, "Go", "SUB", 'G', 10)}}};
  ScratchDir compiled;
  Compile compile;
  ASSERT_EQ(RunRoundTrip(tree, compiled, &compile), "");
  EXPECT_EQ(compile.Source, DosLines({"MENU: TOP", "Text=Main",
                                      " HiF=15",   " HiB=1",
                                      "  Fg=7",    "  Bg=0",
                                      "",          "; *** START OF MENU TOP ***",
                                      "TYPE=1",    "Text=Go",
                                      "Data=SUB",  " Sec=10",
                                      " Key=G",    "  Fg=3",
                                      "  Bg=0",    "   A=-------- B=-------- C=-------- D=--------",
                                      "",          "; *** END OF MENU TOP ***",
                                      "ENDMENU",   ""}));
  EXPECT_EQ(compiled.List("MENUS"), std::vector<std::string>{"TOP.MNU"});
  EXPECT_EQ(compiled.Read("MENUS/TOP.MNU"), EncodeMenuFile(tree.Menus[0].Records));
}

// The fields that MENUS.ZNT does not carry come back as DEFAULTS.ZNT gives
// them, and only those: the expected records are written out here by hand.
TEST(RoundTripTest, FieldsThatAreNotWrittenComeBackAsTheDefaults) {
  MenuTree tree;
  tree.Defaults = {-7, {1, 2, 4, 8}, "dflt", '%', "DD", 9, 4};
  tree.Menus = {{"TOP",
                 {
                     {15, 1, {255, 255, 255, 255}, "Main", 'H', "head\rdata", 7, 0},
                     {0, 33, {16, 0, 0, 1}, "sep", '\r', "x\x1Ay", 5, 6},
                     {0, 99, {3, 3, 3, 3}, "", 'z', "zz\r", 1, 2},
                     {3, 44, {0, 0, 32, 0}, "Chat", 'c', "*C", 11, 12},
                 }}};
  std::vector<FileRecord> want = {
      {15, 1, {1, 2, 4, 8}, "Main", '%', "DD", 7, 0},
      {0, 33, {16, 0, 0, 1}, "sep", '%', "DD", 5, 6},
      {0, -7, {1, 2, 4, 8}, "dflt", '%', "DD", 9, 4},
      {3, 44, {0, 0, 32, 0}, "Chat", 'c', "*C", 11, 12},
  };
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(AfterRoundTrip(tree.Menus[0].Records[i], i == 0, tree.Defaults), want[i]) << i;
  }
  ScratchDir compiled;
  Compile compile;
  ASSERT_EQ(RunRoundTrip(tree, compiled, &compile), "");
  EXPECT_EQ(CompareMenuFiles(compiled, "MENUS/", {{"TOP", want}}), "");
}

// Every value of every byte field, every flag byte in every set, every Sec
// from -32768 to 32767 in steps of 257, and every Key byte that a line can
// carry (all but CR and Ctrl-Z), spread over menus of at most 86 items.
TEST(RoundTripTest, EveryByteOfTheNumberFieldsAndKeysComesBack) {
  MenuTree tree;
  tree.Menus.push_back({"TOP", {Header("Bytes", 0, -32768, 255, 255)}});
  for (int part = 0; part < 3; ++part) {
    std::string name = "BYTES" + std::to_string(part);
    tree.Menus[0].Records.push_back(Item(static_cast<std::uint8_t>(1 + part % 2), "", name));
    TreeMenu menu{name,
                  {Header("Part " + std::to_string(part), static_cast<std::uint8_t>(part),
                          static_cast<std::int16_t>(32767 - part), 0, 0)}};
    for (int v = part * 86; v < std::min(256, part * 86 + 86); ++v) {
      auto byte = static_cast<std::uint8_t>(v);
      FileRecord item;
      item.Type = byte;
      item.Sec = static_cast<std::int16_t>(v * 257 - 32768);
      item.Flags = {byte, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v * 37),
                    static_cast<std::uint8_t>(v * 101 + 7)};
      item.Text = "v" + std::to_string(v);
      char key = static_cast<char>((v + 128) % 256);  // NUL on an item whose Key is written
      item.Key = key == '\r' || key == '\x1A' ? '@' : key;
      item.Data = v == 1 ? "TOP" : v == 2 ? "NOWHERE" : "d" + std::to_string(v);
      item.Fg = byte;
      item.Bg = static_cast<std::uint8_t>(255 - v);
      menu.Records.push_back(item);
    }
    tree.Menus.push_back(std::move(menu));
  }
  ExpectRoundTrip(tree);
}

// Texts and data with every kind of content that a line can carry, each as
// the Text of an item of Type 0 and of another Type, as the Data of that
// item, and as the Text of a header.
TEST(RoundTripTest, TextsThatALineCarriesComeBack) {
  std::vector<std::string> texts = {
      "",
      " ",
      "  leading blanks",
      "trailing blanks  ",
      "\t tabs and blanks at both ends \t",
      "in\tside",
      "\xC9\xCD\xCD\xCD\xBB \xBA Box \xBA \xC8\xCD\xCD\xCD\xBC",
      "\xB0\xB1\xB2\xDB\xDF\xFF\x80",
      "a\0b"s,
      "\0"s,
      "\0\0end"s,
      "\n",
      "line\nfeed\n",
      "\x01\x08\x0B\x0C\x1B\x7F",
      "@",
      "@start",
      "end@",
      "mid@dle",
      "a@b@c",
      "@@",
      "a@@b",
      "@@@",
      "@x@@y@",
      "mail me@home",
      "@ITEM:(1,Go on,NEXT)",
      "SEC=5",
      "A=X",
      "TYPE=1",
      "KEY=@",
      "HIF=3 HIB=4 FG=5 BG=6",
      "MENU:TOP",
      "ENDMENU",
      "END MENU",
      "; not a comment",
      "Text=",
      "=",
      "$0 $1 $9",
      "(a,b)",
      "A=XXXXXXXX B=-------- C=-------- D=--------",
      std::string(75, 'x'),
      std::string(74, 'y') + "@",
      "@" + std::string(73, 'z'),
  };
  // Every byte that a line carries, in runs short enough for a doubled "@".
  std::string all;
  for (int c = 0; c < 256; ++c) {
    if (c != '\r' && c != 0x1A) all += static_cast<char>(c);
  }
  for (std::size_t at = 0; at < all.size(); at += 70) texts.push_back(all.substr(at, 70));

  MenuTree tree;
  tree.Menus.push_back({"TOP", {Header("Texts")}});
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::string name = "T" + std::to_string(i);
    tree.Menus[0].Records.push_back(Item(1, "to " + name, name));
    tree.Menus.push_back({name,
                          {Header(texts[i]), Item(0, texts[i].empty() ? "-" : texts[i], "", 'k'),
                           Item(7, texts[i], texts[i], 'k')}});
  }
  // The longest Data, and the longest that holds "@".
  tree.Menus.back().Records.push_back(Item(8, "", std::string(80, 'D')));
  tree.Menus.back().Records.push_back(Item(8, "", "@" + std::string(77, 'E') + "@"));
  ExpectRoundTrip(tree);
}

// Cycles, shared submenus, links to missing menus and to the menu itself,
// links in lower case, a long chain, a menu that nothing reaches, a menu
// without items and one with the most items that the compiler holds.
TEST(RoundTripTest, TheShapesOfATreeComeBack) {
  MenuTree tree;
  tree.Menus = {
      {"TOP",
       {Header("Main"), Item(1, "Files", "files"), Item(2, "Mail", "MAIL"),
        Item(1, "Files again", "FILES"), Item(1, "Gone", "GONE"), Item(2, "Myself", "top"),
        Item(1, "Chain", "L1")}},
      {"FILES", {Header("Files"), Item(2, "Back", "TOP"), Item(1, "Shared", "SHARED")}},
      {"MAIL", {Header("Mail"), Item(1, "Shared", "Shared"), Item(1, "Gone", "gone")}},
      {"SHARED", {Header("Shared"), Item(1, "Up", "MAIL")}},
      {"ORPHAN", {Header("Nobody leads here"), Item(1, "Top", "TOP")}},
  };
  for (int level = 1; level <= 40; ++level) {
    std::string next = level < 40 ? "L" + std::to_string(level + 1) : "FILES";
    tree.Menus.push_back({"L" + std::to_string(level), {Header("Level"), Item(1, next, next)}});
  }
  TreeMenu full{"FULL", {Header("99 items")}};
  for (int i = 0; i < 99; ++i) full.Records.push_back(Item(9, "item " + std::to_string(i), "x"));
  tree.Menus.push_back(full);
  tree.Menus.push_back({"EMPTY", {Header("")}});
  tree.Menus[0].Records.push_back(Item(1, "Full", "FULL"));
  tree.Menus[0].Records.push_back(Item(2, "Empty", "EMPTY"));
  ASSERT_EQ(ReachableMenus(tree).size(), tree.Menus.size() - 1);  // all but ORPHAN
  ExpectRoundTrip(tree);
}

// The menu directory as CONFIG.BBS names it: with "/", with "\" (the DOS
// form), and empty (the board's own directory).
TEST(RoundTripTest, EveryFormOfMenuPath) {
  for (const char* path : {"MENUS/", "MENUS\\", "", "A/B/"}) {
    SCOPED_TRACE(path);
    MenuTree tree;
    tree.MenuPath = path;
    tree.Menus = {{"TOP", {Header("Main"), Item(1, "Sub", "SUB")}},
                  {"SUB", {Header("Sub"), Item(2, "Top", "TOP")}}};
    ExpectRoundTrip(tree);
  }
}

// Readers ignore what stands beyond the length of Text and Data; the
// compile writes zeros there.
TEST(RoundTripTest, BytesBeyondTheLengthsComeBackAsZeros) {
  MenuTree tree;
  tree.Menus = {{"TOP", {Header("Main"), Item(5, "Go", "CMD"), Item(0, "", "")}}};
  std::string bytes = EncodeMenuFile(tree.Menus[0].Records);
  for (std::size_t r = 0; r < 3; ++r) {
    std::size_t base = r * kRecordBytes;
    for (std::size_t i = 7 + 1 + tree.Menus[0].Records[r].Text.size(); i < 83; ++i) {
      bytes[base + i] = 'T';
    }
    for (std::size_t i = 84 + 1 + tree.Menus[0].Records[r].Data.size(); i < 165; ++i) {
      bytes[base + i] = '\xFF';
    }
  }
  ExpectRoundTrip(tree, {{"TOP", bytes}});
}

// Cases that once failed, kept as they were found (after shrinking).
std::vector<std::pair<const char*, MenuTree>> RegressionCases() {
  std::vector<std::pair<const char*, MenuTree>> cases;
  {
    // Menu names whose order differs from that of their file names:
    // I before I&0, but I&0.MNU before I.MNU.
    MenuTree tree;
    tree.MenuPath = "MENUS/";
    tree.Defaults = {10, {0, 0, 0, 0}, ""s, '?', ""s, 7, 0};
    tree.Menus = {
        {"TOP",
         {
             {0, 0, {0, 0, 0, 0}, ""s, 'K', ""s, 0, 0},
             {1, 0, {0, 0, 0, 0}, ""s, 'K', "I"s, 0, 0},
         }},
        {"I&0",
         {
             {0, 0, {0, 0, 0, 0}, ""s, 'K', ""s, 0, 0},
         }},
        {"I",
         {
             {0, 0, {0, 0, 0, 0}, ""s, 'K', ""s, 0, 0},
             {2, 0, {0, 0, 0, 0}, ""s, 'K', "I&0"s, 0, 0},
         }},
    };
    cases.emplace_back("names sorted unlike their files", tree);
  }
  return cases;
}

TEST(RoundTripTest, RegressionCases) {
  for (const auto& [what, tree] : RegressionCases()) {
    SCOPED_TRACE(what);
    ExpectRoundTrip(tree);
  }
}

// The property: for random trees (see GenerateTree), the round trip gives
// back every reachable menu. ZENT_ROUNDTRIP_SEED and ZENT_ROUNDTRIP_CASES
// run it with another seed or longer; case i uses the seed SEED + i, so a
// failing case runs alone with its own seed and ZENT_ROUNDTRIP_CASES=1.
TEST(RoundTripTest, RandomTreesComeBack) {
  const std::uint64_t seed = EnvNumber("ZENT_ROUNDTRIP_SEED", 0x5EED2024);
  const std::uint64_t cases = EnvNumber("ZENT_ROUNDTRIP_CASES", 200);
  std::size_t menus = 0, items = 0;
  for (std::uint64_t i = 0; i < cases; ++i) {
    MenuTree tree = GenerateTree(seed + i);
    for (SourceForm form : {SourceForm::kBytes, SourceForm::kUtf8}) {
      std::string faults = RoundTripFaults(tree, {}, form);
      if (!faults.empty()) {
        MenuTree small = Shrink(tree, 400, form);
        ADD_FAILURE() << "round trip" << (form == SourceForm::kUtf8 ? " through UTF-8" : "")
                      << " failed for the case of seed " << (seed + i)
                      << " (rerun: ZENT_ROUNDTRIP_SEED=" << (seed + i)
                      << " ZENT_ROUNDTRIP_CASES=1); shrunk to:\n"
                      << TreeAsCode(small) << RoundTripFaults(small, {}, form);
        return;
      }
    }
    for (const std::string& name : ReachableMenus(tree)) {
      ++menus;
      for (const TreeMenu& menu : tree.Menus) {
        if (menu.Name == name) items += menu.Records.size() - 1;
      }
    }
  }
  std::cout << "[ round trip ] " << cases << " cases from seed " << seed
            << ", as bytes and through UTF-8: " << menus << " menus with " << items
            << " items came back\n";
}

// ---------------------------------------------------------------------------
// Compile, then decompile, then compile.

// A source written by hand, with defaults, macros, a nested call, "@@",
// comments and keywords in any letter case. The chunks of ten lines that
// the compiler expands are laid out so that every "@@" stands in a chunk
// without a nested call, where it is turned into "@" exactly once.
const char* const kDefaults[] = {
    "; defaults of the board",
    "SEC=5",
    "  Fg=3",
    "BG=1",
    "TEXT=(no text)",
    "DATA=NONE",
    "A=X------- B=-------- C=-------- D=--------",
};
const char* const kMacros[] = {
    "; macros of the board",
    "MACRO:ITEM",
    "TYPE=$0",
    "Text=$1",
    "Data=$2",
    " Key=$3",
    "ENDMAC",
    "MACRO:GOTO",
    "@ITEM:(1,$0,$1,$2)",
    " Sec=20",
    "ENDMAC",
    "MACRO:HEAD",
    "Text=$0",
    " HiF=15",
    " HiB=1",
    "  Fg=14",
    "  Bg=1",
    "ENDMAC",
    "Macro:Rule",
    "TYPE=0",
    "Text=\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4",
    "Data=never written back",
    "ENDMAC",
};
const char* const kMenus[] = {
    // chunk 1: two passes (GOTO calls ITEM)
    "; The menus of the board",
    "MENU: TOP",
    "@HEAD:(Main menu)",
    " Key=T",
    "@GOTO:(Files,FILES,F)",
    "@GOTO:(Mail,mail,M)",
    "@RULE:",
    "TYPE=7",
    "Text=Log off",
    "Data=/G",
    // chunk 2: one pass
    " Sec=1",
    "   A=XX------ B=-------- C=-------- D=-------X",
    "TYPE=9",
    "Text=Mail me@@home",
    "Data=C:\\BBS\\@@USER.TXT",
    " Key=@@",
    "; a comment without the at sign",
    "TYPE=0",
    "Text=",
    " Sec=77",
    // chunk 3
    "ENDMENU",
    "",
    "menu: files",
    "Text=Files   area  ",
    " hif=12",
    "TYPE=2",
    "Text=Back to @@TOP",
    "Data=top",
    " key=b",
    "Type=1",
    // chunk 4
    "Text=Nowhere",
    "Data=GHOST",
    "endmenu",
    "MENU:MAIL",
    "@HEAD:(Mail)",
    "@ITEM:(5,Read,R,r)",
    "TYPE=3",
    "Text=Sysop chat",
    " Sec=-1",
    "  Fg=255",
    // chunk 5
    "  Bg=15",
    "ENDMENU",
};

std::vector<std::string> Lines(const auto& table) { return {std::begin(table), std::end(table)}; }

void WriteSourceBoard(const ScratchDir& dir, const std::string& menus) {
  dir.WriteConfig("MENUS/");
  dir.MakeDirectory("MENUS");
  dir.Write("DEFAULTS.ZNT", DosLines(Lines(kDefaults)));
  dir.Write("MACROS.ZNT", DosLines(Lines(kMacros)));
  dir.Write("MENUS.ZNT", menus);
}

std::map<std::string, std::vector<FileRecord>> ReadMenuDirectory(const ScratchDir& dir) {
  std::map<std::string, std::vector<FileRecord>> menus;
  for (const std::string& file : dir.List("MENUS")) {
    menus[file.substr(0, file.size() - 4)] = DecodeMenuFile(dir.Read("MENUS/" + file));
  }
  return menus;
}

// menucmp with `arguments`, its standard output and error into one pipe.
RunResult RunMenucmp(const std::vector<std::string>& arguments) {
  std::string program = ProgramPath("menucmp");
  if (::access(program.c_str(), X_OK) != 0) {
    throw std::runtime_error(program + " is not built (the target menucmp)");
  }
  return RunProcess(program, arguments, "");
}

TEST(RoundTripTest, CompileDecompileCompileGivesTheSameMenuFiles) {
  ScratchDir first;
  WriteSourceBoard(first, DosLines(Lines(kMenus)));
  RunResult compile = RunProgramIn("zent", first.path());
  ASSERT_EQ(compile.exit_code, 0) << compile.output;
  std::map<std::string, std::vector<FileRecord>> built = ReadMenuDirectory(first);

  // The first compile, as the source and the defaults say.
  const std::array<std::uint8_t, 4> kDefaultFlags = {1, 0, 0, 0};
  std::vector<FileRecord> top = {
      {15, 1, kDefaultFlags, "Main menu", 'T', "NONE", 14, 1},
      {1, 20, kDefaultFlags, "Files", 'F', "FILES", 3, 1},
      {1, 20, kDefaultFlags, "Mail", 'M', "mail", 3, 1},
      {0, 5, kDefaultFlags, "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4", '?', "never written back", 3, 1},
      {7, 1, {3, 0, 0, 128}, "Log off", '?', "/G", 3, 1},
      {9, 5, kDefaultFlags, "Mail me@home", '@', "C:\\BBS\\@USER.TXT", 3, 1},
      {0, 77, kDefaultFlags, "", '?', "NONE", 3, 1},
  };
  std::vector<FileRecord> files = {
      {12, 5, kDefaultFlags, "Files   area  ", '?', "NONE", 3, 1},
      {2, 5, kDefaultFlags, "Back to @TOP", 'b', "top", 3, 1},
      {1, 5, kDefaultFlags, "Nowhere", '?', "GHOST", 3, 1},
  };
  std::vector<FileRecord> mail = {
      {15, 1, kDefaultFlags, "Mail", '?', "NONE", 14, 1},
      {5, 5, kDefaultFlags, "Read", 'r', "R", 3, 1},
      {3, -1, kDefaultFlags, "Sysop chat", '?', "NONE", 255, 15},
  };
  ASSERT_EQ(built.size(), 3u);
  EXPECT_EQ(built["TOP"], top);
  EXPECT_EQ(built["FILES"], files);
  EXPECT_EQ(built["MAIL"], mail);

  // Decompile it, and compile that with an empty MACROS.ZNT.
  RunResult decompile = RunProgramIn("unzent", first.path());
  ASSERT_EQ(decompile.exit_code, 0) << decompile.output;
  ScratchDir second;
  WriteSourceBoard(second, first.Read("MENUS.ZNT"));
  second.Write("MACROS.ZNT", "");
  RunResult again = RunProgramIn("zent", second.path());
  ASSERT_EQ(again.exit_code, 0) << again.output;

  TreeDefaults defaults{5, kDefaultFlags, "(no text)", '?', "NONE", 3, 1};
  std::map<std::string, std::vector<FileRecord>> want;
  for (const auto& [name, records] : built) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      want[name].push_back(AfterRoundTrip(records[i], i == 0, defaults));
    }
  }
  EXPECT_EQ(CompareMenuFiles(second, "MENUS/", want), "") << "MENUS.ZNT:\n"
                                                          << ShownSource(first.Read("MENUS.ZNT"));

  // menucmp, as the demo runs it: the files differ in the fields that the
  // source does not carry, and only there.
  RunResult strict = RunMenucmp({first.PathOf("MENUS"), second.PathOf("MENUS")});
  EXPECT_EQ(strict.exit_code, 1) << strict.output;
  RunResult lenient =
      RunMenucmp({"--ignore-unwritten", first.PathOf("MENUS"), second.PathOf("MENUS")});
  EXPECT_EQ(lenient.exit_code, 0) << lenient.output;
  EXPECT_EQ(lenient.output, "FILES.MNU: identical\nMAIL.MNU: identical\nTOP.MNU: identical\n");
}

// ---------------------------------------------------------------------------
// The limits of the source form: each is a way in which a menu file does not
// come back, shown here so that the README can tell the operator about it.

// A CR ends the source line, so the rest of a Text, Data or Key stands on a
// line of its own: a line without a keyword stops the compile, and one that
// holds a keyword silently sets a field.
TEST(RoundTripLimitTest, CarriageReturnEndsTheLine) {
  struct Case {
    const char* what;
    FileRecord item;
  } const cases[] = {
      {"Text", Item(5, "first\rsecond", "x")},
      {"Data", Item(5, "x", "first\rsecond")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuTree tree;
    tree.Menus = {{"TOP", {Header("Main"), c.item}}};
    ScratchDir compiled;
    Compile compile;
    RunRoundTrip(tree, compiled, &compile);
    std::vector<std::string> lines = SourceLines(compile.Source);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "second"), lines.end());
    EXPECT_EQ(compile.Run.exit_code, 1) << compile.Run.output;
    EXPECT_NE(compile.Run.output.find("**The following line does not contain a Menu"),
              std::string::npos)
        << compile.Run.output;
    EXPECT_NE(compile.Run.output.find("second"), std::string::npos);
  }

  // The rest of the Text is a TYPE= line: the menu gains an item.
  MenuTree tree;
  tree.Menus = {{"TOP", {Header("Main"), Item(5, "first\rTYPE=7", "x")}}};
  ScratchDir compiled;
  Compile compile;
  ASSERT_EQ(RunRoundTrip(tree, compiled, &compile), "");
  std::vector<FileRecord> got = DecodeMenuFile(compiled.Read("MENUS/TOP.MNU"));
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].Text, "first");
  EXPECT_EQ(got[2].Type, 7);
  EXPECT_EQ(got[2].Data, "x");

  // A Key of CR: the Key line ends right after "=", carrying no key.
  MenuTree key_tree;
  key_tree.Menus = {{"TOP", {Header("Main"), Item(5, "x", "y", '\r')}}};
  ScratchDir key_compiled;
  Compile key_compile;
  RunRoundTrip(key_tree, key_compiled, &key_compile);
  std::vector<std::string> lines = SourceLines(key_compile.Source);
  EXPECT_NE(std::find(lines.begin(), lines.end(), " Key="), lines.end())
      << ShownSource(key_compile.Source);
}

// Ctrl-Z ends the text file: what follows it in MENUS.ZNT, the rest of the
// menu and every later menu, never reaches the compiler.
TEST(RoundTripLimitTest, CtrlZEndsTheSource) {
  struct Case {
    const char* what;
    FileRecord item;
  } const cases[] = {
      {"Text", Item(5, "first\x1Asecond", "x")},
      {"Data", Item(5, "x", "first\x1Asecond")},
      {"Key", Item(5, "x", "y", '\x1A')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuTree tree;
    tree.Menus = {{"TOP", {Header("Main"), c.item, Item(6, "after", "z"), Item(1, "Sub", "SUB")}},
                  {"SUB", {Header("Sub")}}};
    ScratchDir compiled;
    Compile compile;
    RunRoundTrip(tree, compiled, &compile);
    ASSERT_NE(compile.Source.find('\x1A'), std::string::npos) << "unzent wrote the byte";
    EXPECT_FALSE(compiled.Exists("MENUS/SUB.MNU"));
    if (compiled.Exists("MENUS/TOP.MNU")) {
      EXPECT_LT(DecodeMenuFile(compiled.Read("MENUS/TOP.MNU")).size(), 4u);
    }
  }
}

// The "@" escape doubles the first "@" of a Text or Data, and the field's
// room then cuts its last character off.
TEST(RoundTripLimitTest, LongestTextOrDataHoldingAtLosesItsLastCharacter) {
  std::string text = "mail@" + std::string(69, 't') + "!";  // 75
  std::string data = "@" + std::string(78, 'd') + "?";      // 80
  MenuTree tree;
  tree.Menus = {{"TOP", {Header(text), Item(5, text, data)}}};
  ScratchDir compiled;
  Compile compile;
  ASSERT_EQ(RunRoundTrip(tree, compiled, &compile), "");
  std::vector<FileRecord> got = DecodeMenuFile(compiled.Read("MENUS/TOP.MNU"));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].Text, text.substr(0, 74));
  EXPECT_EQ(got[1].Text, text.substr(0, 74));
  EXPECT_EQ(got[1].Data, data.substr(0, 79));
}

// The decompiler follows a link by its Data as escaped, first "@" doubled,
// so a menu whose name holds "@" is looked up under another name: a menu
// file named with the single "@" is skipped as missing (the link itself
// comes back), and a menu file named with the doubled "@" comes back under
// the single name, because the compiler undoubles its MENU: line too.
TEST(RoundTripLimitTest, MenuNameHoldingAt) {
  MenuTree tree;
  tree.Menus = {{"TOP", {Header("Main"), Item(1, "Mail", "A@B")}},
                {"A@B", {Header("The menu A@B")}}};
  ScratchDir compiled;
  Compile compile;
  ASSERT_EQ(RunRoundTrip(tree, compiled, &compile), "");
  EXPECT_EQ(compiled.List("MENUS"), std::vector<std::string>{"TOP.MNU"});
  EXPECT_EQ(DecodeMenuFile(compiled.Read("MENUS/TOP.MNU")),
            (std::vector<FileRecord>{AfterRoundTrip(tree.Menus[0].Records[0], true, {}),
                                     tree.Menus[0].Records[1]}));

  MenuTree doubled;
  doubled.Menus = {{"TOP", {Header("Main"), Item(1, "Mail", "A@B")}},
                   {"A@@B", {Header("The menu A@@B")}}};
  ScratchDir doubled_compiled;
  Compile doubled_compile;
  ASSERT_EQ(RunRoundTrip(doubled, doubled_compiled, &doubled_compile), "");
  EXPECT_EQ(doubled_compiled.List("MENUS"), (std::vector<std::string>{"A@B.MNU", "TOP.MNU"}));
  EXPECT_EQ(DecodeMenuFile(doubled_compiled.Read("MENUS/A@B.MNU")),
            std::vector<FileRecord>{AfterRoundTrip(doubled.Menus[1].Records[0], true, {})});
}

// The compiler cuts the file name NAME.MNU to 12 characters, so the menu of
// a name longer than 8 characters comes back in a file of another name.
TEST(RoundTripLimitTest, MenuNameLongerThanEightCharacters) {
  MenuTree tree;
  tree.Menus = {
      {"TOP", {Header("Main"), Item(1, "Nine", "NINECHARS"), Item(1, "Ten", "TENCHARS10")}},
      {"NINECHARS", {Header("nine")}},
      {"TENCHARS10", {Header("ten")}}};
  ScratchDir compiled;
  Compile compile;
  ASSERT_EQ(RunRoundTrip(tree, compiled, &compile), "");
  EXPECT_EQ(compiled.List("MENUS"),
            (std::vector<std::string>{"NINECHARS.MN", "TENCHARS10.M", "TOP.MNU"}));
}

// ---------------------------------------------------------------------------
// menucmp, the comparison of two menu directories.

class MenucmpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dirs_.MakeDirectory("one");
    dirs_.MakeDirectory("two");
  }
  void Write(const char* dir, const std::string& file, const std::vector<FileRecord>& records) {
    dirs_.Write(std::string(dir) + "/" + file, EncodeMenuFile(records));
  }
  RunResult Compare(bool ignore_unwritten = false) {
    std::vector<std::string> arguments;
    if (ignore_unwritten) arguments.push_back("--ignore-unwritten");
    arguments.push_back(dirs_.PathOf("one"));
    arguments.push_back(dirs_.PathOf("two"));
    return RunMenucmp(arguments);
  }
  ScratchDir dirs_;
};

TEST_F(MenucmpTest, IdenticalDirectories) {
  std::vector<FileRecord> top = {Header("Main"), Item(1, "Go", "SUB")};
  Write("one", "TOP.MNU", top);
  Write("two", "TOP.MNU", top);
  Write("one", "SUB.MNU", {Header("Sub")});
  Write("two", "sub.mnu", {Header("Sub")});  // paired whatever the letter case
  dirs_.Write("one/NOTES.TXT", "not a menu file");
  for (bool ignore : {false, true}) {
    RunResult run = Compare(ignore);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.output, "SUB.MNU: identical\nTOP.MNU: identical\n");
  }
}

// Each kind of difference is named by record and field with both values,
// whether or not the unwritten fields are left out.
TEST_F(MenucmpTest, NamesEachDifference) {
  struct Case {
    const char* what;
    FileRecord changed;
    const char* line;
  } const cases[] = {
      {"Type", Item(4, "Go", "SUB"), "record 2 (item 1) Type: 1 / 4"},
      {"Sec", Item(1, "Go", "SUB", 'K', -25536), "record 2 (item 1) Sec: 10 / -25536"},
      {"Text", Item(1, "G\x01o", "SUB"), "record 2 (item 1) Text: \"Go\" / \"G\\x01o\""},
      {"Key", Item(1, "Go", "SUB", '@'), "record 2 (item 1) Key: 'K' / '@'"},
      {"Data", Item(1, "Go", "SUX"), "record 2 (item 1) Data: \"SUB\" / \"SUX\""},
      {"Flags", FileRecord{1, 10, {1, 0, 0, 128}, "Go", 'K', "SUB", 3, 0},
       "record 2 (item 1) Flags: -------- -------- -------- -------- / X------- -------- "
       "-------- -------X"},
      {"Fg", FileRecord{1, 10, {}, "Go", 'K', "SUB", 4, 0}, "record 2 (item 1) Fg: 3 / 4"},
      {"Bg", FileRecord{1, 10, {}, "Go", 'K', "SUB", 3, 9}, "record 2 (item 1) Bg: 0 / 9"},
  };
  for (const Case& c : cases) {
    for (bool ignore : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (ignore ? " --ignore-unwritten" : ""));
      Write("one", "TOP.MNU", {Header("Main"), Item(1, "Go", "SUB")});
      Write("two", "TOP.MNU", {Header("Main"), c.changed});
      RunResult run = Compare(ignore);
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_EQ(run.output, "TOP.MNU: differs\n  " + std::string(c.line) + "\n");
    }
  }
}

TEST_F(MenucmpTest, BytesBeyondALengthCount) {
  Write("one", "TOP.MNU", {Header("Main"), Item(1, "Go", "SUB")});
  std::string bytes = EncodeMenuFile({Header("Main"), Item(1, "Go", "SUB")});
  bytes[7 + 1 + 4] = 'x';
  bytes[167 + 84 + 1 + 3 + 1] = '\x80';
  dirs_.Write("two/TOP.MNU", bytes);
  RunResult run = Compare(true);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(
      run.output,
      "TOP.MNU: differs\n"
      "  record 1 (header) Text: \"Main\" / \"Main\" (then \"x\" beyond its length)\n"
      "  record 2 (item 1) Data: \"SUB\" / \"SUB\" (then \"\\x00\\x80\" beyond its length)\n");
}

TEST_F(MenucmpTest, RecordCountsLengthsAndMissingFiles) {
  Write("one", "TOP.MNU", {Header("Main"), Item(1, "Go", "SUB")});
  Write("two", "TOP.MNU", {Header("Main"), Item(1, "Go", "SUB"), Item(5, "More", "")});
  Write("one", "GONE.MNU", {Header("Gone")});
  Write("two", "NEW.MNU", {Header("New")});
  dirs_.Write("one/ODD.MNU", EncodeMenuFile({Header("Odd")}) + "xyz");
  Write("two", "ODD.MNU", {Header("Odd")});
  RunResult run = Compare(true);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.output,
            "GONE.MNU: only in DIR1\n"
            "NEW.MNU: only in DIR2\n"
            "ODD.MNU: differs\n"
            "  DIR1 holds 170 bytes, not a whole number of 167-byte records\n"
            "TOP.MNU: differs\n"
            "  2 records / 3 records\n");
}

// --ignore-unwritten leaves out exactly the fields that the decompiler does
// not write, judged by the first directory's records.
TEST_F(MenucmpTest, IgnoreUnwrittenLeavesOutThoseFieldsOnly) {
  FileRecord header = Header("Main");
  FileRecord header_changed = header;
  header_changed.Data = "other";
  header_changed.Key = 'Z';
  header_changed.Flags = {1, 2, 3, 4};
  FileRecord typed0 = Item(0, "sep", "d", 'k');
  FileRecord typed0_changed = Item(0, "sep", "e", 'j');
  FileRecord bare = FileRecord{0, 4, {}, "", 'k', "d", 1, 2};
  FileRecord bare_changed = FileRecord{0, 9, {5, 5, 5, 5}, "dflt", 'j', "e", 3, 4};
  Write("one", "TOP.MNU", {header, typed0, bare});
  Write("two", "TOP.MNU", {header_changed, typed0_changed, bare_changed});
  RunResult lenient = Compare(true);
  EXPECT_EQ(lenient.exit_code, 0) << lenient.output;
  EXPECT_EQ(lenient.output, "TOP.MNU: identical\n");
  RunResult strict = Compare(false);
  EXPECT_EQ(strict.exit_code, 1);
  EXPECT_EQ(std::count(strict.output.begin(), strict.output.end(), '\n'), 1 + 3 + 2 + 7)
      << strict.output;

  // What is written is still compared: Type, and for an item of Type 0 with
  // a Text the Text, Sec, Flags and colours; a header's Text and colours.
  Write("two", "TOP.MNU",
        {Header("Main", 14), FileRecord{0, 10, {0, 0, 0, 1}, "sep", 'k', "d", 3, 0},
         FileRecord{3, 4, {}, "", 'k', "d", 1, 2}});
  RunResult run = Compare(true);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.output,
            "TOP.MNU: differs\n"
            "  record 1 (header) Type: 15 / 14\n"
            "  record 2 (item 1) Flags: -------- -------- -------- -------- / -------- -------- "
            "-------- X-------\n"
            "  record 3 (item 2) Type: 0 / 3\n");
}

TEST_F(MenucmpTest, UsageAndUnreadableDirectory) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{},
        {dirs_.PathOf("one")},
        {dirs_.PathOf("one"), dirs_.PathOf("two"), dirs_.PathOf("one")}}) {
    RunResult run = RunMenucmp(arguments);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.errors.find("usage: menucmp [--ignore-unwritten] DIR1 DIR2"), std::string::npos);
  }
  RunResult run = RunMenucmp({dirs_.PathOf("one"), dirs_.PathOf("absent")});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.errors.find("cannot read the directory"), std::string::npos) << run.errors;
}

}  // namespace
}  // namespace zent::testing
