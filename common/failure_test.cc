/*
 * Checks what a failed run leaves behind: its exit code, its Runtime error line on the screen and
 * its line on standard error. The first test drives real file operations through RunInstalled on
 * an in-memory disk, one table row per failure, and compares all three results. The second calls
 * PlaceOf and PlaceText directly, without a run. The last ends a run through EndProgram and
 * expects standard error to stay empty.
 */
#include "common/failure.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/dos_names.h"
#include "common/files.h"
#include "common/menu_record.h"
#include "common/program.h"
#include "platform/host_error.h"
#include "tests/support/in_process.h"

namespace zent {
namespace {

using testing::Sandbox;
using testing::ShownOnHost;

// Each failure shows its Runtime error line on the screen, unchanged and
// alone, and tells in one line for standard error what failed.
TEST(FailureTest, EveryFailureSaysWhatFailedInWords) {
  // A row sets up the disk with `prepare`, runs `body` as `program`, and lists the expected
  // results. The exit code doubles as the number in the Runtime error line, so it is given once.
  struct Case {
    const char* what;
    ProgramKind program;
    std::function<void(MemoryDisk&)> prepare;
    RunBody body;
    int exit_code;
    std::string line;
    std::string place;  // SSSS:OOOO by the table of failure_place.h
  } const cases[] = {
      {"missing source", ProgramKind::kCompiler, [](MemoryDisk&) {},
       [](FileSession& files) { TextReader reader(files, "DEFAULTS.ZNT"); }, 2,
       "zent: DEFAULTS.ZNT: cannot open for reading: No such file or directory", "0002:0001"},
      {"missing CONFIG.BBS", ProgramKind::kDecompiler, [](MemoryDisk&) {},
       [](FileSession& files) { ReadBbsConfig(files); }, 2,
       "unzent: CONFIG.BBS: cannot open for reading: No such file or directory", "0001:0001"},
      {"missing menu directory", ProgramKind::kCompiler, [](MemoryDisk&) {},
       [](FileSession& files) {
         // The DOS path is written with a backslash, while the expected line names the host path
         // with a slash. The MENUS directory was not added to the disk, hence error 3, not 2.
         OutputFile file(files, "MENUS\\TOP.MNU", OutputFile::Mode::kReplaceWhole);
       },
       3, "zent: " + ShownOnHost("MENUS/TOP.MNU") + ": cannot create: No such file or directory",
       "0006:0002"},
      {"read-only file", ProgramKind::kCompiler,
       [](MemoryDisk& disk) { disk.AddFile("MENUS/top.mnu", "kept", false); },
       [](FileSession& files) {
         // The path asks for TOP.MNU but the disk holds top.mnu; the expected line shows the
         // spelling found on the disk, so the lookup has to ignore letter case.
         OutputFile file(files, "MENUS\\TOP.MNU", OutputFile::Mode::kReplaceWhole);
       },
       5, "zent: " + ShownOnHost("MENUS/top.mnu") + ": cannot replace: the file is read-only",
       "0006:0007"},
      {"directory in the way", ProgramKind::kDecompiler,
       [](MemoryDisk& disk) { disk.AddDirectory("MENUS.ZNT"); },
       [](FileSession& files) {
         // A directory is refused with the host's own text for EISDIR, whereas the read-only case
         // above has a reason in fixed words.
         OutputFile file(files, "MENUS.ZNT", OutputFile::Mode::kReplaceWhole);
       },
       5, "unzent: MENUS.ZNT: cannot replace: Is a directory", "0004:0007"},
      {"full disk", ProgramKind::kDecompiler, [](MemoryDisk& disk) { disk.FailWritesAfter(10); },
       [](FileSession& files) {
         OutputFile file(files, "MENUS.ZNT", OutputFile::Mode::kReplaceWhole);
         // 100 bytes go beyond the 10 that the disk accepts. The row holds whether Write or Close
         // is the call that meets the error, since both belong to kWrite.
         file.Write(std::string(100, 'x'));
         file.Close();
       },
       101, "unzent: MENUS.ZNT: cannot write: No space left on device", "0004:0004"},
      {"short record", ProgramKind::kCompiler,
       [](MemoryDisk& disk) { disk.AddFile("CONFIG.BBS", std::string(100, '\0')); },
       [](FileSession& files) { ReadBbsConfig(files); }, 100,
       "zent: CONFIG.BBS: cannot read a record of 9711 bytes: the file ends after 100 of them",
       "0001:0003"},
      {"read-only file deleted", ProgramKind::kCompiler,
       [](MemoryDisk& disk) { disk.AddFile("MENUS.DAT", "", false); },
       [](FileSession& files) { DeleteFile(files, "MENUS.DAT"); }, 5,
       "zent: MENUS.DAT: cannot delete: the file is read-only", "0005:0006"},
      {"storage", ProgramKind::kCompiler, [](MemoryDisk&) {},
       [](FileSession&) { throw std::bad_alloc(); }, 203,
       "zent: storage: cannot allocate: Cannot allocate memory", "0000:000A"},
      {"control byte in a name", ProgramKind::kCompiler, [](MemoryDisk&) {},
       [](FileSession& files) { TextReader reader(files, "A\x1B\n.ZNT"); }, 2,
       "zent: A^[^J.ZNT: cannot open for reading: No such file or directory", "0000:0001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new sandbox for each row keeps files and screen rows of one case out of the next, which
    // the exact counts below depend on.
    Sandbox box;
    // The program name begins the line on standard error, so it must be set before the run: "zent"
    // or "unzent".
    box.console.set_program_name(ProgramName(c.program));
    c.prepare(box.disk);
    ASSERT_EQ(RunInstalled(box.console, box.disk, c.body), c.exit_code);
    // Comparing the whole vector also proves that there is exactly one line.
    EXPECT_EQ(box.console.ErrorLines(), std::vector<std::string>{c.line});
    // Room for three digits and the terminating null, enough for the exit codes in the table, the
    // largest of which is 203.
    char number[4];
    std::snprintf(number, sizeof number, "%03d", c.exit_code);
    // One row means that nothing else was written to the screen; rows count from 1.
    ASSERT_EQ(box.console.RowCount(), 1);
    EXPECT_EQ(box.console.RowText(1),
              std::string("Runtime error ") + number + " at " + c.place + ".");
  }
}

// The kind of file is told by the name alone, in any letter case and
// folder; the operations on a directory name none.
TEST(FailureTest, ThePlaceIsTheKindOfFileAndTheOperation) {
  // The rows cover both separators, mixed letter case and an empty path. MENUS.ZNT.BAK and
  // TOP.MNU.OLD expect kind 0000, because a known name must match whole and .MNU must come last.
  struct Case {
    FileOperation operation;
    const char* path;
    const char* place;
  } const cases[] = {
      {FileOperation::kOpen, "config.bbs", "0001:0001"},
      {FileOperation::kRead, "BOARD/Macros.Znt", "0003:0003"},
      {FileOperation::kClose, "C:\\BBS\\MENUS.ZNT", "0004:0005"},
      {FileOperation::kCreate, "MENUS.DAT", "0005:0002"},
      {FileOperation::kWrite, "menus/main.mnu", "0006:0004"},
      {FileOperation::kReplace, "MENUS.BAK", "0007:0007"},
      {FileOperation::kOpen, ".MENUS.ZNT.4242.1.tmp", "0008:0001"},
      {FileOperation::kDelete, ".4242.7.tmp", "0008:0006"},
      {FileOperation::kSyncDirectory, "MENUS", "0009:0008"},
      {FileOperation::kSyncDirectory, "", "0009:0008"},
      {FileOperation::kFindDirectory, "MENUS", "0009:0009"},
      {FileOperation::kOpen, "MENUS.ZNT.BAK", "0000:0001"},
      {FileOperation::kRead, "TOP.MNU.OLD", "0000:0003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // For example, kClose on C:\BBS\MENUS.ZNT is cut to MENUS.ZNT, kind 4, with operation 5, and
    // gives "0004:0005".
    EXPECT_EQ(PlaceText(PlaceOf(c.operation, c.path)), c.place);
  }
}

// An early end that is no failure says nothing on standard error.
TEST(FailureTest, SourceErrorsAndBreaksWriteNoErrorLine) {
  // EndProgram throws without writing, so the exit code is the one trace of this end that the test
  // can see.
  Sandbox box;
  EXPECT_EQ(RunInstalled(box.console, box.disk, [] { EndProgram(kExitSourceError); }),
            kExitSourceError);
  EXPECT_TRUE(box.console.ErrorLines().empty());
}

}  // namespace
}  // namespace zent
