#include "common/file_reading.h"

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

class FileReadingTest : public testing::FileLayerTest {};

TEST_F(FileReadingTest, TextLineRules) {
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

TEST_F(FileReadingTest, LongLineIsCutAndItsRestSkipped) {
  EXPECT_EQ(ReadLines(std::string(100, 'x') + "\r\nnext\r\n", 90),
            (std::vector<std::string>{std::string(90, 'x'), "next"}));
}

// Lines are found a read buffer (64 KB) at a time: the line rules hold
// where a line, its CR LF or a Ctrl-Z meets the end of a buffer.
TEST_F(FileReadingTest, TextLineRulesAtTheEndOfAReadBuffer) {
  using Lines = std::vector<std::string>;
  constexpr std::size_t kBuffer = 65536;
  const std::string b(kBuffer - 1, 'b');  // the next byte is the last of the buffer
  const std::string cut(90, 'b');         // what is read of a line of b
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

TEST_F(FileReadingTest, ShortLastRecordIsError100) {
  disk_.AddFile("R.DAT", std::string(10, 'a') + "bbb");
  std::vector<std::string> records;
  EXPECT_EQ(Run([&](FileSession& files) {
              RecordReader r(files, "R.DAT", 5);
              for (int k = 0; k < 3; ++k) records.push_back(r.Read());
            }),
            100);
  EXPECT_EQ(records, (std::vector<std::string>{"aaaaa", "aaaaa"}));
}

// A text file saved or removed by someone else while the run reads it is
// told as the run ends, whatever way it ends; the run's own files are not.
TEST_F(FileReadingTest, TextFileChangedDuringTheRunIsTold) {
  const struct {
    const char* name;
    std::function<void(MemoryDisk&)> meanwhile;
    int exit_code;
    bool told;
  } cases[] = {
      {"unchanged", [](MemoryDisk&) {}, 0, false},
      {"saved anew", [](MemoryDisk& disk) { disk.AddFile("MENUS.ZNT", "MENU:B\r\n"); }, 0, true},
      {"removed", [](MemoryDisk& disk) { disk.Remove("MENUS.ZNT"); }, 0, true},
      {"saved, run ending early",
       [](MemoryDisk& disk) {
         disk.AddFile("MENUS.ZNT", "x");
         EndProgram(1);
       },
       1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Console console;
    MemoryDisk disk;
    disk.AddFile("MENUS.ZNT", "MENU:A\r\n");
    EXPECT_EQ(Run(console, disk,
                  [&](FileSession& files) {
                    TextReader reader(files, "MENUS.ZNT");
                    std::string line;
                    reader.ReadLine(line, 90);
                    reader.Close();
                    // The run's own scratch file, read and deleted.
                    OutputFile dat(files, "MENUS.DAT", OutputFile::Mode::kTruncate);
                    dat.WriteLine("x");
                    dat.Close();
                    TextReader(files, "MENUS.DAT").Close();
                    DeleteFile(files, "MENUS.DAT");
                    c.meanwhile(disk);
                  }),
              c.exit_code);
    using Told = std::vector<std::string>;
    EXPECT_EQ(console.ErrorLines(),
              c.told ? Told{"zent: MENUS.ZNT: changed during the run; the run used it as it was "
                            "before"}
                     : Told{});
  }
}

}  // namespace
}  // namespace zent
