// The file layer where the file system is hostile or restricted: links and
// entries that are no regular file, names at the host's limit, directories
// that refuse new entries, temporary files left by ended processes, the
// backup of a replaced file and the directory syncs after renames.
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
#include "common/host.h"
#include "common/program.h"
#include "platform/memory_disk.h"

namespace zent {
namespace {

using Paths = std::set<std::string>;
using Lines = std::vector<std::string>;

// A pid above the host's largest: no process has it.
constexpr const char* kEndedPid = "999999999";

// Counts the writes made through handles opened in place, and logs the
// paths of the files created.
class WatchedDisk : public MemoryDisk {
 public:
  // The path is logged before the disk is asked, so a creation that is refused is logged as well;
  // created.back() is the last name tried, whether or not the file was made.
  int Create(const std::string& path, bool exclusive, std::unique_ptr<WriteHandle>* out) override {
    created.push_back(path);
    return MemoryDisk::Create(path, exclusive, out);
  }
  // The real handle is opened into `inner` first and wrapped only on success. On an error `*out`
  // stays as the caller passed it and the error number goes back unchanged.
  int OpenInPlace(const std::string& path, std::unique_ptr<WriteHandle>* out) override {
    std::unique_ptr<WriteHandle> inner;
    int error = MemoryDisk::OpenInPlace(path, &inner);
    if (error == 0) *out = std::make_unique<Counting>(std::move(inner), &writes_in_place);
    return error;
  }
  Lines created;
  int writes_in_place = 0;

 private:
  // Hands each call on to the handle it owns and adds one for each Write, whatever its size and
  // even when it then fails. Truncate is not counted, which is how a file can be emptied in place
  // with a count of 0. The count belongs to the disk and is reached through a plain pointer, so
  // the WatchedDisk has to outlive the handle.
  class Counting : public WriteHandle {
   public:
    Counting(std::unique_ptr<WriteHandle> inner, int* writes)
        : inner_(std::move(inner)), writes_(writes) {}
    int Write(const char* data, std::size_t size) override {
      ++*writes_;
      return inner_->Write(data, size);
    }
    int Sync() override { return inner_->Sync(); }
    int SetMode(unsigned mode) override { return inner_->SetMode(mode); }
    int Truncate() override { return inner_->Truncate(); }
    int Close() override { return inner_->Close(); }

   private:
    std::unique_ptr<WriteHandle> inner_;
    int* writes_;
  };
};

// Tests with a table of cases build a disk and a HostScope of their own in each pass, over the
// same console_, so no case sees files or counts left by the one before it; disk_ then plays no
// part.
class FilesSafetyTest : public ::testing::Test {
 protected:
  int Run(const RunBody& body) { return RunInstalled(body); }

  // Writes `bytes` to `path` in pieces of at most 1,000 bytes.
  int WriteFile(const std::string& path, OutputFile::Mode mode, const std::string& bytes) {
    // A caller that writes bit by bit: 17,000 bytes arrive as 17 calls of Write, 300,000 as 300.
    // Empty `bytes` means no Write at all, only the opening and Close. A failure ends the run
    // inside the body, and its exit code is what comes back.
    return Run([&](FileSession& files) {
      OutputFile out(files, path, mode);
      for (std::size_t at = 0; at < bytes.size(); at += 1000) out.Write(bytes.substr(at, 1000));
      out.Close();
    });
  }

  Console console_;
  WatchedDisk disk_;
  // Members are destroyed in reverse order, so the scope goes first, while the console and the
  // disk it was given still exist. It has to stay below them.
  HostScope host_{console_, disk_};
};

// Each mode gets a fresh disk, since a pass turns the link into a file. The checks belong
// together: the link's target keeps its bytes, the link is gone, and the name now holds a file of
// its own.
TEST_F(FilesSafetyTest, NewFileTakesThePlaceOfALinkAndNothingIsWrittenThroughIt) {
  for (auto mode : {OutputFile::Mode::kTruncate, OutputFile::Mode::kReplaceWhole}) {
    SCOPED_TRACE(mode == OutputFile::Mode::kTruncate ? "in place" : "replaced whole");
    WatchedDisk disk;
    HostScope scope(console_, disk);
    disk.AddFile("ELSEWHERE/VICTIM", "victim");
    disk.AddLink("MENUS.DAT", "ELSEWHERE/VICTIM");
    ASSERT_EQ(Run([&](FileSession& files) {
                OutputFile out(files, "MENUS.DAT", mode);
                out.Write("new");
                out.Close();
              }),
              0);
    EXPECT_EQ(disk.Bytes("ELSEWHERE/VICTIM"), "victim");
    EXPECT_FALSE(disk.HasLink("MENUS.DAT"));
    EXPECT_EQ(disk.Bytes("MENUS.DAT"), "new");
  }
}

// Each way of opening or deleting has to end the run with 5 and leave the entry alone. This
// matters most for the writing modes, where renaming a temporary file over the name would destroy
// an entry that is no file.
TEST_F(FilesSafetyTest, EntryThatIsNoRegularFileIsError5) {
  const struct {
    const char* name;
    RunBody body;
  } cases[] = {
      {"read", [](FileSession& files) { InputFile in(files, "FIFO", Where::current()); }},
      {"read as text", [](FileSession& files) { TextReader in(files, "FIFO"); }},
      {"written in place",
       [](FileSession& files) { OutputFile out(files, "FIFO", OutputFile::Mode::kTruncate); }},
      {"replaced whole",
       [](FileSession& files) { OutputFile out(files, "FIFO", OutputFile::Mode::kReplaceWhole); }},
      {"deleted", [](FileSession& files) { DeleteFile(files, "FIFO"); }},
      {"read through a link",
       [](FileSession& files) { InputFile in(files, "LINK", Where::current()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDisk disk;
    HostScope scope(console_, disk);
    disk.AddSpecial("FIFO");
    disk.AddLink("LINK", "FIFO");
    EXPECT_EQ(Run(c.body), 5);
    EXPECT_EQ(disk.FilePaths(), Paths{});  // the entry kept, no temporary file
    std::vector<std::string> names;
    // FilePaths gives neither the special entry nor the link, so its empty result cannot show that
    // they remain; the listing does. It is sorted because the order List gives is not under test.
    disk.List("", &names);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Lines{"FIFO", "LINK"}));
  }
}

TEST_F(FilesSafetyTest, TemporaryNameTooLongForTheDirectoryIsShortened) {
  const std::string pid = std::to_string(::getpid());
  // With a limit of 20 the long form does not fit: ".ABCDEFGH.MNU." takes 14 characters, ".0.tmp"
  // 6 and the pid at least one, so 21 or more. The short form takes 7 and the pid's digits, which
  // leaves room for 13 digits.
  disk_.SetNameLimit(20);
  disk_.AddDirectory("MENUS");
  // ".ABCDEFGH.MNU.<pid>.0.tmp" is longer than 20 characters.
  ASSERT_EQ(WriteFile("MENUS/ABCDEFGH.MNU", OutputFile::Mode::kReplaceWhole, "menu"), 0);
  EXPECT_EQ(disk_.Bytes("MENUS/ABCDEFGH.MNU"), "menu");
  EXPECT_EQ(disk_.FilePaths(), Paths{"MENUS/ABCDEFGH.MNU"});
  // With the file's name left out, the pid and the number after it still tell such files apart,
  // and the pid still lets a later run see whether the owner has ended.
  EXPECT_EQ(disk_.created.back(), "MENUS/." + pid + ".0.tmp");
  // A file name that is itself too long still fails, with no temporary file.
  EXPECT_EQ(WriteFile("MENUS/ABCDEFGHIJKLMNOPQRSTU", OutputFile::Mode::kReplaceWhole, "x"), 162);
  EXPECT_EQ(disk_.FilePaths(), Paths{"MENUS/ABCDEFGH.MNU"});
}

// No temporary file can be made in such a directory, so replacing whole falls back to writing the
// file itself. That needs a file that exists and is writable; otherwise the run ends with 5 and
// the disk is as before. New content of no bytes still has to empty the file, though no Write is
// made for it.
TEST_F(FilesSafetyTest, DirectoryThatRefusesNewEntriesHasItsWritableFilesWrittenInPlace) {
  const std::string kSmall(17000, 's');  // the size of a large menu file
  const std::string kLarge(300000, 'L');
  const struct {
    const char* name;
    OutputFile::Mode mode;
    std::string bytes;
    bool writable;
    bool exists;
    int exit_code;
    std::string after;
    int writes;  // the writes made in place, -1 for any number above one
  } cases[] = {
      {"small file: one write", OutputFile::Mode::kReplaceWhole, kSmall, true, true, 0, kSmall, 1},
      {"large file: streamed", OutputFile::Mode::kReplaceWhole, kLarge, true, true, 0, kLarge, -1},
      {"empty new content", OutputFile::Mode::kReplaceWhole, "", true, true, 0, "", 0},
      {"file created in place", OutputFile::Mode::kTruncate, kSmall, true, true, 0, kSmall, 1},
      {"read-only file", OutputFile::Mode::kReplaceWhole, kSmall, false, true, 5, "old", 0},
      {"no such file", OutputFile::Mode::kReplaceWhole, kSmall, true, false, 5, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WatchedDisk disk;
    HostScope scope(console_, disk);
    disk.AddDirectory("MENUS");
    if (c.exists) disk.AddFile("MENUS/TOP.MNU", "old", c.writable);
    disk.SetDirectoryWritable("MENUS", false);
    // The small file comes in 17 pieces but may reach the disk as one write only, so the pieces
    // have to be collected first, in both modes.
    EXPECT_EQ(WriteFile("MENUS/TOP.MNU", c.mode, c.bytes), c.exit_code);
    // For a missing file Bytes gives "", the same as for an emptied one; the list of paths below
    // tells the two apart.
    EXPECT_EQ(disk.Bytes("MENUS/TOP.MNU"), c.after);
    EXPECT_EQ(disk.FilePaths(), c.exists ? Paths{"MENUS/TOP.MNU"} : Paths{});
    if (c.writes >= 0) {
      EXPECT_EQ(disk.writes_in_place, c.writes);
    } else {
      // How many writes the streamed file takes is left open; more than one shows that its 300,000
      // bytes are not held back for a single write.
      EXPECT_GT(disk.writes_in_place, 1);
    }
  }
}

TEST_F(FilesSafetyTest, RunThatEndsBeforeWritingInPlaceLeavesTheFileAsItWas) {
  disk_.AddFile("MENUS/TOP.MNU", "old");
  disk_.SetDirectoryWritable("MENUS", false);
  // The few bytes written are still held in memory when EndProgram ends the run. They have to be
  // dropped, not flushed: with no temporary file in between, flushing would put an incomplete menu
  // over the old one.
  EXPECT_EQ(Run([](FileSession& files) {
              OutputFile out(files, "MENUS/TOP.MNU", OutputFile::Mode::kReplaceWhole);
              out.Write("new, never complete");
              EndProgram(1);
            }),
            1);
  EXPECT_EQ(disk_.Bytes("MENUS/TOP.MNU"), "old");
}

TEST_F(FilesSafetyTest, TemporaryFilesOfEndedProcessesAreRemovedBeforeTheFirstTemporaryFile) {
  // The test's own pid belongs to a process that is certainly running, so the result does not
  // depend on what else runs on the machine.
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
  ASSERT_EQ(WriteFile("MENUS/A.MNU", OutputFile::Mode::kReplaceWhole, "a"), 0);
  // The sets are compared whole, so both stale names have to be gone, and so does the temporary
  // file that A.MNU itself was written through.
  Paths expected = kept;
  expected.insert("MENUS/A.MNU");
  EXPECT_EQ(disk_.FilePaths(), expected);
}

// The owner is the number before the last one, counted from the end, so dots in the file's own
// name do no harm: ".A.B.C.5.1.tmp" gives 5. A result of 0 means the name is not the programs': no
// leading dot, one number where two are needed, a letter or nothing in the pid's place, an empty
// file name, ".TMP" in capitals, or a pid of eleven digits. A wrong pid here could make the sweep
// delete a file it must keep.
TEST(TemporaryFileOwnerTest, ProcessIdOfTheProgramsTemporaryNames) {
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

TEST_F(FilesSafetyTest, DirectoriesWithRenamesAreSyncedOnceAsTheRunEnds) {
  // Each call ends in one rename, made by the time Close returns. The case bodies hold this lambda
  // by reference, so they may run only while it exists, as they do in the loop below.
  auto replace = [](FileSession& files, const char* path) {
    OutputFile out(files, path, OutputFile::Mode::kReplaceWhole);
    out.Write("x");
    out.Close();
  };
  // Two renames in MENUS give one sync, and the expected list does not follow the order of the
  // renames. A run cut short by EndProgram still has to sync what it renamed, since a rename is
  // sure to last only once its directory is synced. Where nothing was renamed, nothing is synced.
  const struct {
    const char* name;
    RunBody body;
    int exit_code;
    Lines synced;
  } cases[] = {
      {"complete run",
       [&](FileSession& files) {
         replace(files, "MENUS/A.MNU");
         replace(files, "MENUS/B.MNU");
         replace(files, "MENUS.ZNT");
       },
       0, Lines{"", "MENUS"}},
      {"run that ends after a rename",
       [&](FileSession& files) {
         replace(files, "MENUS/A.MNU");
         EndProgram(1);
       },
       1, Lines{"MENUS"}},
      {"run that ends before a rename",
       [&](FileSession& files) {
         OutputFile out(files, "MENUS/A.MNU", OutputFile::Mode::kReplaceWhole);
         EndProgram(1);
       },
       1, Lines{}},
      {"file written in place only",
       [&](FileSession& files) {
         OutputFile out(files, "MENUS.DAT", OutputFile::Mode::kTruncate);
         out.Close();
       },
       0, Lines{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDisk disk;
    HostScope scope(console_, disk);
    disk.AddDirectory("MENUS");
    EXPECT_EQ(Run(c.body), c.exit_code);
    EXPECT_EQ(disk.SyncedDirectories(), c.synced);
  }
}

TEST_F(FilesSafetyTest, EarlierFileThatDiffersIsKeptAsBackup) {
  // A backup needs an earlier file, a difference and a directory that takes new entries. "new and
  // more" begins with the new bytes, so a comparison that stopped at the end of the shorter file
  // would miss the difference. With equal bytes an older backup stays, so repeating a run does not
  // overwrite it with a copy of the same output.
  const struct {
    const char* name;
    std::optional<std::string> earlier;
    std::optional<std::string> earlier_backup;
    bool directory_writable;
    std::optional<std::string> backup;  // MENUS.BAK after the run
  } cases[] = {
      {"no earlier file", std::nullopt, std::nullopt, true, std::nullopt},
      {"same bytes", "new", std::nullopt, true, std::nullopt},
      {"same bytes, earlier backup stays", "new", "older", true, "older"},
      {"different bytes", "hand-written", std::nullopt, true, "hand-written"},
      {"different bytes, backup replaced", "hand-written", "older", true, "hand-written"},
      {"longer earlier file", "new and more", std::nullopt, true, "new and more"},
      // Written in place: the directory lets no copy be made.
      {"in place, different bytes", "hand-written", std::nullopt, false, std::nullopt},
      {"in place, earlier backup stays", "hand-written", "older", false, "older"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDisk disk;
    HostScope scope(console_, disk);
    if (c.earlier) disk.AddFile("MENUS.ZNT", *c.earlier);
    if (c.earlier_backup) disk.AddFile("MENUS.BAK", *c.earlier_backup);
    disk.SetDirectoryWritable("", c.directory_writable);
    ASSERT_EQ(Run([](FileSession& files) {
                OutputFile out(files, "MENUS.ZNT", OutputFile::Mode::kReplaceWhole);
                // Named before the first Write, because the earlier file is compared with the new
                // bytes while they are written.
                out.KeepEarlierAs("MENUS.BAK");
                out.Write("new");
                out.Close();
              }),
              0);
    EXPECT_EQ(disk.Bytes("MENUS.ZNT"), "new");
    // Asked separately because Bytes gives "" for a file that is not there, as the check below
    // relies on.
    EXPECT_EQ(disk.HasFile("MENUS.BAK"), c.backup.has_value());
    EXPECT_EQ(disk.Bytes("MENUS.BAK"), c.backup.value_or(""));
    Paths expected = {"MENUS.ZNT"};
    if (c.backup) expected.insert("MENUS.BAK");
    EXPECT_EQ(disk.FilePaths(), expected);  // no temporary file left
  }
}

// Reads of MENUS.ZNT as a device may give them: a few bytes at a time, or
// the `fail_at`-th read of the first handle of it opened failing.
class UnevenReadsDisk : public MemoryDisk {
 public:
  // `most` caps the bytes of a single read of MENUS.ZNT; `fail_at` counts reads from 1, and 0
  // means that none fails.
  UnevenReadsDisk(std::size_t most, int fail_at) : most_(most), fail_at_(fail_at) {}
  int OpenRead(const std::string& path, std::unique_ptr<ReadHandle>* out) override {
    std::unique_ptr<ReadHandle> inner;
    const int error = MemoryDisk::OpenRead(path, &inner);
    // Other files and failed openings pass through and are not counted in opened_. Looking for a
    // MENUS.ZNT that is not there yet thus does not use up the one handle that is to fail.
    if (error != 0 || path != "MENUS.ZNT") {
      *out = std::move(inner);
      return error;
    }
    *out = std::make_unique<Reader>(*this, ++opened_ == 1 ? fail_at_ : 0, std::move(inner));
    return 0;
  }

 private:
  class Reader : public ReadHandle {
   public:
    Reader(const UnevenReadsDisk& disk, int fail_at, std::unique_ptr<ReadHandle> inner)
        : most_(disk.most_), fail_at_(fail_at), inner_(std::move(inner)) {}
    int Read(char* buffer, std::size_t size, std::size_t* got) override {
      // reads_ is raised before it is compared, so the first read is number 1 and a fail_at_ of 0
      // never matches. `*got` is not set when the read fails.
      if (++reads_ == fail_at_) return EIO;
      // A capped read gives fewer bytes than were asked for without being at the end of the file.
      // A caller that took a short read for the end would compare only the first 7 bytes.
      return inner_->Read(buffer, std::min(size, most_), got);
    }
    int Close() override { return inner_->Close(); }

   private:
    std::size_t most_;
    int fail_at_;
    int reads_ = 0;
    std::unique_ptr<ReadHandle> inner_;
  };
  std::size_t most_;
  int fail_at_;
  int opened_ = 0;
};

// The earlier file is compared with the new bytes while they are written;
// whatever the reads of it do and whatever happens to it meanwhile, the
// backup is made exactly when the file there at Close differs from the new
// one, and holds that file. A read that fails in that comparison is no
// failure: the file is compared again at Close. One that fails there is, as
// it always was (a file made meanwhile is compared only at Close).
TEST_F(FilesSafetyTest, BackupIsMadeExactlyWhenTheEarlierFileAtCloseDiffers) {
  // The letters repeat every 23 bytes, which does not divide 65,536 (the remainder is 9). A later
  // chunk compared at the wrong offset would therefore not match by chance, as it could with a
  // single repeated letter.
  std::string fresh(150000, '\0');
  for (std::size_t i = 0; i < fresh.size(); ++i) fresh[i] = static_cast<char>('a' + i % 23);
  // '#' lies outside the letters a to w that `fresh` is made of, so the copy differs at `at` and
  // nowhere else, with the length unchanged.
  auto changed_at = [&](std::size_t at) {
    std::string bytes = fresh;
    bytes[at] = '#';
    return bytes;
  };
  const std::string other = "hand-written";
  // `meanwhile` has two levels: the outer one empty means that nothing happens during the writing,
  // the inner one empty means that the file is removed. "removed meanwhile" therefore passes an
  // empty inner optional, not std::nullopt.
  const struct {
    const char* name;
    std::string written;
    std::optional<std::string> earlier;
    // What MENUS.ZNT becomes after the first 100,000 bytes are written.
    std::optional<std::optional<std::string>> meanwhile;
  } cases[] = {
      {"same bytes", fresh, fresh, std::nullopt},
      {"earlier one byte longer", fresh, fresh + "a", std::nullopt},
      {"earlier one byte shorter", fresh, fresh.substr(0, fresh.size() - 1), std::nullopt},
      {"first byte differs", fresh, changed_at(0), std::nullopt},
      {"first byte of a later chunk differs", fresh, changed_at(65536), std::nullopt},
      {"last byte differs", fresh, changed_at(fresh.size() - 1), std::nullopt},
      {"earlier file empty", fresh, "", std::nullopt},
      {"both empty", "", "", std::nullopt},
      {"new file empty", "", other, std::nullopt},
      {"no earlier file", fresh, std::nullopt, std::nullopt},
      {"replaced meanwhile by the new bytes", fresh, other, fresh},
      {"replaced meanwhile by other bytes", fresh, fresh, other},
      {"removed meanwhile", fresh, fresh, std::optional<std::string>()},
      {"made meanwhile", fresh, std::nullopt, other},
  };
  // A cap of 1 << 20 is more than any file here holds, so those rows do not shorten a read. Each
  // row runs with each case on a new disk, because the count of opened handles must start again.
  const struct {
    const char* name;
    std::size_t most;
    int fail_at;
  } reads[] = {
      {"whole reads", std::size_t{1} << 20, 0},
      {"reads of 7 bytes", 7, 0},
      {"first read fails", std::size_t{1} << 20, 1},
      {"second read fails", std::size_t{1} << 20, 2},
  };
  for (const auto& r : reads) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(r.name) + ", " + c.name);
      UnevenReadsDisk disk(r.most, r.fail_at);
      HostScope scope(console_, disk);
      if (c.earlier) disk.AddFile("MENUS.ZNT", *c.earlier);
      std::optional<std::string> at_close = c.earlier;
      // Only the first handle opened fails. With an earlier file that is the comparison during the
      // writing, which may fail without harm. Without one, the first handle is opened at Close, on
      // the file made meanwhile, and its failure ends the run with 162. That file has 12 bytes, so
      // its second read is the one that would find the end.
      const bool fails = r.fail_at != 0 && !c.earlier && c.meanwhile && *c.meanwhile;
      ASSERT_EQ(Run([&](FileSession& files) {
                  OutputFile out(files, "MENUS.ZNT", OutputFile::Mode::kReplaceWhole);
                  out.KeepEarlierAs("MENUS.BAK");
                  for (std::size_t at = 0; at < c.written.size(); at += 1000) {
                    // `at` moves in steps of 1,000 and so meets 100,000 exactly, past the first
                    // 65,536 bytes. Cases that write nothing never get here, and they have no
                    // `meanwhile`.
                    if (at == 100000 && c.meanwhile) {
                      at_close = *c.meanwhile;
                      if (at_close) {
                        disk.AddFile("MENUS.ZNT", *at_close);
                      } else {
                        disk.Remove("MENUS.ZNT");
                      }
                    }
                    out.Write(c.written.substr(at, 1000));
                  }
                  out.Close();
                }),
                fails ? 162 : 0);
      if (fails) {
        // Compared inside EXPECT_TRUE, so a mismatch does not print 150,000 bytes. The file made
        // meanwhile has to survive the failed Close.
        EXPECT_TRUE(disk.Bytes("MENUS.ZNT") == *at_close);
        EXPECT_EQ(disk.FilePaths().size(), 1u);  // no backup, no temporary file
        continue;
      }
      EXPECT_TRUE(disk.Bytes("MENUS.ZNT") == c.written);
      // The file at Close decides, not the one at the start: "replaced meanwhile by the new bytes"
      // starts with a different file but ends with equal bytes, so it gets no backup.
      const bool backup = at_close.has_value() && *at_close != c.written;
      EXPECT_EQ(disk.HasFile("MENUS.BAK"), backup);
      if (backup) {
        EXPECT_TRUE(disk.Bytes("MENUS.BAK") == *at_close);
      }
      EXPECT_EQ(disk.FilePaths().size(), backup ? 2u : 1u);  // no temporary file left
    }
  }
}

}  // namespace
}  // namespace zent
