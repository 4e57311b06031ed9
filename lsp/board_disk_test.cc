/*
 * Checks BoardDisk over a MemoryDisk that stands for the host. The first test lays one open text
 * over an existing file and another where the host has none, reads both layers through relative
 * and absolute paths, then tries the writing operations and looks at the host itself to see that
 * it kept its files and bytes. The second follows MayChangeEntries through to the host's own
 * answers.
 */
#include "lsp/board_disk.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/support/memory_disk.h"

namespace zent::lsp {
namespace {

// The buffer of 3 bytes makes each text take several reads, so the handle's position is tested
// too: "unsaved text" comes in four reads of 3, and a fifth gives 0.
std::string ReadAll(Disk& disk, const std::string& path) {
  std::unique_ptr<ReadHandle> handle;
  EXPECT_EQ(disk.OpenRead(path, &handle), 0) << path;
  if (!handle) return "";
  std::string bytes;
  char buffer[3];
  std::size_t got = 0;
  while (handle->Read(buffer, sizeof buffer, &got) == 0 && got > 0) bytes.append(buffer, got);
  return bytes;
}

TEST(BoardDiskTest, OpenDocumentsReplaceTheirFilesAndNothingIsWritten) {
  MemoryDisk host;
  host.AddDirectory("/b");
  host.AddFile("/b/MENUS.ZNT", "on disk");
  host.AddFile("/b/MACROS.ZNT", "macros on disk");
  host.AddDirectory("/b/MENUS");
  BoardDisk disk("/b",
                 {{"/b/MENUS.ZNT", std::make_shared<const std::string>("unsaved text")},
                  {"/b/DEFAULTS.ZNT", std::make_shared<const std::string>("new file")}},
                 host);
  // Relative paths are the board's, whatever the process's directory.
  EXPECT_EQ(ReadAll(disk, "MENUS.ZNT"), "unsaved text");
  EXPECT_EQ(ReadAll(disk, "./MACROS.ZNT"), "macros on disk");
  EXPECT_EQ(ReadAll(disk, "/b/DEFAULTS.ZNT"), "new file");
  EntryInfo info;
  ASSERT_EQ(disk.Stat("DEFAULTS.ZNT", &info), 0);
  // The 8 bytes of "new file"; the host has no such file to take a size from.
  EXPECT_EQ(info.version.size, 8);
  EXPECT_FALSE(info.is_directory);
  ASSERT_EQ(disk.Stat("MENUS", &info), 0);
  EXPECT_TRUE(info.is_directory);
  std::vector<std::string> names;
  ASSERT_EQ(disk.List("", &names), 0);
  // Open documents that the host lacks are appended after the host's names, so the order is not
  // alphabetical.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"DEFAULTS.ZNT", "MACROS.ZNT", "MENUS", "MENUS.ZNT"}));

  std::unique_ptr<WriteHandle> out;
  EXPECT_EQ(disk.Create("MENUS.DAT", false, &out), EROFS);
  EXPECT_EQ(disk.OpenInPlace("MENUS.ZNT", &out), EROFS);
  EXPECT_EQ(disk.Remove("MACROS.ZNT"), EROFS);
  EXPECT_EQ(disk.Rename("MACROS.ZNT", "X"), EROFS);
  EXPECT_EQ(disk.SyncDirectory(""), EROFS);
  // DEFAULTS.ZNT is absent here though it was read and listed above: an open text is not stored on
  // the host.
  EXPECT_EQ(host.FilePaths(), (std::set<std::string>{"/b/MACROS.ZNT", "/b/MENUS.ZNT"}));
  EXPECT_EQ(host.Bytes("/b/MENUS.ZNT"), "on disk");
}

TEST(BoardDiskTest, AsksTheHostWhetherEntriesMayChange) {
  MemoryDisk host;
  host.AddDirectory("/b");
  host.AddDirectory("/b/MENUS");
  host.SetDirectoryWritable("/b/MENUS", false);
  BoardDisk disk("/b", {}, host);
  EXPECT_EQ(disk.MayChangeEntries(""), 0);
  EXPECT_EQ(disk.MayChangeEntries("MENUS"), EACCES);
  // The relative and the absolute spelling resolve to the same host directory.
  EXPECT_EQ(disk.MayChangeEntries("/b/MENUS"), EACCES);
  EXPECT_EQ(disk.MayChangeEntries("NONE"), ENOENT);
}

}  // namespace
}  // namespace zent::lsp
