/*
 * Runs real programs through ProcessStart and checks their output, exit status and start failures,
 * then switches the recorder on and checks that starts are listed instead of run. The recorder's
 * state is process-wide, so the fixture resets it before and after each test.
 */
#include "platform/engine/process.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { Process::Reset(); }
  void TearDown() override { Process::Reset(); }
};

TEST_F(ProcessTest, RealRunCapturesStandardOutput) {
  ProcessResult result = ProcessStart("/bin/echo", {"hello"});
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "hello\n");
  EXPECT_EQ(result.error, "");
}

TEST_F(ProcessTest, ArgumentsReachTheProgramWithoutAShell) {
  // A shell would expand the variable and split on the space; the program must see both verbatim.
  ProcessResult result = ProcessStart("printf", {"%s|%s", "$HOME x", "a;b"});
  ASSERT_TRUE(result.started);
  EXPECT_EQ(result.output, "$HOME x|a;b");
}

TEST_F(ProcessTest, ExitStatusIsReported) {
  ProcessResult result = ProcessStart("false", {});
  // A non-zero exit still counts as a successful start: started tells whether the program ran,
  // exitCode how it ended.
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.exitCode, 1);
}

TEST_F(ProcessTest, MissingExecutableIsNotStarted) {
  // A missing absolute path, a bare name not on PATH and an empty name must all fail in the same
  // way.
  for (const char* file : {"/nonexistent/dravel-no-such-tool", "dravel-no-such-tool", ""}) {
    SCOPED_TRACE(file);
    ProcessResult result = ProcessStart(file, {"x"});
    EXPECT_FALSE(result.started);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(result.output, "");
  }
}

TEST_F(ProcessTest, RecorderListsStartsInsteadOfRunningThem) {
  Process::Record(true);
  ProcessResult canned;
  canned.started = true;
  canned.exitCode = 0;
  canned.output = "Proto Local Address\nTCP 0.0.0.0:9966 LISTENING\n";
  Process::SetRecordedResult(canned);

  ProcessResult result = ProcessStart("netstat", {"-an"});
  // The result is ignored; this call adds a second entry, so the list below also shows call order.
  ProcessStart("/bin/echo", {"hello"});

  EXPECT_EQ(result.output, canned.output);
  EXPECT_EQ(Process::started(),
            (std::vector<ProcessStartRecord>{{"netstat", {"-an"}}, {"/bin/echo", {"hello"}}}));

  // Switching off keeps the list: the echo below really runs and the size stays 2.
  Process::Record(false);
  EXPECT_EQ(ProcessStart("/bin/echo", {"hello"}).output, "hello\n");
  EXPECT_EQ(Process::started().size(), 2u);
}

}  // namespace
}  // namespace engine
