// Every file operation of a whole compile and a whole decompile made to fail
// in turn. A small board is compiled (and decompiled) again and again, the
// N-th operation failing with one class of error, for every N until a run
// passes without meeting the fault. After each run: the exit code is the DOS
// number of the error (or 0 where the programs get past the error by design,
// with files as an untouched run leaves them), every earlier menu file and
// MENUS.ZNT is exactly as before or complete and new, and no temporary file
// is left.
//
// Lookups (Stat, List) are not failed: for the programs their failure means
// "no such entry", which is a different board rather than a fault.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/program.h"
#include "compiler/driver.h"
#include "decompiler/driver.h"
#include "tests/support/in_process.h"
#include "tests/support/memory_disk.h"

namespace zent::testing {
namespace {

using Files = std::map<std::string, std::string>;

constexpr int kShortRead = -1;  // not an errno: the read returns one byte only

// A MemoryDisk whose N-th operation fails (counting from 1): every open,
// create, remove, rename and directory sync, and every operation on a handle.
class FailingDisk : public MemoryDisk {
 public:
  FailingDisk(long fail_at, int error) : fail_at_(fail_at), error_(error) {}

  bool hit() const { return hit_; }
  long operations() const { return count_; }

  // The fault for the next operation: 0 (none), an errno, or kShortRead.
  int Next(bool is_read) {
    if (++count_ != fail_at_) return 0;
    if (error_ == kShortRead && !is_read) return 0;
    hit_ = true;
    return error_;
  }

  int OpenRead(const std::string& path, std::unique_ptr<ReadHandle>* out) override {
    if (int fault = Next(false)) return fault;
    std::unique_ptr<ReadHandle> inner;
    int error = MemoryDisk::OpenRead(path, &inner);
    if (error == 0) *out = std::make_unique<Reader>(this, std::move(inner));
    return error;
  }
  int Create(const std::string& path, bool exclusive, std::unique_ptr<WriteHandle>* out) override {
    if (int fault = Next(false)) return fault;
    std::unique_ptr<WriteHandle> inner;
    int error = MemoryDisk::Create(path, exclusive, &inner);
    if (error == 0) *out = std::make_unique<Writer>(this, std::move(inner));
    return error;
  }
  int OpenInPlace(const std::string& path, std::unique_ptr<WriteHandle>* out) override {
    if (int fault = Next(false)) return fault;
    std::unique_ptr<WriteHandle> inner;
    int error = MemoryDisk::OpenInPlace(path, &inner);
    if (error == 0) *out = std::make_unique<Writer>(this, std::move(inner));
    return error;
  }
  int Remove(const std::string& path) override {
    if (int fault = Next(false)) return fault;
    return MemoryDisk::Remove(path);
  }
  int Rename(const std::string& from, const std::string& to) override {
    if (int fault = Next(false)) return fault;
    return MemoryDisk::Rename(from, to);
  }
  int SyncDirectory(const std::string& directory) override {
    if (int fault = Next(false)) return fault;
    return MemoryDisk::SyncDirectory(directory);
  }

 private:
  class Reader : public ReadHandle {
   public:
    Reader(FailingDisk* disk, std::unique_ptr<ReadHandle> inner)
        : disk_(disk), inner_(std::move(inner)) {}
    int Read(char* buffer, std::size_t size, std::size_t* got) override {
      int fault = disk_->Next(true);
      if (fault == kShortRead) return inner_->Read(buffer, size > 0 ? 1 : 0, got);
      if (fault != 0) return fault;
      return inner_->Read(buffer, size, got);
    }
    int Close() override {
      if (int fault = disk_->Next(false)) return fault;
      return inner_->Close();
    }

   private:
    FailingDisk* disk_;
    std::unique_ptr<ReadHandle> inner_;
  };

  class Writer : public WriteHandle {
   public:
    Writer(FailingDisk* disk, std::unique_ptr<WriteHandle> inner)
        : disk_(disk), inner_(std::move(inner)) {}
    int Write(const char* data, std::size_t size) override {
      if (int fault = disk_->Next(false)) return fault;
      return inner_->Write(data, size);
    }
    int Sync() override {
      if (int fault = disk_->Next(false)) return fault;
      return inner_->Sync();
    }
    int SetMode(unsigned mode) override {
      if (int fault = disk_->Next(false)) return fault;
      return inner_->SetMode(mode);
    }
    int SetOwner(std::uint32_t owner, std::uint32_t group) override {
      if (int fault = disk_->Next(false)) return fault;
      return inner_->SetOwner(owner, group);
    }
    int Truncate() override {
      if (int fault = disk_->Next(false)) return fault;
      return inner_->Truncate();
    }
    int Close() override {
      if (int fault = disk_->Next(false)) return fault;
      return inner_->Close();
    }

   private:
    FailingDisk* disk_;
    std::unique_ptr<WriteHandle> inner_;
  };

  long count_ = 0;
  long fail_at_;
  int error_;
  bool hit_ = false;
};

// The paths whose bytes differ between two sets of files ("" when none do).
std::string Differences(const Files& got, const Files& want) {
  std::string paths;
  for (const auto& [path, bytes] : got) {
    if (want.count(path) == 0 || want.at(path) != bytes) paths += path + " ";
  }
  for (const auto& [path, bytes] : want) {
    if (got.count(path) == 0) paths += path + " (missing) ";
  }
  return paths;
}

Files FilesOf(const MemoryDisk& disk) {
  Files files;
  for (const std::string& path : disk.FilePaths()) files[path] = disk.Bytes(path);
  return files;
}

struct Outcome {
  int exit_code;
  Files files;
  bool hit;
  long operations;
  std::string place;  // SSSS:OOOO of the Runtime error line, if there is one
  std::vector<std::string> error_lines;
};

std::string PlaceShown(const Console& console) {
  static const std::regex kRuntimeError("Runtime error [0-9]{3} at ([0-9A-F]{4}:[0-9A-F]{4})\\.");
  std::smatch match;
  for (const std::string& row : RowTexts(console)) {
    if (std::regex_search(row, match, kRuntimeError)) return match[1];
  }
  return "";
}

// The place that a failure's line on standard error tells, by the table of
// the manual pages: the code of the kind of file it names, then that of what
// could not be done. Empty for a line of no failure.
std::string PlaceTold(const std::string& line) {
  static const std::regex kFailure(
      "^u?n?zent: (?:.*/)?([^/]*): (cannot [a-z ]+?)( a record .*)?: .*");
  static const std::regex kNoMenuDirectory(
      "^zent: menu directory .* \\(MenuPath of CONFIG\\.BBS\\) does not exist$");
  if (std::regex_match(line, kNoMenuDirectory)) return "0009:0009";
  std::smatch match;
  if (!std::regex_match(line, match, kFailure)) return "";
  const std::map<std::string, std::string> files = {
      {"CONFIG.BBS", "0001"}, {"DEFAULTS.ZNT", "0002"}, {"MACROS.ZNT", "0003"},
      {"MENUS.ZNT", "0004"},  {"MENUS.DAT", "0005"},    {"MENUS.BAK", "0007"},
  };
  const std::map<std::string, std::string> operations = {
      {"cannot open for reading", "0001"},
      {"cannot create", "0002"},
      {"cannot read", "0003"},
      {"cannot write", "0004"},
      {"cannot close", "0005"},
      {"cannot delete", "0006"},
      {"cannot replace", "0007"},
      {"cannot sync the directory", "0008"},
  };
  const std::string file = match[1];
  const std::string operation = match[2];
  if (operations.count(operation) == 0) return "";
  std::string kind = "0000";
  if (operation == "cannot sync the directory") {
    kind = "0009";
  } else if (files.count(file) != 0) {
    kind = files.at(file);
  } else if (file.ends_with(".MNU")) {
    kind = "0006";
  } else if (file.starts_with(".") && file.ends_with(".tmp")) {
    kind = "0008";
  }
  return kind + ":" + operations.at(operation);
}

Outcome RunOn(const Files& board, const RunBody& program, long fail_at, int error) {
  Console console;
  FailingDisk disk(fail_at, error);
  disk.AddDirectory("MENUS");
  for (const auto& [path, bytes] : board) disk.AddFile(path, bytes);
  const int exit_code = RunInstalled(console, disk, program);
  return {exit_code,         FilesOf(disk),       disk.hit(),
          disk.operations(), PlaceShown(console), console.ErrorLines()};
}

// A board of three menus from macros and defaults; TOP.MNU and A.MNU have
// earlier versions, B.MNU is new.
Files SourceBoard() {
  return {
      {"CONFIG.BBS", ConfigRecord("MENUS\\")},
      {"DEFAULTS.ZNT", DosLines({"SEC=10", "A=-------- B=-------- C=-------- D=--------"})},
      {"MACROS.ZNT", DosLines({"MACRO:GOTO", "TYPE=1", "TEXT=$1", "DATA=$0", "ENDMAC"})},
      {"MENUS.ZNT",
       DosLines({"; hand-written", "MENU: TOP", "TEXT=Main", "@GOTO:(A,To A)", "@GOTO:(B,To B)",
                 "ENDMENU", "MENU: A", "TEXT=Menu A", "@GOTO:(TOP,Back)", "TYPE=7", "TEXT=Door",
                 "DATA=DOOR.BAT", "ENDMENU", "MENU: B", "TEXT=Menu B", "ENDMENU"})},
      {"MENUS/TOP.MNU", "earlier TOP"},
      {"MENUS/A.MNU", "earlier A"},
  };
}

TEST(FaultInjectionTest, EveryFailingOperationLeavesEachFileOldOrNewAndNoTemporaryFile) {
  const struct {
    const char* name;
    int error;
    int exit_code;
  } classes[] = {
      {"not found", ENOENT, 2},   {"access denied", EACCES, 5},  {"full disk", ENOSPC, 101},
      {"device error", EIO, 162}, {"short read", kShortRead, 0},
  };
  // The decompile works on the menu files of an untouched compile, with the
  // hand-written MENUS.ZNT as the earlier one.
  const RunBody compile = [](FileSession& files) { RunCompiler(files, false); };
  const Outcome compiled = RunOn(SourceBoard(), compile, 0, 0);
  ASSERT_EQ(compiled.exit_code, 0);
  const struct {
    const char* name;
    RunBody program;
    Files board;
  } programs[] = {
      {"zent", compile, SourceBoard()},
      {"unzent",
       [](FileSession& files) {
         DecompileRun run{files};
         RunDecompiler(run);
       },
       compiled.files},
  };
  std::set<std::string> places;
  for (const auto& p : programs) {
    const Outcome untouched = RunOn(p.board, p.program, 0, 0);
    ASSERT_EQ(untouched.exit_code, 0) << p.name;
    for (const auto& c : classes) {
      int failed_runs = 0;
      for (long n = 1;; ++n) {
        SCOPED_TRACE(std::string(p.name) + ", " + c.name + ", operation " + std::to_string(n));
        const Outcome run = RunOn(p.board, p.program, n, c.error);
        if (run.operations < n) {  // the run passed without meeting the fault
          EXPECT_EQ(run.exit_code, 0);
          EXPECT_EQ(Differences(run.files, untouched.files), "");
          break;
        }
        if (!run.hit) continue;  // a short read asked of an operation that is no read
        if (run.exit_code != 0) {
          ++failed_runs;
          EXPECT_NE(run.place, "");
          places.insert(run.place);
          // The line on standard error tells the same place.
          std::set<std::string> told;
          for (const std::string& line : run.error_lines) {
            if (const std::string place = PlaceTold(line); !place.empty()) told.insert(place);
          }
          EXPECT_EQ(told, std::set<std::string>{run.place});
          EXPECT_EQ(run.exit_code, c.exit_code);
        } else {
          EXPECT_EQ(Differences(run.files, untouched.files), "");  // the fault was got past
        }
        for (const auto& [path, bytes] : run.files) {
          const bool before = p.board.count(path) != 0 && p.board.at(path) == bytes;
          const bool after = untouched.files.count(path) != 0 && untouched.files.at(path) == bytes;
          EXPECT_TRUE(before || after || path == "MENUS.DAT") << path << " is neither old nor new";
        }
        for (const auto& [path, bytes] : p.board) {
          if (untouched.files.count(path) != 0) {
            EXPECT_EQ(run.files.count(path), 1u) << path << " is gone";
          }
        }
        if (run.files.count("MENUS.ZNT") != 0 &&
            run.files.at("MENUS.ZNT") == untouched.files.at("MENUS.ZNT") &&
            p.board.count("MENUS.ZNT") != 0 &&
            p.board.at("MENUS.ZNT") != untouched.files.at("MENUS.ZNT")) {
          // A replaced MENUS.ZNT has its earlier form kept.
          EXPECT_TRUE(run.files.count("MENUS.BAK") != 0 &&
                      run.files.at("MENUS.BAK") == p.board.at("MENUS.ZNT"));
        }
      }
      if (c.error == kShortRead) {
        EXPECT_EQ(failed_runs, 0) << p.name << ", " << c.name;
      } else {
        EXPECT_GT(failed_runs, 0) << p.name << ", " << c.name;
      }
    }
  }
  // The failures are of many files and operations, each with its own place.
  EXPECT_GT(places.size(), 5u);
}

}  // namespace
}  // namespace zent::testing
