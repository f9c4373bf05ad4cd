/*
 * Checks that reports count only after Init and that settings and reports read back as given.
 */
#include "platform/crash_report/crash_report_agent.h"

#include <gtest/gtest.h>

namespace {

using crash_report::CrashReportAgent;

class CrashReportAgentTest : public ::testing::Test {
 protected:
  // The state is static and outlives each test, so it is reset on both sides: before, against
  // leftovers from elsewhere, and after, to leave none behind.
  CrashReportAgentTest() { CrashReportAgent::Reset(); }
  ~CrashReportAgentTest() override { CrashReportAgent::Reset(); }
};

TEST_F(CrashReportAgentTest, ExceptionsBeforeInitAreDropped) {
  CrashReportAgent::ReportException("early", "m", "s");
  EXPECT_TRUE(CrashReportAgent::reports().empty());
}

TEST_F(CrashReportAgentTest, RecordsTheSettingsAndEveryExceptionOnceStarted) {
  CrashReportAgent::Init("0a1b2c3d4e");
  CrashReportAgent::SetDebugMode(false);
  CrashReportAgent::EnableUnhandledExceptionHandler();
  CrashReportAgent::ReportException("title", "where", "stack");
  // The same exception again, to show that equal reports are not merged.
  CrashReportAgent::ReportException("title", "where", "stack");

  EXPECT_EQ(CrashReportAgent::appId(), "0a1b2c3d4e");
  EXPECT_FALSE(CrashReportAgent::debugMode());
  EXPECT_TRUE(CrashReportAgent::handlesUnhandledExceptions());
  const CrashReportAgent::Report expected{"title", "where", "stack"};
  EXPECT_EQ(CrashReportAgent::reports(),
            (std::vector<CrashReportAgent::Report>{expected, expected}));
}

}  // namespace
