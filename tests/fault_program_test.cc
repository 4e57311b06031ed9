// Whole runs of the built programs under what an in-memory disk cannot show:
// signals at points of a run, the host's resource limits, two runs on one
// board at once, symbolic links, FIFOs, long names and directories that
// refuse new entries. After each, every file is as it was or complete and
// new, and no temporary file is left.
#ifdef _WIN32
#include <gtest/gtest.h>

TEST(FaultProgramTest, PosixOnly) {
  GTEST_SKIP() << "signals sent to a run at chosen points, resource limits, flock, symbolic links "
                  "and FIFOs are POSIX facilities (the Windows behaviours have tests of their own)";
}
#else
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/in_process.h"
#include "tests/support/scratch.h"

namespace zent::testing {
namespace {

using Files = std::map<std::string, std::string>;

constexpr int kMenus = 300;

// The sanitizers' runtime needs descriptors of its own, so a build with them
// cannot run under the smallest limits on open files.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A board of kMenus menus of 50 macro-made items each, linked into one tree
// from TOP; `title` starts the text of every menu, so that two boards with
// different titles give menu files that differ.
void WriteGeneratedBoard(const ScratchDir& dir, const std::string& title) {
  dir.WriteConfig("MENUS\\");
  dir.MakeDirectory("MENUS");
  dir.Write("DEFAULTS.ZNT", DosLines({"Sec=10"}));
  dir.Write("MACROS.ZNT", DosLines({"MACRO:ITEM", "TYPE=$0", "Text=$1", "Data=$2", " Key=$3",
                                    "   A=-------- B=-------- C=-------- D=--------", "ENDMAC"}));
  std::vector<std::string> lines;
  for (int m = 0; m < kMenus; ++m) {
    lines.push_back("MENU: " + (m == 0 ? std::string("TOP") : "M" + std::to_string(m)));
    lines.push_back("Text=" + title + " " + std::to_string(m));
    for (int i = 0; i < 50; ++i) {
      const int child = m * 50 + i + 1;
      const std::string n = std::to_string(i);
      lines.push_back(child < kMenus
                          ? "@ITEM:(1,Item " + n + ",M" + std::to_string(child) + "," + n + ")"
                          : "@ITEM:(7,Door " + n + ",DOOR" + n + ".BAT," + n + ")");
    }
    lines.push_back("ENDMENU");
  }
  dir.Write("MENUS.ZNT", DosLines(lines));
}

Files ReadAll(const ScratchDir& dir, const std::string& sub) {
  Files files;
  for (const std::string& name : dir.List(sub)) {
    if (name != "MENUS") files[name] = dir.Read(sub.empty() ? name : sub + "/" + name);
  }
  return files;
}

// The temporary files in the board and menu directories ("MENUS/..." for
// the latter).
std::vector<std::string> TemporaryFiles(const ScratchDir& dir) {
  std::vector<std::string> left;
  for (const std::string& sub : {std::string(), std::string("MENUS")}) {
    for (const std::string& name : dir.List(sub)) {
      if (name.size() > 4 && name.substr(name.size() - 4) == ".tmp") {
        left.push_back(sub.empty() ? name : sub + "/" + name);
      }
    }
  }
  return left;
}

// Every file of `got` equals the one of `old` or of `fresh`; every file of
// `fresh` is there. Returns the names that break this.
std::string NeitherOldNorNew(const Files& got, const Files& old, const Files& fresh) {
  std::string names;
  for (const auto& [name, bytes] : got) {
    const bool is_old = old.count(name) != 0 && old.at(name) == bytes;
    const bool is_new = fresh.count(name) != 0 && fresh.at(name) == bytes;
    if (!is_old && !is_new) names += name + " ";
  }
  for (const auto& [name, bytes] : fresh) {
    if (got.count(name) == 0) names += name + "(missing) ";
  }
  return names;
}

// A board with earlier menu files (and an earlier MENUS.ZNT for unzent),
// and what an untouched run of each program leaves in it.
struct Boards {
  ScratchDir reference;    // compiled, then decompiled, untouched
  Files old_menus;         // the menu files before the runs under test
  Files new_menus;         // the menu files an untouched compile writes
  std::string old_source;  // MENUS.ZNT before the runs under test
  std::string decompiled;  // MENUS.ZNT an untouched decompile of new_menus writes

  Boards() {
    ScratchDir old_board;
    WriteGeneratedBoard(old_board, "Old");
    EXPECT_EQ(RunProgramIn("zent", old_board.path()).exit_code, 0);
    old_menus = ReadAll(old_board, "MENUS");
    WriteGeneratedBoard(reference, "Menu");
    old_source = reference.Read("MENUS.ZNT");
    EXPECT_EQ(RunProgramIn("zent", reference.path()).exit_code, 0);
    new_menus = ReadAll(reference, "MENUS");
    EXPECT_EQ(RunProgramIn("unzent", reference.path()).exit_code, 0);
    decompiled = reference.Read("MENUS.ZNT");
  }

  // A fresh board for a run: the new sources, the old menu files.
  void Prepare(const ScratchDir& dir) const {
    WriteGeneratedBoard(dir, "Menu");
    for (const auto& [name, bytes] : old_menus) dir.Write("MENUS/" + name, bytes);
  }
};

const Boards& TheBoards() {
  static const Boards* boards = new Boards();
  return *boards;
}

// Polls until `ready` holds (at most a minute).
bool WaitUntil(const std::function<bool()>& ready) {
  for (int polls = 0; polls < 600000; ++polls) {
    if (ready()) return true;
    ::usleep(100);
  }
  return false;
}

// Polls until `ready` holds while the run is frozen (SIGSTOP) and leaves it
// frozen there; false when the point never comes.
bool FreezeAt(const RunningProgram& run, const std::function<bool()>& ready) {
  bool ended = false;
  const bool frozen = WaitUntil([&] {
    if (!ready()) {
      // A run that ended before the point was seen never comes to it.
      std::ifstream in("/proc/" + std::to_string(run.pid()) + "/stat");
      std::string pid, name, state;
      in >> pid >> name >> state;
      ended = state.empty() || state == "Z";
      return ended;
    }
    run.Signal(SIGSTOP);
    // The stop is complete once the process is seen stopped; a run that
    // ended meanwhile (its point holding after its end) stops no more.
    const std::string stat_path = "/proc/" + std::to_string(run.pid()) + "/stat";
    for (int polls = 0; polls < 100000; ++polls) {
      std::ifstream in(stat_path);
      std::string pid, name, state;
      in >> pid >> name >> state;
      if (state == "Z" || state.empty()) {
        ended = true;
        return true;
      }
      if (state == "T") break;
      ::usleep(50);
    }
    if (ready()) return true;
    run.Signal(SIGCONT);
    return false;
  });
  return frozen && !ended;
}

bool MenuFileIsNew(const ScratchDir& dir, const std::string& name) {
  return dir.Read("MENUS/" + name) == TheBoards().new_menus.at(name);
}

bool TemporaryFileHolds(const ScratchDir& dir, std::size_t bytes) {
  for (const std::string& name : TemporaryFiles(dir)) {
    struct stat st;
    if (::stat(dir.PathOf(name).c_str(), &st) == 0 &&
        static_cast<std::size_t>(st.st_size) >= bytes) {
      return true;
    }
  }
  return false;
}

// A point of a run, seen from outside: the run is frozen there (SIGSTOP), the
// signal sent, and the run let go on to meet it.
struct Point {
  const char* name;
  std::function<bool(const ScratchDir&)> reached;
};

const Point kWritingMenusDat = {"writing MENUS.DAT", [](const ScratchDir& dir) {
                                  struct stat st;
                                  return ::stat(dir.PathOf("MENUS.DAT").c_str(), &st) == 0 &&
                                         st.st_size > 100000;
                                }};
const Point kFirstMenusReplaced = {"first menu files replaced", [](const ScratchDir& dir) {
                                     return MenuFileIsNew(dir, "M3.MNU");
                                   }};
const Point kHalfTheMenusReplaced = {"half the menu files replaced", [](const ScratchDir& dir) {
                                       return MenuFileIsNew(dir, "M150.MNU");
                                     }};
const Point kWritingMenusZnt = {"MENUS.ZNT half written", [](const ScratchDir& dir) {
                                  return TemporaryFileHolds(dir, 512 * 1024);
                                }};

TEST(FaultProgramTest, TerminationSignalsEndTheRunCleanlyAndByTheSignal) {
  const Boards& boards = TheBoards();
  const struct {
    const char* program;
    int signal_number;
    Point point;
  } cases[] = {
      {"zent", SIGTERM, kWritingMenusDat},      {"zent", SIGTERM, kFirstMenusReplaced},
      {"zent", SIGTERM, kHalfTheMenusReplaced}, {"zent", SIGHUP, kFirstMenusReplaced},
      {"unzent", SIGTERM, kWritingMenusZnt},    {"unzent", SIGHUP, kWritingMenusZnt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + ", signal " + std::to_string(c.signal_number) + ", " +
                 c.point.name);
    const bool decompile = std::string(c.program) == "unzent";
    // The point is a stretch of the run seen from outside, which a quick
    // run may pass before it is seen: such a run is started again on a
    // fresh board.
    std::optional<RunningProgram> run;
    std::optional<ScratchDir> dir;
    bool frozen = false;
    for (int attempt = 0; attempt < 5 && !frozen; ++attempt) {
      if (run) run->Wait();
      run.reset();
      dir.emplace();
      boards.Prepare(*dir);
      if (decompile) {
        for (const auto& [name, bytes] : boards.new_menus) dir->Write("MENUS/" + name, bytes);
      }
      run.emplace(c.program, dir->path());
      frozen = FreezeAt(*run, [&] { return c.point.reached(*dir); });
    }
    ASSERT_TRUE(frozen);
    run->Signal(c.signal_number);
    run->Signal(SIGCONT);
    RunResult result = run->Wait();
    EXPECT_EQ(run->end_signal(), c.signal_number) << result.output;
    // The screen is written, with no ^C: no key was pressed.
    EXPECT_EQ(result.output.find(decompile ? "UnZENT 1.01" : "ZENT 1.00"), decompile ? 1u : 0u)
        << result.output;
    EXPECT_EQ(result.output.find("^C"), std::string::npos);
    EXPECT_EQ(TemporaryFiles(*dir), std::vector<std::string>{});
    const Files menus = ReadAll(*dir, "MENUS");
    if (decompile) {
      EXPECT_EQ(menus, boards.new_menus);
      EXPECT_EQ(dir->Read("MENUS.ZNT"), boards.old_source);
    } else {
      EXPECT_EQ(NeitherOldNorNew(menus, boards.old_menus, boards.new_menus), "");
      EXPECT_NE(menus, boards.new_menus);  // the run did stop early
    }
  }
}

TEST(FaultProgramTest, AfterAKilledRunTheNextRunRemovesItsTemporaryFilesOnly) {
  const Boards& boards = TheBoards();
  for (const char* program : {"zent", "unzent"}) {
    SCOPED_TRACE(program);
    const bool decompile = std::string(program) == "unzent";
    ScratchDir dir;
    boards.Prepare(dir);
    if (decompile) {
      for (const auto& [name, bytes] : boards.new_menus) dir.Write("MENUS/" + name, bytes);
    }
    // Files of a process that runs (this test) and of another pattern stay.
    const std::string live = ".TOP.MNU." + std::to_string(::getpid()) + ".0.tmp";
    dir.Write("MENUS/" + live, "live");
    dir.Write("MENUS/.notours.tmp", "other");
    {
      RunningProgram run(program, dir.path());
      // Frozen while a temporary file of its own exists (a compile keeps a
      // few menu files in flight).
      ASSERT_TRUE(FreezeAt(run, [&] {
        return TemporaryFiles(dir).size() >= 3 &&
               (decompile ? kWritingMenusZnt.reached(dir) : kFirstMenusReplaced.reached(dir));
      }));
      run.Signal(SIGKILL);
      run.Wait();
      EXPECT_EQ(run.end_signal(), SIGKILL);
    }
    Files menus = ReadAll(dir, "MENUS");
    menus.erase(live);
    menus.erase(".notours.tmp");
    for (const std::string& name : TemporaryFiles(dir)) menus.erase(name.substr(6));
    EXPECT_EQ(
        NeitherOldNorNew(menus, decompile ? boards.new_menus : boards.old_menus, boards.new_menus),
        "");
    EXPECT_EQ(dir.Read("MENUS.ZNT"), boards.old_source);  // the source, or the earlier one
    ASSERT_GE(TemporaryFiles(dir).size(), 3u);            // the killed run's own, and the two above
    EXPECT_EQ(RunProgramIn(program, dir.path()).exit_code, 0);
    EXPECT_EQ(TemporaryFiles(dir),
              (std::vector<std::string>{"MENUS/" + live, "MENUS/.notours.tmp"}));
    EXPECT_EQ(dir.Read("MENUS/" + live), "live");
    for (const std::string& name : TemporaryFiles(dir)) ::unlink(dir.PathOf(name).c_str());
    EXPECT_EQ(ReadAll(dir, "MENUS"), boards.new_menus);
    EXPECT_EQ(dir.Read("MENUS.ZNT"), decompile ? boards.decompiled : boards.old_source);
  }
}

TEST(FaultProgramTest, TwoRunsOnOneBoardTakeTurns) {
  const Boards& boards = TheBoards();
  for (const char* second : {"zent", "unzent"}) {
    SCOPED_TRACE(std::string("zent, then ") + second);
    ScratchDir dir;
    boards.Prepare(dir);
    RunningProgram first("zent", dir.path());
    // Held where it is, the first run keeps the board while the second starts.
    ASSERT_TRUE(FreezeAt(first, [&] { return kWritingMenusDat.reached(dir); }));
    RunningProgram next(second, dir.path());
    const std::string waiting =
        std::string(second) + ": waiting for another run on this board to finish\n";
    EXPECT_TRUE(next.WaitForOutput(waiting));
    first.Signal(SIGCONT);
    EXPECT_EQ(first.Wait().exit_code, 0);
    RunResult result = next.Wait();
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(result.output.find(waiting), result.output.rfind(waiting));  // said once
    EXPECT_EQ(ReadAll(dir, "MENUS"), boards.new_menus);
    EXPECT_EQ(dir.Read("MENUS.ZNT"),
              std::string(second) == "unzent" ? boards.decompiled : boards.old_source);
    EXPECT_EQ(TemporaryFiles(dir), std::vector<std::string>{});
  }
}

// A small board whose one menu file is large (41 records, 6,847 bytes) while
// MENUS.DAT stays small: lines of "TYPE=1" only.
void WriteBoardWithLargeMenu(const ScratchDir& dir) {
  dir.WriteConfig("MENUS\\");
  dir.Write("DEFAULTS.ZNT", "");
  dir.Write("MACROS.ZNT", "");
  std::vector<std::string> lines = {"MENU: TOP"};
  for (int i = 0; i < 40; ++i) lines.push_back("TYPE=1");
  lines.push_back("ENDMENU");
  dir.Write("MENUS.ZNT", DosLines(lines));
  dir.Write("MENUS/TOP.MNU", "earlier");
}

TEST(FaultProgramTest, RunWaitingForTheBoardTouchesNothingBeforeItHasIt) {
  ScratchDir dir;
  WriteBoardWithLargeMenu(dir);
  const Files before = ReadAll(dir, "");
  // This test holds the board, as another run would.
  const int held = ::open(dir.PathOf("CONFIG.BBS").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  for (const char* program : {"zent", "unzent"}) {
    SCOPED_TRACE(program);
    RunningProgram run(program, dir.path());
    const std::string waiting =
        std::string(program) + ": waiting for another run on this board to finish\n";
    ASSERT_TRUE(run.WaitForOutput(waiting));
    run.Signal(SIGTERM);
    RunResult result = run.Wait();
    EXPECT_EQ(run.end_signal(), SIGTERM);
    EXPECT_EQ(result.output, waiting);  // not even the banner
    EXPECT_EQ(ReadAll(dir, ""), before);
    EXPECT_EQ(ReadAll(dir, "MENUS"), (Files{{"TOP.MNU", "earlier"}}));
  }
  ::close(held);
}

TEST(FaultProgramTest, ResourceLimitsAreRuntimeErrorsThatLeaveFilesAsTheyWere) {
  const struct {
    const char* name;
    const char* program;
    int resource;
    rlim_t limit;
    int exit_code;
  } cases[] = {
      // The menu file (zent) or MENUS.ZNT (unzent) would pass the file size.
      {"file size", "zent", RLIMIT_FSIZE, 4096, 101},
      {"file size", "unzent", RLIMIT_FSIZE, 2048, 101},
      // One descriptor beyond the standard three: the lock takes it, and
      // CONFIG.BBS (zent) or MENUS.ZNT (unzent) cannot be opened. With two,
      // zent fails where it writes MENUS.DAT while it reads MENUS.ZNT.
      {"4 open files", "zent", RLIMIT_NOFILE, 4, 4},
      {"5 open files", "zent", RLIMIT_NOFILE, 5, 4},
      {"4 open files", "unzent", RLIMIT_NOFILE, 4, 4},
  };
  for (const auto& c : cases) {
    if (kSanitized && c.resource == RLIMIT_NOFILE) continue;
    SCOPED_TRACE(std::string(c.program) + ", " + c.name);
    ScratchDir dir;
    WriteBoardWithLargeMenu(dir);
    if (std::string(c.program) == "unzent") {
      ASSERT_EQ(RunProgramIn("zent", dir.path()).exit_code, 0);
      dir.Write("MENUS.ZNT", "earlier");
    }
    const Files before = ReadAll(dir, "MENUS");
    const std::string source = dir.Read("MENUS.ZNT");
    RunningProgram run(c.program, dir.path(), [&] {
      struct rlimit limit = {c.limit, c.limit};
      ::setrlimit(c.resource, &limit);
    });
    RunResult result = run.Wait();
    EXPECT_EQ(result.exit_code, c.exit_code) << result.output;
    char line[32];
    std::snprintf(line, sizeof line, "Runtime error %03d at ", c.exit_code);
    EXPECT_NE(result.output.find(line), std::string::npos) << result.output;
    EXPECT_EQ(ReadAll(dir, "MENUS"), before);
    EXPECT_EQ(dir.Read("MENUS.ZNT"), source);
    EXPECT_EQ(TemporaryFiles(dir), std::vector<std::string>{});
  }
}

TEST(FaultProgramTest, FewOpenFilesAllowedStillCompileEveryMenu) {
  // Six descriptors are what a compile needs: the standard three, the board
  // lock, MENUS.DAT and the menu file being written. Menu files finished but
  // still waiting to be made durable must not need more.
  if (kSanitized) GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
  std::vector<std::string> lines;
  for (int m = 0; m < 12; ++m) {
    lines.insert(lines.end(), {"MENU: M" + std::to_string(m), "TYPE=1", "Text=go",
                               "Data=M" + std::to_string(m + 1), "ENDMENU"});
  }
  for (const rlim_t limit : {6, 9, 12}) {
    SCOPED_TRACE(limit);
    ScratchDir dir;
    dir.WriteConfig("MENUS\\");
    dir.MakeDirectory("MENUS");
    dir.Write("DEFAULTS.ZNT", "");
    dir.Write("MACROS.ZNT", "");
    dir.Write("MENUS.ZNT", DosLines(lines));
    RunningProgram run("zent", dir.path(), [&] {
      struct rlimit descriptors = {limit, limit};
      ::setrlimit(RLIMIT_NOFILE, &descriptors);
    });
    RunResult result = run.Wait();
    EXPECT_EQ(result.exit_code, 0) << result.output << result.errors;
    EXPECT_EQ(dir.List("MENUS").size(), 12u);
    EXPECT_EQ(TemporaryFiles(dir), std::vector<std::string>{});
  }
}

TEST(FaultProgramTest, FewOpenFilesAllowedStillDecompileEveryMenu) {
  // Six descriptors are what a decompile needs: the standard three, the
  // board lock, the new MENUS.ZNT and one file read (the earlier MENUS.ZNT,
  // then each menu file, the menu directory for a file under another letter
  // case, MENUS.ZNT again for MENUS.BAK). Menu files read and not closed yet
  // must not take the room of any of these.
  if (kSanitized) GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
  const Boards& boards = TheBoards();
  for (const rlim_t limit : {6, 7, 9, 12, 40, 56, 70}) {
    SCOPED_TRACE(limit);
    ScratchDir dir;
    boards.Prepare(dir);
    for (const auto& [name, bytes] : boards.new_menus) dir.Write("MENUS/" + name, bytes);
    ASSERT_EQ(::rename(dir.PathOf("MENUS/M7.MNU").c_str(), dir.PathOf("MENUS/m7.mnu").c_str()), 0);
    RunningProgram run("unzent", dir.path(), [&] {
      struct rlimit descriptors = {limit, limit};
      ::setrlimit(RLIMIT_NOFILE, &descriptors);
    });
    RunResult result = run.Wait();
    EXPECT_EQ(result.exit_code, 0) << result.output << result.errors;
    EXPECT_EQ(dir.Read("MENUS.ZNT"), boards.decompiled);
    EXPECT_EQ(dir.Read("MENUS.BAK"), boards.old_source);
    EXPECT_EQ(TemporaryFiles(dir), std::vector<std::string>{});
  }
}

TEST(FaultProgramTest, SymbolicLinksAreReplacedNeverWrittenThrough) {
  const struct {
    const char* program;
    const char* link;  // made to point at the victim file
  } cases[] = {
      {"zent", "MENUS.DAT"},
      {"zent", "MENUS/TOP.MNU"},
      {"unzent", "MENUS.ZNT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + ", " + c.link);
    ScratchDir dir;
    ScratchDir elsewhere;
    WriteBoardWithLargeMenu(dir);
    if (std::string(c.program) == "unzent") {
      ASSERT_EQ(RunProgramIn("zent", dir.path()).exit_code, 0);
    }
    elsewhere.Write("VICTIM", "victim");
    ::unlink(dir.PathOf(c.link).c_str());
    ASSERT_EQ(::symlink(elsewhere.PathOf("VICTIM").c_str(), dir.PathOf(c.link).c_str()), 0);
    RunResult result = RunProgramIn(c.program, dir.path());
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(elsewhere.Read("VICTIM"), "victim");
    struct stat st;
    const bool gone = ::lstat(dir.PathOf(c.link).c_str(), &st) != 0;
    // MENUS.DAT is deleted at the end; the others are regular files now.
    EXPECT_TRUE(std::string(c.link) == "MENUS.DAT" ? gone : !gone && S_ISREG(st.st_mode));
  }
}

TEST(FaultProgramTest, LinkedFilesAreReplacedByFilesOfTheirOwnWithNothingOfTheTarget) {
  // The file that replaces a link has the owner and mode of any new file
  // there, never those of the file the link pointed at (here one of
  // another user, executable).
  const mode_t umask_now = ::umask(0);
  ::umask(umask_now);
  const struct {
    const char* link;
    std::vector<std::string> arguments;
  } cases[] = {
      {"MENUS.ZNT", {}},
      {"MENUS.BAK", {}},
      {"OUT.ZNT", {"-o", "OUT.ZNT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    ScratchDir dir;
    ScratchDir elsewhere;
    WriteBoardWithLargeMenu(dir);
    ASSERT_EQ(RunProgramIn("zent", dir.path()).exit_code, 0);
    // A decompile's own text, so that a MENUS.BAK holding it is replaced.
    const RunResult decompiled = RunProcess(ProgramPath("unzent"), {"-o", "-"}, dir.path());
    ASSERT_EQ(decompiled.exit_code, 0) << decompiled.errors;
    elsewhere.Write("VICTIM", decompiled.output);
    const std::string victim = elsewhere.PathOf("VICTIM");
    ASSERT_EQ(::chmod(victim.c_str(), 0755), 0);
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(victim.c_str(), 65534, 65534), 0);
    }
    ::unlink(dir.PathOf(c.link).c_str());
    ASSERT_EQ(::symlink(victim.c_str(), dir.PathOf(c.link).c_str()), 0);
    const RunResult result = RunProcess(ProgramPath("unzent"), c.arguments, dir.path());
    EXPECT_EQ(result.exit_code, 0) << result.output << result.errors;
    EXPECT_EQ(result.errors.find("cannot keep"), std::string::npos) << result.errors;
    struct stat board;
    struct stat st;
    ASSERT_EQ(::stat(dir.path().c_str(), &board), 0);
    ASSERT_EQ(::lstat(dir.PathOf(c.link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~umask_now);
    EXPECT_EQ(st.st_uid, board.st_uid);
    ASSERT_EQ(::stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(elsewhere.Read("VICTIM"), decompiled.output);
  }
}

TEST(FaultProgramTest, EntriesThatAreNoRegularFileAreError5WithoutWaiting) {
  const struct {
    const char* program;
    const char* fifo;
  } cases[] = {
      {"zent", "MENUS.ZNT"},     {"zent", "DEFAULTS.ZNT"},    {"zent", "CONFIG.BBS"},
      {"zent", "MENUS/TOP.MNU"}, {"unzent", "MENUS/TOP.MNU"}, {"unzent", "MENUS.ZNT"},
      {"unzent", "CONFIG.BBS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + ", " + c.fifo);
    ScratchDir dir;
    WriteBoardWithLargeMenu(dir);
    ::unlink(dir.PathOf(c.fifo).c_str());
    ASSERT_EQ(::mkfifo(dir.PathOf(c.fifo).c_str(), 0600), 0);
    RunningProgram run(c.program, dir.path());
    RunResult result = run.Wait();
    EXPECT_EQ(result.exit_code, 5) << result.output;
    EXPECT_NE(result.output.find("Runtime error 005 at "), std::string::npos) << result.output;
    EXPECT_EQ(TemporaryFiles(dir), std::vector<std::string>{});
  }
}

TEST(FaultProgramTest, MenuFileNameNearTheHostLimitGetsAShortTemporaryName) {
  // MenuPath without a separator is a prefix of the file name: 243 + 7
  // characters, within the usual limit of 255, the temporary name not.
  const long limit = ::pathconf(".", _PC_NAME_MAX);
  if (limit != 255) GTEST_SKIP() << "names here are limited to " << limit;
  ScratchDir dir;
  const std::string prefix(243, 'P');
  dir.WriteConfig(prefix);
  dir.Write("DEFAULTS.ZNT", "");
  dir.Write("MACROS.ZNT", "");
  dir.Write("MENUS.ZNT", DosLines({"MENU: TOP", "TEXT=Main", "ENDMENU"}));
  dir.Write(prefix + "TOP.MNU", "earlier");
  RunResult result = RunProgramIn("zent", dir.path());
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_EQ(dir.Read(prefix + "TOP.MNU").size(), 167u);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"CONFIG.BBS", "DEFAULTS.ZNT", "MACROS.ZNT",
                                                  "MENUS.ZNT", prefix + "TOP.MNU"}));
}

TEST(FaultProgramTest, MenuFileNameBeyondTheHostLimitIsToldAsATooLongName) {
  // MenuPath of 255 characters without a separator: the menu file's name
  // (262 characters) is too long, though its directory is there and no such
  // file can be there to replace.
  const long limit = ::pathconf(".", _PC_NAME_MAX);
  if (limit != 255) GTEST_SKIP() << "names here are limited to " << limit;
  ScratchDir dir;
  const std::string prefix(255, 'P');
  dir.WriteConfig(prefix);
  dir.Write("DEFAULTS.ZNT", "");
  dir.Write("MACROS.ZNT", "");
  dir.Write("MENUS.ZNT", DosLines({"MENU: TOP", "TEXT=Main", "ENDMENU"}));
  const RunResult result = RunProgramIn("zent", dir.path());
  EXPECT_EQ(result.exit_code, 162) << result.output;
  EXPECT_NE(result.output.find("Creating MENU: TOP.MNU       Runtime error 162 at 0006:0007."),
            std::string::npos)
      << result.output;
  EXPECT_EQ(result.errors, "zent: " + prefix +
                               "TOP.MNU: cannot create: its name of 262 characters is longer "
                               "than the file system allows\n");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"CONFIG.BBS", "DEFAULTS.ZNT", "MACROS.ZNT",
                                                  "MENUS.DAT", "MENUS.ZNT"}));
}

TEST(FaultProgramTest, WritableFilesInADirectoryThatRefusesNewEntriesAreWrittenInPlace) {
  // Permissions do not bind the superuser: run as it, the programs run as
  // the unprivileged "nobody" on a board that user owns.
  constexpr uid_t kNobody = 65534;
  const bool superuser = ::geteuid() == 0;
  for (const char* program : {"zent", "unzent"}) {
    SCOPED_TRACE(program);
    ScratchDir dir;
    WriteBoardWithLargeMenu(dir);
    if (std::string(program) == "unzent") {
      ASSERT_EQ(RunProgramIn("zent", dir.path()).exit_code, 0);
    }
    const std::string earlier_menu = dir.Read("MENUS/TOP.MNU");
    if (superuser) {
      for (const std::string& path : {dir.path(), dir.PathOf("MENUS")}) {
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
        for (const std::string& name : dir.List(path == dir.path() ? "" : "MENUS")) {
          ASSERT_EQ(::chown((path + "/" + name).c_str(), kNobody, kNobody), 0);
        }
      }
    }
    // The menu directory (zent) or the board directory (unzent) is locked.
    const std::string locked = std::string(program) == "zent" ? dir.PathOf("MENUS") : dir.path();
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    RunningProgram run(program, dir.path(), [&] {
      if (superuser && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(125);
    });
    RunResult result = run.Wait();
    ::chmod(locked.c_str(), 0755);
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(TemporaryFiles(dir), std::vector<std::string>{});
    if (std::string(program) == "zent") {
      EXPECT_EQ(dir.Read("MENUS/TOP.MNU").size(), 41u * 167u);
      EXPECT_NE(dir.Read("MENUS/TOP.MNU"), earlier_menu);
      EXPECT_EQ(dir.List("MENUS"), std::vector<std::string>{"TOP.MNU"});
    } else {
      // Written in place; the backup could not be made in the locked directory.
      EXPECT_EQ(MenuBlocks(dir.Read("MENUS.ZNT")), std::vector<std::string>{"TOP"});
      EXPECT_FALSE(dir.Exists("MENUS.BAK"));
    }
  }
}

}  // namespace
}  // namespace zent::testing
#endif  // _WIN32
