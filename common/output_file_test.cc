/*
 * Checks what OutputFile leaves on a memory disk: when the old content goes, how lines end and
 * what becomes of a link at the path.
 */
#include "common/output_file.h"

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

using testing::WatchedDisk;

class OutputFileTest : public testing::FileLayerTest {};

TEST_F(OutputFileTest, TruncatedFileIsEmptiedAtOnceAndWritesDosLines) {
  disk_.AddFile("MENUS.DAT", "old");
  EXPECT_EQ(Run([&](FileSession& files) {
              OutputFile f(files, "MENUS.DAT", OutputFile::Mode::kTruncate);
              // The constructor removes the old entry and creates an empty one, so the content is
              // gone before any write. The two short lines then wait in the buffer until Close.
              EXPECT_EQ(disk_.Bytes("MENUS.DAT"), "");
              f.WriteLine("one");
              f.WriteLine("");
              f.Close();
            }),
            0);
  EXPECT_EQ(disk_.Bytes("MENUS.DAT"), "one\r\n\r\n");
}

TEST_F(OutputFileTest, NewFileTakesThePlaceOfALinkAndNothingIsWrittenThroughIt) {
  for (auto mode : {OutputFile::Mode::kTruncate, OutputFile::Mode::kReplaceWhole}) {
    SCOPED_TRACE(mode == OutputFile::Mode::kTruncate ? "in place" : "replaced whole");
    // Each mode needs a disk of its own, since the first pass already replaces the link. kTruncate
    // removes the link in the constructor; kReplaceWhole leaves it until Close puts the temporary
    // file there.
    WatchedDisk disk;
    disk.AddFile("ELSEWHERE/VICTIM", "victim");
    disk.AddLink("MENUS.DAT", "ELSEWHERE/VICTIM");
    ASSERT_EQ(Run(console_, disk,
                  [&](FileSession& files) {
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

}  // namespace
}  // namespace zent
