/*
 * Exercises ordinary reading, writing, name lookup and failure reports by running small bodies as
 * whole runs against a MemoryDisk. A test puts files on the fixture's disk, hands a body to Run,
 * and then compares the exit code, the bytes and the names left on the disk. Failures end the run
 * from inside the body, so code after a failing call is not reached, and their report is read back
 * from the console's rows. The tests of text lines share ReadLines, which stores its input as
 * IN.TXT. The DosNamesTest cases call the name functions directly, without a run or a disk.
 */
#include "common/files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/dos_names.h"
#include "common/host.h"
#include "common/program.h"
#include "platform/keyboard_break.h"
#include "platform/memory_disk.h"

namespace zent {
namespace {

// GoogleTest builds a new fixture for each test, so nothing on the disk or the console carries
// over between tests. Within one test the runs share both, and some checks count on that.
class FilesTest : public ::testing::Test {
 protected:
  // Runs `body`, returning its exit code (0 when it returns).
  int Run(const RunBody& body) { return RunInstalled(body); }

  // Gives the lines as ReadLine returns them, each cut to `max` characters. A further call in the
  // same test puts new bytes in IN.TXT. The check is an EXPECT because an ASSERT cannot be used in
  // a function that returns a value; after a failed run the lines read so far are returned.
  std::vector<std::string> ReadLines(const std::string& bytes, std::size_t max = 90) {
    disk_.AddFile("IN.TXT", bytes);
    std::vector<std::string> lines;
    EXPECT_EQ(Run([&](FileSession& files) {
                TextReader reader(files, "IN.TXT");
                while (!reader.AtEnd()) lines.push_back(reader.ReadLine(max));
                reader.Close();
              }),
              0);
    return lines;
  }

  Console console_;
  MemoryDisk disk_;
  // Declared after the console and the disk, so that it is destroyed before them.
  HostScope host_{console_, disk_};
};

// LF ends a line only in a file without CR: "a\nb\r\nc\r\n" gives "a\nb" as one line, although its
// first LF comes before any CR. Ctrl-Z ends the text wherever it stands, and a CR behind it does
// not count in telling the two kinds of file apart.
TEST_F(FilesTest, TextLineRules) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  } const cases[] = {
      {"empty file", "", {}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"CR alone", "a\rb\r", {"a", "b"}},
      {"lone LF inside a DOS line", "a\nb\r\nc\r\n", {"a\nb", "c"}},
      {"Unix file", "a\nb\n\nc", {"a", "b", "", "c"}},
      {"last line without end", "a\r\nlast", {"a", "last"}},
      {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"Ctrl-Z ends the file", "a\r\nb\x1a\r\nc\r\n", {"a", "b"}},
      {"Ctrl-Z at a line start", "a\r\n\x1amore\r\n", {"a"}},
      {"CR after Ctrl-Z does not make it DOS", "a\nb\n\x1a\r", {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadLines(c.bytes), c.lines);
  }
}

TEST_F(FilesTest, LongLineIsCutAndItsRestSkipped) {
  EXPECT_EQ(ReadLines(std::string(100, 'x') + "\r\nnext\r\n", 90),
            (std::vector<std::string>{std::string(90, 'x'), "next"}));
}

// Lines are found a read buffer (64 KB) at a time: the line rules hold
// where a line, its CR LF or a Ctrl-Z meets the end of a buffer.
TEST_F(FilesTest, TextLineRulesAtTheEndOfAReadBuffer) {
  using Lines = std::vector<std::string>;
  constexpr std::size_t kBuffer = 65536;
  const std::string b(kBuffer - 1, 'b');  // the next byte is the last of the buffer
  const std::string cut(90, 'b');         // what is read of a line of b
  // The lengths place one byte exactly. 65,533 letters and CR LF make 65,535 bytes, so "x" of "xy"
  // is the last byte of the buffer and "y" the first of the next. With "a\r\n" in front, 65,533
  // letters fill the buffer, and Ctrl-Z comes first in the next.
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  } const cases[] = {
      {"CR last in the buffer, LF first in the next", b + "\r\nnext\r\n", {cut, "next"}},
      {"CR last in the buffer, no LF after it", b + "\rnext\r\n", {cut, "next"}},
      {"a line across the boundary",
       std::string(kBuffer - 3, 'b') + "\r\nxy\r\nz\r\n",
       {cut, "xy", "z"}},
      {"Ctrl-Z first in the next buffer",
       "a\r\n" + std::string(kBuffer - 3, 'b') + "\x1a\r\n",
       {"a", cut}},
      {"LF last in the buffer of a Unix file", b + "\nnext", {cut, "next"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadLines(c.bytes), c.lines);
  }
  // A line longer than the buffer is cut and the rest of it skipped.
  EXPECT_EQ(ReadLines(std::string(3 * kBuffer, 'x') + "\r\nnext\r\n", 255),
            (Lines{std::string(255, 'x'), "next"}));
}

// path() gives the name as the disk spells it, not as it was asked for, and with "/" for the
// backslash. That makes it possible to see which of two entries that differ only in case was
// chosen.
TEST_F(FilesTest, FileNamesIgnoreLetterCase) {
  disk_.AddFile("menus/top.mnu", "lower");
  disk_.AddFile("menus/Top.MNU", "mixed");
  disk_.AddFile("Config.bbs", "c");
  std::string found;
  EXPECT_EQ(Run([&](FileSession& files) {
              InputFile exact(files, "menus\\Top.MNU", Where::current());
              found = exact.path();
              InputFile folded(files, "menus\\TOP.MNU", Where::current());
              found += " " + folded.path();
              InputFile config(files, "CONFIG.BBS", Where::current());
              found += " " + config.path();
            }),
            0);
  // "Top.MNU" sorts before "top.mnu": the first match in sorted order wins.
  EXPECT_EQ(found, "menus/Top.MNU menus/Top.MNU Config.bbs");
}

TEST_F(FilesTest, DirectoriesAreFoundInAnyLetterCaseToo) {
  disk_.AddFile("bbs/menus/top.mnu", "t");
  disk_.AddDirectory("bbs/menus");
  std::string found;
  EXPECT_EQ(Run([&](FileSession& files) {
              InputFile menu(files, "BBS\\MENUS\\TOP.MNU", Where::current());
              found = menu.path();
              // The directories keep the spelling found on the disk, and only the new file's name
              // is put in upper case. Close is enough to make the file, though nothing is written.
              OutputFile created(files, "BBS\\MENUS\\new.mnu", OutputFile::Mode::kReplaceWhole);
              created.Close();
            }),
            0);
  EXPECT_EQ(found, "bbs/menus/top.mnu");
  EXPECT_TRUE(disk_.HasFile("bbs/menus/NEW.MNU"));
}

TEST_F(FilesTest, EntryRemovedDuringTheRunIsNoLongerFound) {
  // The directory is listed by the first lookup in another case; a file
  // removed after that must not be found through the listing.
  disk_.AddFile("menus/top.mnu", "t");
  disk_.AddFile("menus/sub.mnu", "s");
  // Both flags start with the value the test does not expect, so a body that ended too early would
  // fail the checks.
  bool before = false;
  bool after = true;
  int exit_code = Run([&](FileSession& files) {
    before = EntryExists(files, "MENUS\\TOP.MNU") && EntryExists(files, "MENUS\\SUB.MNU");
    // Removed on the disk itself, not through DeleteFile, so the session is not told and its
    // listing still has the name.
    disk_.Remove("menus/sub.mnu");
    after = EntryExists(files, "MENUS\\SUB.MNU");
    InputFile gone(files, "MENUS\\SUB.MNU", Where::current());
  });
  EXPECT_TRUE(before);
  EXPECT_FALSE(after);
  EXPECT_EQ(exit_code, 2);
}

TEST_F(FilesTest, CreatedFilesGetUpperCaseNamesOrKeepTheReplacedOne) {
  disk_.AddDirectory("m");
  disk_.AddFile("m/old.mnu", "old");
  EXPECT_EQ(Run([&](FileSession& files) {
              OutputFile fresh(files, "m/new.mnu", OutputFile::Mode::kReplaceWhole);
              fresh.Write("n");
              fresh.Close();
              // Replacing m/old.mnu under another case must not leave a second file m/OLD.MNU
              // beside it, which the set of paths below would show.
              OutputFile replacing(files, "m/OLD.MNU", OutputFile::Mode::kReplaceWhole);
              replacing.Write("o2");
              replacing.Close();
            }),
            0);
  EXPECT_EQ(disk_.FilePaths(), (std::set<std::string>{"m/NEW.MNU", "m/old.mnu"}));
  EXPECT_EQ(disk_.Bytes("m/old.mnu"), "o2");
}

// The bodies only open or delete, so each code comes from that very call. The cases share one
// disk, and the checks after the loop show that none of them changed it. Replacing a read-only
// file whole has to be refused although the new bytes would go to a temporary file first.
TEST_F(FilesTest, OpenFailuresEndWithTheDosErrorNumber) {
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
  EXPECT_EQ(disk_.Bytes("ro.mnu"), "keep");
  EXPECT_EQ(disk_.FilePaths(), (std::set<std::string>{"ro.mnu"}));
}

TEST_F(FilesTest, RuntimeFailureLineFormat) {
  EXPECT_EQ(Run([](FileSession& files) { TextReader r(files, "NONE.ZNT"); }), 2);
  // The report takes row 1 and leaves the cursor on row 2. Its number is the exit code padded to
  // three digits.
  std::string line = console_.RowText(1);
  // An ASSERT, since the fixed positions below would lie outside a shorter line. The text up to
  // the address has 21 characters, so the colon is at 25, between two groups of four hex digits,
  // and the full stop at 30.
  ASSERT_EQ(line.size(), std::string("Runtime error 002 at SSSS:OOOO.").size()) << line;
  EXPECT_EQ(line.substr(0, 21), "Runtime error 002 at ");
  EXPECT_EQ(line[25], ':');
  EXPECT_EQ(line.back(), '.');
  for (int i : {21, 22, 23, 24, 26, 27, 28, 29}) {
    EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(line[i])) && !std::islower(line[i]))
        << line;
  }
  EXPECT_EQ(console_.row(), 2);
}

// 13 bytes in records of 5 make two whole records and a rest of 3. AtEnd is false while the rest
// remains, so Read is called a third time and ends the run before anything is added to `records`.
TEST_F(FilesTest, ShortLastRecordIsError100) {
  disk_.AddFile("R.DAT", std::string(10, 'a') + "bbb");
  std::vector<std::string> records;
  EXPECT_EQ(Run([&](FileSession& files) {
              RecordReader r(files, "R.DAT", 5);
              while (!r.AtEnd()) records.push_back(r.Read());
            }),
            100);
  EXPECT_EQ(records, (std::vector<std::string>{"aaaaa", "aaaaa"}));
}

TEST_F(FilesTest, ReplacedFileStaysIntactWhenTheRunEndsEarly) {
  disk_.AddFile("TOP.MNU", "old menu");
  struct Case {
    const char* name;
    std::function<void()> before;
    int exit_code;
  } const cases[] = {
      {"full disk", [this] { disk_.FailWritesAfter(3); }, 101},
      {"keyboard break", [] { SetBreakPending(true); }, 255},
      {"source error", [] { EndProgram(1); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // `before` runs between two writes, when the new file has been begun but not closed. Whichever
    // way the run then ends, the old bytes have to stay under the name and the temporary file has
    // to go.
    EXPECT_EQ(Run([&](FileSession& files) {
                OutputFile f(files, "TOP.MNU", OutputFile::Mode::kReplaceWhole);
                f.Write("new");
                c.before();
                f.Write(std::string(1 << 17, 'x'));
                f.Close();
              }),
              c.exit_code);
    // Takes back the write limit of the first case, which would otherwise hold for the cases after
    // it.
    disk_.FailWritesAfter(-1);
    EXPECT_EQ(disk_.Bytes("TOP.MNU"), "old menu");
    EXPECT_EQ(disk_.FilePaths(), (std::set<std::string>{"TOP.MNU"}));
  }
  // The cases share the console: the full disk's report is on row 1, so the break's "^C" comes on
  // row 2. A case put in before them would move it.
  EXPECT_EQ(console_.RowText(2), "^C");
}

TEST_F(FilesTest, TruncatedFileIsEmptiedAtOnceAndWritesDosLines) {
  disk_.AddFile("MENUS.DAT", "old");
  EXPECT_EQ(Run([&](FileSession& files) {
              OutputFile f(files, "MENUS.DAT", OutputFile::Mode::kTruncate);
              // Checked inside the run, before anything is written: the old bytes go when the file
              // is opened, not at Close.
              EXPECT_EQ(disk_.Bytes("MENUS.DAT"), "");
              f.WriteLine("one");
              f.WriteLine("");
              f.Close();
            }),
            0);
  EXPECT_EQ(disk_.Bytes("MENUS.DAT"), "one\r\n\r\n");
}

TEST(DosNamesTest, NamesThatCouldLeaveTheirDirectory) {
  struct Case {
    // A std::string, because one name holds a NUL: given its length of 6 it is kept whole, while a
    // plain C string would end after "A" and show nothing to refuse. Bytes from 0x80 up are
    // allowed; where char is signed they are negative, and a plain comparison with 0x20 would take
    // them for control characters.
    std::string name;
    bool leaves;
  } const cases[] = {
      {"TOP.MNU", false},
      {".MNU", false},
      {"...MNU", false},
      {"\x80\xFE.MNU", false},
      {"../X.MNU", true},
      {"A\\B.MNU", true},
      {"A/B.MNU", true},
      {"A\x01.MNU", true},
      {"A\x1F.MNU", true},
      {"A\x7F.MNU", true},
      {std::string("A\0.MNU", 6), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LeavesDirectory(c.name), c.leaves);
  }
}

// A relative path counts from the board directory, so ".\\MENUS.ZNT" is in it and
// "MENUS\\MENUS.ZNT" is in a directory below. A doubled slash counts as one. The whole name has to
// match: "MENUS.ZN" is too short and "CONFIG.BBS.M" too long.
TEST(DosNamesTest, BoardFilesAreKnownInAnyCaseInTheBoardDirectoryOnly) {
  struct Case {
    const char* path;
    bool board_file;
  } const cases[] = {
      {"DEFAULTS.ZNT", true},
      {"defaults.znt", true},
      {"MACROS.ZNT", true},
      {"Menus.Znt", true},
      {"MENUS.DAT", true},
      {"MENUS.BAK", true},
      {"config.bbs", true},
      {".\\MENUS.ZNT", true},
      {"/boards/qbbs/MENUS.DAT", true},
      {"/boards/qbbs//CONFIG.BBS", true},
      {"MENUS\\MENUS.ZNT", false},
      {"/boards/MENUS.ZNT", false},
      {"CONFIG.BBS.M", false},
      {"DEFAULTS.MNU", false},
      {"TOP.MNU", false},
      {"MENUS.ZN", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsBoardFile(c.path, "/boards/qbbs"), c.board_file);
  }
}

}  // namespace
}  // namespace zent
