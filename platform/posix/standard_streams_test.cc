#include "platform/standard_streams.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/keyboard_break.h"

namespace zent {
namespace {

// A server asked to end stops reading; while it then waits for the work
// under way, a second signal ends the process at once. The child stands for
// such a server: it waits far longer than the test does after its first
// read ends, so only the second signal can end it with a break's status.
TEST(StandardStreamsTest, ASecondEndRequestEndsTheServerAtOnce) {
  int input[2];
  int told[2];
  ASSERT_EQ(::pipe(input), 0);
  ASSERT_EQ(::pipe(told), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(input[0], 0);
    InstallEndRequestHandler();
    const char ready = 'R';
    (void)!::write(told[1], &ready, 1);
    char buffer[16];
    std::size_t got = 0;
    const int error = ReadStandardInput(buffer, sizeof buffer, &got);
    const char result = error == EINTR ? 'E' : 'x';
    (void)!::write(told[1], &result, 1);
    ::sleep(30);  // the work under way
    ::_exit(0);
  }
  ::close(told[1]);
  char result = 0;
  ASSERT_EQ(::read(told[0], &result, 1), 1);
  ASSERT_EQ(result, 'R');
  ASSERT_EQ(::kill(child, SIGINT), 0);
  ASSERT_EQ(::read(told[0], &result, 1), 1);
  EXPECT_EQ(result, 'E');
  ASSERT_EQ(::kill(child, SIGINT), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);
  ::close(input[0]);
  ::close(input[1]);
  ::close(told[0]);
}

}  // namespace
}  // namespace zent
