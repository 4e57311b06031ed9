/*
 * Checks how file operations fail on an in-memory disk: the exit code, the wording of the two
 * failure lines, and that refused entries stay as they were. Each test hands the fixture's Run a
 * body that opens, replaces or deletes something, and Run returns the exit code with which the
 * body ended. The first two tests use the fixture's own disk; the others pass in a disk made for
 * the case.
 */
#include "common/file_checks.h"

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
using Lines = std::vector<std::string>;

class FileChecksTest : public testing::FileLayerTest {};

// Exit codes tell the causes apart: 2 for a missing file, 3 for a missing directory, 5 for an
// entry that may not be used that way. Most bodies only construct a reader or an OutputFile, so
// the failure has to come from the constructor.
TEST_F(FileChecksTest, OpenFailuresEndWithTheDosErrorNumber) {
  disk_.AddDirectory("dir");
  disk_.AddFile("ro.mnu", "keep", /*writable=*/false);
  struct Case {
    const char* name;
    RunBody body;
    int exit_code;
  } const cases[] = {
      {"missing file", [](FileSession& files) { TextReader r(files, "NONE.ZNT"); }, 2},
      {"missing directory", [](FileSession& files) { TextReader r(files, "nodir/NONE.ZNT"); }, 3},
      {"directory as file", [](FileSession& files) { TextReader r(files, "dir"); }, 5},
      {"create in missing directory",
       [](FileSession& files) {
         OutputFile f(files, "nodir/X.MNU", OutputFile::Mode::kReplaceWhole);
       },
       3},
      {"replace read-only",
       [](FileSession& files) { OutputFile f(files, "ro.mnu", OutputFile::Mode::kReplaceWhole); },
       5},
      {"truncate read-only",
       [](FileSession& files) { OutputFile f(files, "ro.mnu", OutputFile::Mode::kTruncate); }, 5},
      {"delete read-only", [](FileSession& files) { DeleteFile(files, "ro.mnu"); }, 5},
      {"delete missing", [](FileSession& files) { DeleteFile(files, "gone.dat"); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.body), c.exit_code);
  }
  // The cases share one disk, so these checks after the loop show that no refused operation
  // changed ro.mnu or left a temporary file.
  EXPECT_EQ(disk_.Bytes("ro.mnu"), "keep");
  EXPECT_EQ(disk_.FilePaths(), (std::set<std::string>{"ro.mnu"}));
}

TEST_F(FileChecksTest, RuntimeFailureLineFormat) {
  EXPECT_EQ(Run([](FileSession& files) { TextReader r(files, "NONE.ZNT"); }), 2);
  std::string line = console_.RowText(1);
  // Asserted, not expected, because the fixed indexes below would run past the end of a shorter
  // line.
  ASSERT_EQ(line.size(), std::string("Runtime error 002 at SSSS:OOOO.").size()) << line;
  EXPECT_EQ(line.substr(0, 21), "Runtime error 002 at ");
  EXPECT_EQ(line[25], ':');
  EXPECT_EQ(line.back(), '.');
  // "Runtime error 002 at " takes indexes 0 to 20, so the four digits of SSSS are at 21 to 24, the
  // colon at 25 and OOOO at 26 to 29.
  for (int i : {21, 22, 23, 24, 26, 27, 28, 29}) {
    EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(line[i])) && !std::islower(line[i]))
        << line;
  }
  // The cursor is on the row below, so the line was ended and not just written.
  EXPECT_EQ(console_.row(), 2);
}

TEST_F(FileChecksTest, EntryThatIsNoRegularFileIsError5) {
  const struct {
    const char* name;
    RunBody body;
  } cases[] = {
      {"read", [](FileSession& files) { InputFile in(files, "FIFO"); }},
      {"read as text", [](FileSession& files) { TextReader in(files, "FIFO"); }},
      {"written in place",
       [](FileSession& files) { OutputFile out(files, "FIFO", OutputFile::Mode::kTruncate); }},
      {"replaced whole",
       [](FileSession& files) { OutputFile out(files, "FIFO", OutputFile::Mode::kReplaceWhole); }},
      {"deleted", [](FileSession& files) { DeleteFile(files, "FIFO"); }},
      {"read through a link", [](FileSession& files) { InputFile in(files, "LINK"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own disk, so a FIFO deleted or replaced by mistake in one case could not
    // affect the next.
    MemoryDisk disk;
    disk.AddSpecial("FIFO");
    disk.AddLink("LINK", "FIFO");
    EXPECT_EQ(Run(console_, disk, c.body), 5);
    // One wording for the entry, whichever operation met it.
    ASSERT_FALSE(console_.ErrorLines().empty());
    // Only the ending is compared, since the operation's words before it differ from case to case.
    EXPECT_TRUE(console_.ErrorLines().back().ends_with(": not a regular file"))
        << console_.ErrorLines().back();
    EXPECT_EQ(disk.FilePaths(), Paths{});  // the entry kept, no temporary file
    std::vector<std::string> names;
    disk.List("", &names);
    // Sorted so that the comparison does not depend on the order in which List gives the names.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Lines{"FIFO", "LINK"}));
  }
}

// Every line on standard error names the path it is about; the current
// directory is ".".
TEST_F(FileChecksTest, DirectoryThatCannotBeSyncedIsNamed) {
  // Fails just the directory sync and leaves the rest to MemoryDisk, so the run gets as far as
  // syncing the directory after the new file is put in place.
  class UnsyncedDisk : public MemoryDisk {
   public:
    int SyncDirectory(const std::string&) override { return EIO; }
  } disk;
  disk.AddDirectory("MENUS");
  for (const char* path : {"MENUS.ZNT", "MENUS/TOP.MNU"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Run(console_, disk,
                  [&](FileSession& files) {
                    OutputFile out(files, path, OutputFile::Mode::kReplaceWhole);
                    out.Close();
                  }),
              162);
    // Index 5 tells the two paths apart: it is '/' in MENUS/TOP.MNU, whose directory is MENUS, and
    // '.' in MENUS.ZNT, which lies in the current directory.
    EXPECT_EQ(console_.ErrorLines().back(), std::string("zent: ") +
                                                (path[5] == '/' ? "MENUS" : ".") +
                                                ": cannot sync the directory: Input/output error");
  }
}

}  // namespace
}  // namespace zent
