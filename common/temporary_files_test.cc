/*
 * Checks temporary file names and the sweep through WriteFile on the in-memory disk of the
 * fixture, and the name parser directly. The file tests compare the complete set of paths left on
 * the disk, so a leftover temporary file fails them as surely as a wrongly removed one. The test's
 * own process id serves as the owner that still runs.
 */
#include "common/temporary_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/program.h"
#include "platform/keyboard_break.h"
#include "tests/support/file_layer.h"
#include "tests/support/memory_disk.h"

namespace zent {
namespace {

using Paths = std::set<std::string>;

// A pid above the host's largest: no process has it.
constexpr const char* kEndedPid = "999999999";

class TemporaryFilesTest : public testing::FileLayerTest {};

TEST_F(TemporaryFilesTest, TemporaryNameTooLongForTheDirectoryIsShortened) {
  const std::string pid = std::to_string(::getpid());
  // The long form has 20 characters besides the process id, so it exceeds this limit whatever the
  // id; the short form has only 7 besides it.
  disk_.SetNameLimit(20);
  disk_.AddDirectory("MENUS");
  // ".ABCDEFGH.MNU.<pid>.0.tmp" is longer than 20 characters.
  ASSERT_EQ(WriteFile("MENUS/ABCDEFGH.MNU", OutputFile::Mode::kReplaceWhole, "menu"), 0);
  EXPECT_EQ(disk_.Bytes("MENUS/ABCDEFGH.MNU"), "menu");
  EXPECT_EQ(disk_.FilePaths(), Paths{"MENUS/ABCDEFGH.MNU"});
  EXPECT_EQ(disk_.created.back(), "MENUS/." + pid + ".0.tmp");
  // A file name that is itself too long still fails, with no temporary file.
  EXPECT_EQ(WriteFile("MENUS/ABCDEFGHIJKLMNOPQRSTU", OutputFile::Mode::kReplaceWhole, "x"), 162);
  EXPECT_EQ(disk_.FilePaths(), Paths{"MENUS/ABCDEFGH.MNU"});
}

TEST_F(TemporaryFilesTest, TemporaryFilesOfEndedProcessesAreRemovedBeforeTheFirstTemporaryFile) {
  const std::string live = std::to_string(::getpid());
  const std::string ended = kEndedPid;
  const Paths kept = {
      "MENUS/.TOP.MNU." + live + ".5.tmp",  // a process that still runs
      "MENUS/.TOP.MNU.tmp",                 // not of the programs' pattern
      "MENUS/TOP.MNU." + ended + ".0.tmp",  // nor this (no leading dot)
      "MENUS/.TOP.MNU." + ended + ".x.tmp",
      "OTHER/.TOP.MNU." + ended + ".0.tmp",  // a directory not written to
  };
  for (const std::string& path : kept) disk_.AddFile(path, "k");
  disk_.AddFile("MENUS/.TOP.MNU." + ended + ".0.tmp", "stale");
  disk_.AddFile("MENUS/." + ended + ".3.tmp", "stale, short form");
  // This one write sets off the sweep, and of MENUS alone, which is why the stale name in OTHER
  // survives.
  ASSERT_EQ(WriteFile("MENUS/A.MNU", OutputFile::Mode::kReplaceWhole, "a"), 0);
  Paths expected = kept;
  expected.insert("MENUS/A.MNU");
  EXPECT_EQ(disk_.FilePaths(), expected);
}

// The fields are read from the right: ".TOP.MNU.1234.tmp" gives 0 because 1234 is taken as the
// attempt number and "MNU" is then no process id. The eleven-digit id is refused for its length.
TEST_F(TemporaryFilesTest, ProcessIdOfTheProgramsTemporaryNames) {
  const struct {
    const char* name;
    long pid;
  } cases[] = {
      {".TOP.MNU.1234.0.tmp", 1234},
      {".MENUS.ZNT.77.12.tmp", 77},
      {".1234.0.tmp", 1234},
      {".A.B.C.5.1.tmp", 5},
      {".TOP.MNU.1234.tmp", 0},
      {"TOP.MNU.1234.0.tmp", 0},
      {".TOP.MNU.12a4.0.tmp", 0},
      {".TOP.MNU.1234.0.TMP", 0},
      {"..1234.0.tmp", 0},
      {".TOP.MNU..0.tmp", 0},
      {".tmp", 0},
      {".TOP.MNU.12345678901.0.tmp", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TemporaryFileOwner(c.name), c.pid) << c.name;
}

}  // namespace
}  // namespace zent
