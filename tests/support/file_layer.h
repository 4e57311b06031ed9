// A fixture for tests of the file layer: a model console and an in-memory
// disk that logs what the file layer does with it, with runs of the file
// operations on them.
#ifndef ZENT_TESTS_SUPPORT_FILE_LAYER_H_
#define ZENT_TESTS_SUPPORT_FILE_LAYER_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/program.h"
#include "platform/console.h"
#include "tests/support/forwarding_handle.h"
#include "tests/support/memory_disk.h"

namespace zent::testing {

// Counts the writes made through handles opened in place, and logs the
// paths of the files created.
class WatchedDisk : public MemoryDisk {
 public:
  int Create(const std::string& path, bool exclusive, std::unique_ptr<WriteHandle>* out) override {
    created.push_back(path);
    return MemoryDisk::Create(path, exclusive, out);
  }
  int OpenInPlace(const std::string& path, std::unique_ptr<WriteHandle>* out) override {
    std::unique_ptr<WriteHandle> inner;
    int error = MemoryDisk::OpenInPlace(path, &inner);
    if (error == 0) *out = std::make_unique<Counting>(std::move(inner), &writes_in_place);
    return error;
  }
  std::vector<std::string> created;
  int writes_in_place = 0;

 private:
  class Counting : public ForwardingWriteHandle {
   public:
    Counting(std::unique_ptr<WriteHandle> inner, int* writes)
        : ForwardingWriteHandle(std::move(inner)), writes_(writes) {}
    int Write(const char* data, std::size_t size) override {
      ++*writes_;
      return ForwardingWriteHandle::Write(data, size);
    }

   private:
    int* writes_;
  };
};

class FileLayerTest : public ::testing::Test {
 protected:
  // Runs `body` as a run of its own, returning its exit code (0 when it
  // returns), on the fixture's console and disk or on those given.
  int Run(const RunBody& body) { return Run(console_, disk_, body); }
  int Run(Console& console, Disk& disk, const RunBody& body) {
    return RunInstalled(console, disk, body);
  }

  // Writes `bytes` to `path` in pieces of at most 1,000 bytes.
  int WriteFile(const std::string& path, OutputFile::Mode mode, const std::string& bytes) {
    return WriteFile(console_, disk_, path, mode, bytes);
  }
  int WriteFile(Console& console, Disk& disk, const std::string& path, OutputFile::Mode mode,
                const std::string& bytes) {
    return Run(console, disk, [&](FileSession& files) {
      OutputFile out(files, path, mode);
      for (std::size_t at = 0; at < bytes.size(); at += 1000) out.Write(bytes.substr(at, 1000));
      out.Close();
    });
  }

  // The lines of a text file holding `bytes`, each cut to `max` characters.
  std::vector<std::string> ReadLines(const std::string& bytes, std::size_t max = 90) {
    disk_.AddFile("IN.TXT", bytes);
    std::vector<std::string> lines;
    EXPECT_EQ(Run([&](FileSession& files) {
                TextReader reader(files, "IN.TXT");
                while (!reader.AtEnd()) reader.ReadLine(lines.emplace_back(), max);
                reader.Close();
              }),
              0);
    return lines;
  }

  Console console_;
  WatchedDisk disk_;
};

}  // namespace zent::testing

#endif  // ZENT_TESTS_SUPPORT_FILE_LAYER_H_
