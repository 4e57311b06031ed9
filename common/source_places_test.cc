/*
 * Checks the checksum of source file names and the lookup from a place back to a path and line. It
 * walks the source tree at ZENT_SOURCE_DIR on the host's own disk, so that two files with one
 * checksum, or a listed source that is gone, show up as failures.
 */
#include "common/source_places.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/failure.h"

namespace zent {
namespace {

namespace fs = std::filesystem;

TEST(SourcePlacesTest, ChecksumIsTheCrcOfTheFolderAndName) {
  // The check value of CRC-16/CCITT-FALSE.
  EXPECT_EQ(FileNameChecksum("123456789"), 0x29B1);
  EXPECT_EQ(FileNameChecksum("compiler/driver.cc"), 0x6736);
  EXPECT_EQ(FileNameChecksum("/home/me/zent/compiler/driver.cc"), 0x6736);
  EXPECT_EQ(FileNameChecksum("C:\\src\\zent\\compiler\\driver.cc"), 0x6736);
  // The folder counts by its whole name: ending in "compiler/driver.cc" is not enough for the same
  // checksum.
  EXPECT_EQ(FileNameChecksum("decompiler/driver.cc"), 0x5EEC);
}

// Every place names one file of the tree, whatever files the tree gains.
TEST(SourcePlacesTest, EverySourceFileOfTheTreeHasAChecksumOfItsOwn) {
  std::map<std::uint16_t, std::vector<std::string>> files;
  const fs::path top = ZENT_SOURCE_DIR;
  for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name.starts_with(".") || name.starts_with("build"))) {
      // Has to come before the iterator advances, which is when it would enter the directory.
      it.disable_recursion_pending();
      continue;
    }
    const std::string extension = it->path().extension().string();
    if (it->is_regular_file() && (extension == ".cc" || extension == ".h")) {
      const std::string path = fs::relative(it->path(), top).generic_string();
      files[FileNameChecksum(path)].push_back(path);
    }
  }
  // Without this, a walk that found no files would let the loop below pass.
  EXPECT_GT(files.size(), 50u);
  for (const auto& [checksum, paths] : files) {
    // The message is evaluated only on a failure, when `paths` has a second entry.
    EXPECT_EQ(paths.size(), 1u) << paths[0] << " and " << paths[1];
  }
}

TEST(SourcePlacesTest, PlacesNameTheFileAndTheLineInDecimal) {
  // 0x29 is 41 and 0xFF is 255; small hexadecimal letters are accepted as well.
  EXPECT_EQ(SourcePlaces("6736:0029"), std::vector<std::string>{"compiler/driver.cc:41"});
  EXPECT_EQ(SourcePlaces("5eec:00FF"), std::vector<std::string>{"decompiler/driver.cc:255"});
  for (const char* bad : {"", "6736", "6736:29", "6736-0029", "67G6:0029", "6736:0029 "}) {
    EXPECT_TRUE(SourcePlaces(bad).empty()) << bad;
  }
  // A library header is not one of the programs' files.
  EXPECT_TRUE(SourcePlaces("F169:0429").empty());
}

TEST(SourcePlacesTest, TheListedSourcesAreFilesOfTheTree) {
  ASSERT_FALSE(ProgramSources().empty());
  for (const char* file : ProgramSources()) {
    EXPECT_TRUE(fs::is_regular_file(fs::path(ZENT_SOURCE_DIR) / file)) << file;
  }
}

}  // namespace
}  // namespace zent
