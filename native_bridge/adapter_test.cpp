/*
 * Checks the adapter's static calls directly, with a log capture to see what they write. The start
 * time and platform name are shared statics, so the fixture puts them back after each test.
 */
#include "native_bridge/adapter.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/engine/log.h"

namespace {

class AdapterTest : public ::testing::Test {
 protected:
  // Without this, a start time moved back or a platform set to "ios" would carry over into the
  // next test.
  ~AdapterTest() override {
    Adapter::Init();
    Adapter::Platform.clear();
  }
  engine::LogCapture log;
};

TEST_F(AdapterTest, DumpDeltaGivesTheSecondsSinceStartAndLogsOnlyWhenAsked) {
  // With the start 90 seconds back, the upper bound of 150 leaves a slow run 60 seconds of slack.
  Adapter::s_startDT = Adapter::Clock::now() - std::chrono::seconds(90);
  const double quiet = Adapter::dumpDelta("boot", false);
  EXPECT_GE(quiet, 90.0);
  EXPECT_LT(quiet, 150.0);
  EXPECT_TRUE(log.entries().empty());
  EXPECT_GE(Adapter::dumpDelta("boot", true), quiet);
  EXPECT_TRUE(log.Contains("costDelta: tag=boot, delta="));
  Adapter::Init();
  EXPECT_LT(Adapter::dumpDelta("boot", false), 90.0);
}

TEST_F(AdapterTest, SensitiveWordsAlwaysPassUnchanged) {
  // Empty callbacks are accepted and simply not called.
  EXPECT_NO_THROW(Adapter::SensitiveWordCheck("word", nullptr, nullptr));
  bool passed = false;
  Adapter::SensitiveWordCheck(
      "word", [&](bool ok) { passed = ok; }, [](const std::string&) { FAIL() << "never called"; });
  EXPECT_TRUE(passed);

  // Starting at -1 makes the later check for 0 prove that the callback ran.
  int code = -1;
  std::string content;
  Adapter::ReplaceSensitiveWords("hello",
                                 [&](int c, const std::string& msg, const reflect::Map& result) {
                                   code = c;
                                   EXPECT_EQ(msg, "");
                                   EXPECT_EQ(result.Find("audit_result")->AsInt(), 0);
                                   content = result.Find("audit_content")->AsString();
                                 });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(content, "hello");
}

TEST_F(AdapterTest, IsIphoneOnlyForTheIosHost) {
  EXPECT_FALSE(Adapter::isIphone()) << "Platform stays empty on Android";
  Adapter::Platform = "ios";
  EXPECT_TRUE(Adapter::isIphone());
}

TEST_F(AdapterTest, RequestSubscribeNeedsIdsAndNeverCallsBack) {
  bool called = false;
  const auto callback = [&](int, int, const std::string&) { called = true; };
  EXPECT_NO_THROW(Adapter::requestSubscribe(R"({"ids": "a;b"})", callback));
  // The text is valid JSON, so the exception comes from the missing "ids" and reaches the caller.
  EXPECT_THROW(Adapter::requestSubscribe(R"({"other": 1})", callback), nlohmann::json::exception);
  EXPECT_FALSE(called);
}

}  // namespace
