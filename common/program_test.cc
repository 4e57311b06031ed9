/*
 * Checks that a std::bad_alloc leaving the run's body becomes exit code 203 and a run-time error
 * line on the console.
 */
#include "common/program.h"

#include <gtest/gtest.h>

#include <new>

#include "tests/support/memory_disk.h"

namespace zent {
namespace {

TEST(ProgramTest, StorageThatCannotBeHadIsRuntimeError203) {
  Console console;
  MemoryDisk disk;
  EXPECT_EQ(RunInstalled(console, disk, [](FileSession&) { throw std::bad_alloc(); }), 203);
  EXPECT_EQ(console.RowText(1).substr(0, 21), "Runtime error 203 at ");
}

}  // namespace
}  // namespace zent
