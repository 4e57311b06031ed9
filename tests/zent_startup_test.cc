// zent as a user starts it: banner, CONFIG.BBS, and what a pipe receives.
#include <gtest/gtest.h>

#include "tests/support/scratch.h"

namespace zent::testing {
namespace {

const std::string kBanner =
    "ZENT 1.00 \u25A0 QuickBBS Menu Ostrin Compiler\n"
    "Copyright (C) 1992 The ZENT Authors.  All rights reserved.\n"
    "\"For external use only.\"\n"
    "\n";

void WriteEmptySources(const ScratchDir& dir) {
  for (const char* name : {"DEFAULTS.ZNT", "MACROS.ZNT", "MENUS.ZNT"}) dir.Write(name, "");
}

TEST(ZentStartupTest, MissingConfigEndsWithError2AfterTheBanner) {
  ScratchDir dir;
  WriteEmptySources(dir);
  RunResult run = RunProgramIn("zent", dir.path());
  EXPECT_EQ(run.exit_code, 2);
  ASSERT_EQ(run.output.substr(0, kBanner.size()), kBanner);
  std::string rest = run.output.substr(kBanner.size());
  EXPECT_EQ(rest.substr(0, 21), "Runtime error 002 at ") << rest;
  EXPECT_EQ(rest.size(), 32u) << rest;  // one line: "... at SSSS:OOOO.\n"
  EXPECT_EQ(run.output.find("Reading"), std::string::npos);
  EXPECT_FALSE(dir.Exists("MENUS.DAT"));
}

TEST(ZentStartupTest, ConfigRecordLength) {
  struct Case {
    std::size_t size;
    int exit_code;
  } const cases[] = {{9711, 0}, {9712, 0}, {30000, 0}, {9710, 100}, {0, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    ScratchDir dir;
    WriteEmptySources(dir);
    dir.WriteConfig("", c.size);
    RunResult run = RunProgramIn("zent", dir.path());
    EXPECT_EQ(run.exit_code, c.exit_code) << run.output;
    if (c.exit_code != 0) {
      EXPECT_NE(run.output.find("Runtime error 100 at "), std::string::npos) << run.output;
    }
  }
}

TEST(ZentStartupTest, PipeReceivesTheFinalScreenWithoutEscapeCodes) {
  ScratchDir dir;
  WriteEmptySources(dir);
  dir.WriteConfig("");
  RunResult run = RunProgramIn("zent", dir.path(), {{"TERM", "xterm"}});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output.substr(0, kBanner.size()), kBanner);
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.output.find('\r'), std::string::npos);
  EXPECT_EQ(run.output.find(" \n"), std::string::npos);
}

TEST(ZentStartupTest, ConfigFoundInAnyLetterCase) {
  ScratchDir dir;
  WriteEmptySources(dir);
  dir.WriteConfig("");
  std::rename(dir.PathOf("CONFIG.BBS").c_str(), dir.PathOf("config.bbs").c_str());
  EXPECT_EQ(RunProgramIn("zent", dir.path()).exit_code, 0);
}

}  // namespace
}  // namespace zent::testing
