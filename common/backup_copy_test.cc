#include "common/backup_copy.h"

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

class BackupCopyTest : public testing::FileLayerTest {};

TEST_F(BackupCopyTest, EarlierFileThatDiffersIsKeptAsBackup) {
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
      // Written in place: the directory lets no new file be made, so a
      // backup that is there already is written in place too.
      {"in place, different bytes", "hand-written", std::nullopt, false, std::nullopt},
      {"in place, backup written in place", "hand-written", "older", false, "hand-written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDisk disk;
    if (c.earlier) disk.AddFile("MENUS.ZNT", *c.earlier);
    if (c.earlier_backup) disk.AddFile("MENUS.BAK", *c.earlier_backup);
    disk.SetDirectoryWritable("", c.directory_writable);
    ASSERT_EQ(Run(console_, disk,
                  [](FileSession& files) {
                    OutputFile out(files, "MENUS.ZNT", OutputFile::Mode::kReplaceWhole);
                    out.KeepEarlierAs("MENUS.BAK");
                    out.Write("new");
                    out.Close();
                  }),
              0);
    EXPECT_EQ(disk.Bytes("MENUS.ZNT"), "new");
    EXPECT_EQ(disk.HasFile("MENUS.BAK"), c.backup.has_value());
    EXPECT_EQ(disk.Bytes("MENUS.BAK"), c.backup.value_or(""));
    Paths expected = {"MENUS.ZNT"};
    if (c.backup) expected.insert("MENUS.BAK");
    EXPECT_EQ(disk.FilePaths(), expected);  // no temporary file left
  }
}

// Where no copy can be made and the file must be written in place, a file
// the decompiler did not write may be the only copy of a source written by
// hand: it is left as it is and the run ends; one of its own is written over.
TEST_F(BackupCopyTest, AHandWrittenFileThatCannotBeKeptIsNotWrittenOver) {
  for (const bool decompilers_own : {false, true}) {
    SCOPED_TRACE(decompilers_own ? "the decompiler's own" : "hand-written");
    Console console;
    MemoryDisk disk;
    disk.AddFile("MENUS.ZNT", "earlier");
    disk.SetDirectoryWritable("", false);
    const OwnFileTest own = decompilers_own ? +[](std::string_view) { return true; }
                                            : +[](std::string_view) { return false; };
    const int code = Run(console, disk, [&](FileSession& files) {
      OutputFile out(files, "MENUS.ZNT", OutputFile::Mode::kReplaceWhole);
      out.KeepEarlierAs("MENUS.BAK", own);
      out.Write("new");
      out.Close();
    });
    EXPECT_EQ(code, decompilers_own ? 0 : 5);
    EXPECT_EQ(disk.Bytes("MENUS.ZNT"), decompilers_own ? "new" : "earlier");
    EXPECT_EQ(disk.FilePaths(), Paths{"MENUS.ZNT"});
  }
}

// Reads of MENUS.ZNT as a device may give them: a few bytes at a time, or
// the `fail_at`-th read of the first handle of it opened failing.
class UnevenReadsDisk : public MemoryDisk {
 public:
  UnevenReadsDisk(std::size_t most, int fail_at) : most_(most), fail_at_(fail_at) {}
  int OpenRead(const std::string& path, std::unique_ptr<ReadHandle>* out) override {
    std::unique_ptr<ReadHandle> inner;
    const int error = MemoryDisk::OpenRead(path, &inner);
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
      if (++reads_ == fail_at_) return EIO;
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
TEST_F(BackupCopyTest, BackupIsMadeExactlyWhenTheEarlierFileAtCloseDiffers) {
  std::string fresh(150000, '\0');
  for (std::size_t i = 0; i < fresh.size(); ++i) fresh[i] = static_cast<char>('a' + i % 23);
  auto changed_at = [&](std::size_t at) {
    std::string bytes = fresh;
    bytes[at] = '#';
    return bytes;
  };
  const std::string other = "hand-written";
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
      if (c.earlier) disk.AddFile("MENUS.ZNT", *c.earlier);
      std::optional<std::string> at_close = c.earlier;
      const bool fails = r.fail_at != 0 && !c.earlier && c.meanwhile && *c.meanwhile;
      ASSERT_EQ(Run(console_, disk,
                    [&](FileSession& files) {
                      OutputFile out(files, "MENUS.ZNT", OutputFile::Mode::kReplaceWhole);
                      out.KeepEarlierAs("MENUS.BAK");
                      for (std::size_t at = 0; at < c.written.size(); at += 1000) {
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
        EXPECT_TRUE(disk.Bytes("MENUS.ZNT") == *at_close);
        EXPECT_EQ(disk.FilePaths().size(), 1u);  // no backup, no temporary file
        continue;
      }
      EXPECT_TRUE(disk.Bytes("MENUS.ZNT") == c.written);
      const bool backup = at_close.has_value() && *at_close != c.written;
      EXPECT_EQ(disk.HasFile("MENUS.BAK"), backup);
      if (backup) {
        EXPECT_TRUE(disk.Bytes("MENUS.BAK") == *at_close);
      }
      EXPECT_EQ(disk.FilePaths().size(), backup ? 2u : 1u);  // no temporary file left
    }
  }
}

// An editor saves MENUS.ZNT while a run replaces it: at the moment the new
// file is put in its place (the rename or exchange of the new file over
// MENUS.ZNT), or while the new file is still being written. Whatever
// MENUS.ZNT held at the instant of replacement survives as MENUS.BAK, and
// standard error says so; on a file system that cannot exchange, a save
// made before the last look at MENUS.ZNT is caught the same way.
class SavingDisk : public MemoryDisk {
 public:
  int Rename(const std::string& from, const std::string& to) override {
    if (to == "MENUS.ZNT") SaveOnce();
    return MemoryDisk::Rename(from, to);
  }
  int Exchange(const std::string& a, const std::string& b) override {
    if (b == "MENUS.ZNT") SaveOnce();
    return MemoryDisk::Exchange(a, b);
  }
  void SaveOnce() {
    if (saved_) return;
    saved_ = true;
    AddFile("MENUS.ZNT", "saved by the editor");
  }

 private:
  bool saved_ = false;
};

TEST_F(BackupCopyTest, FileSavedByAnotherDuringTheReplacementIsKeptAsBackup) {
  const std::string earlier(100000, 'e');
  const std::string fresh(100000, 'n');
  for (const bool exchange : {true, false}) {
    for (const bool while_writing : {false, true}) {
      SCOPED_TRACE(std::string(exchange ? "exchange" : "no exchange") +
                   (while_writing ? ", saved while writing" : ", saved at the replacement"));
      Console console;
      SavingDisk disk;
      disk.SetExchangeSupported(exchange);
      disk.AddFile("MENUS.ZNT", earlier);
      ASSERT_EQ(Run(console, disk,
                    [&](FileSession& files) {
                      OutputFile out(files, "MENUS.ZNT", OutputFile::Mode::kReplaceWhole);
                      out.KeepEarlierAs("MENUS.BAK");
                      out.Write(fresh.substr(0, 70000));
                      if (while_writing) disk.SaveOnce();
                      out.Write(fresh.substr(70000));
                      out.Close();
                    }),
                0);
      EXPECT_EQ(disk.Bytes("MENUS.ZNT"), fresh);
      EXPECT_EQ(disk.Bytes("MENUS.BAK"), "saved by the editor");
      EXPECT_EQ(disk.FilePaths(), (Paths{"MENUS.BAK", "MENUS.ZNT"}));
      EXPECT_EQ(console.ErrorLines(),
                Lines{"zent: MENUS.ZNT: changed during the run; the changed file is kept as "
                      "MENUS.BAK"});
    }
  }
}

// Without a save, the exchange leaves what a rename leaves, and says nothing.
TEST_F(BackupCopyTest, ReplacementByExchangeWithoutASaveKeepsTheEarlierFileOnce) {
  for (const bool differs : {true, false}) {
    SCOPED_TRACE(differs ? "differs" : "same");
    Console console;
    MemoryDisk disk;
    disk.AddFile("MENUS.ZNT", "earlier");
    ASSERT_EQ(Run(console, disk,
                  [&](FileSession& files) {
                    OutputFile out(files, "MENUS.ZNT", OutputFile::Mode::kReplaceWhole);
                    out.KeepEarlierAs("MENUS.BAK");
                    out.Write(differs ? "new" : "earlier");
                    out.Close();
                  }),
              0);
    EXPECT_EQ(disk.Bytes("MENUS.ZNT"), differs ? "new" : "earlier");
    EXPECT_EQ(disk.FilePaths(), differs ? (Paths{"MENUS.BAK", "MENUS.ZNT"}) : (Paths{"MENUS.ZNT"}));
    if (differs) {
      EXPECT_EQ(disk.Bytes("MENUS.BAK"), "earlier");
    }
    EXPECT_EQ(console.ErrorLines(), Lines{});
  }
}

// Logs the writes, syncs and truncations made through handles opened in
// place, with the path of each.
class InPlaceLogDisk : public MemoryDisk {
 public:
  int OpenInPlace(const std::string& path, std::unique_ptr<WriteHandle>* out) override {
    std::unique_ptr<WriteHandle> inner;
    const int error = MemoryDisk::OpenInPlace(path, &inner);
    if (error == 0) *out = std::make_unique<Logged>(std::move(inner), path, &log);
    return error;
  }
  Lines log;

 private:
  class Logged : public WriteHandle {
   public:
    Logged(std::unique_ptr<WriteHandle> inner, std::string path, Lines* log)
        : inner_(std::move(inner)), path_(std::move(path)), log_(log) {}
    int Write(const char* data, std::size_t size) override {
      if (log_->empty() || log_->back() != "write " + path_) log_->push_back("write " + path_);
      return inner_->Write(data, size);
    }
    int Sync() override {
      log_->push_back("sync " + path_);
      return inner_->Sync();
    }
    int SetMode(unsigned mode) override { return inner_->SetMode(mode); }
    int Truncate() override {
      log_->push_back("truncate " + path_);
      return inner_->Truncate();
    }
    int Close() override { return inner_->Close(); }

   private:
    std::unique_ptr<WriteHandle> inner_;
    std::string path_;
    Lines* log_;
  };
};

// In a directory that refuses new files, MENUS.BAK is written in place and
// made durable before MENUS.ZNT is emptied, and the run says that the write
// is not atomic: a run that ends while MENUS.ZNT is written (here the disk
// fills) leaves MENUS.BAK whole.
TEST_F(BackupCopyTest, InPlaceWriteKeepsTheBackupWholeAndDurableFirst) {
  const std::string earlier(200000, 'e');
  InPlaceLogDisk disk;
  disk.AddFile("MENUS.ZNT", earlier);
  disk.AddFile("MENUS.BAK", "older");
  disk.SetDirectoryWritable("", false);
  disk.FailWritesAfter(static_cast<long>(earlier.size()) + 70000);
  EXPECT_EQ(Run(console_, disk,
                [](FileSession& files) {
                  OutputFile out(files, "MENUS.ZNT", OutputFile::Mode::kReplaceWhole);
                  out.KeepEarlierAs("MENUS.BAK");
                  for (int k = 0; k < 4; ++k) out.Write(std::string(50000, 'n'));
                  out.Close();
                }),
            101);
  EXPECT_EQ(disk.Bytes("MENUS.BAK"), earlier);
  EXPECT_EQ(disk.log, (Lines{"truncate MENUS.BAK", "write MENUS.BAK", "sync MENUS.BAK",
                             "truncate MENUS.ZNT", "write MENUS.ZNT"}));
  ASSERT_FALSE(console_.ErrorLines().empty());
  EXPECT_EQ(console_.ErrorLines().front(),
            "zent: MENUS.ZNT: the directory refuses new files: written in place, not atomically");
}

}  // namespace
}  // namespace zent
