/*
 * Checks the statistics events as the fake platform layer receives them, from the call's arguments
 * down to the JSON nested inside the event. Each test gets a bridge from the fixture, reports
 * events and parses what was recorded. The parsing uses ordered_json, because the order of members
 * is part of what is checked and the plain json type would sort them by name.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "native_bridge/zenk.h"
#include "native_bridge/zenk_test_fixture.h"

namespace {

using Code = Zenk::E_LOG_CODE;
using LogType = Zenk::LOG_TYPE_ENUM;

// The events the layer received, as (function, event JSON).
std::vector<std::pair<std::string, nlohmann::ordered_json>> Events(
    const java::FakePlatformLayer& layer) {
  // The three arguments of a recorded "call" are module, function and event text. The module is
  // checked here, so the tests need to look only at the other two.
  std::vector<std::pair<std::string, nlohmann::ordered_json>> events;
  for (const auto& call : layer.CallsOf("call")) {
    EXPECT_EQ(std::get<std::string>(call.args[0]), "stat_sdk");
    events.emplace_back(std::get<std::string>(call.args[1]),
                        nlohmann::ordered_json::parse(std::get<std::string>(call.args[2])));
  }
  return events;
}

long long NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TEST_F(ZenkTest, AnEventKeepsItsMemberOrderAndStampsTheTimeIntoItsParameters) {
  Zenk& bridge = Bridge();
  const long long before = NowSeconds();
  // "time" stands in the middle with an old value, which tells replacing in place apart from
  // removing it and appending a new one at the end.
  bridge.reportLogInfo(LogType::LAUNCH, Code::LOADING_FILE_SUCCESS,
                       Zenk::LogParams{{"file", "ui/main"}, {"time", "old"}, {"percent", "50"}});
  const auto events = Events(*layer);
  ASSERT_EQ(events.size(), 1u);
  const nlohmann::ordered_json& event = events[0].second;
  std::vector<std::string> members;
  for (const auto& [key, value] : event.items()) members.push_back(key);
  EXPECT_EQ(members,
            (std::vector<std::string>{"topic", "log_type", "type_name", "sub_type", "extra"}));
  EXPECT_EQ(event["topic"], "client");
  EXPECT_EQ(event["log_type"], 1);
  EXPECT_EQ(event["type_name"], "加载文件成功");
  EXPECT_EQ(event["sub_type"], 1012);

  ASSERT_TRUE(event["extra"].is_string()) << "the parameters travel as JSON text";
  const auto extra = nlohmann::ordered_json::parse(event["extra"].get<std::string>());
  std::vector<std::string> keys;
  for (const auto& [key, value] : extra.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"file", "time", "percent"}))
      << "time replaced in place";
  EXPECT_EQ(extra["file"], "ui/main");
  // The stamp has whole seconds, as do both bounds, so it must lie between the clock read before
  // the report and the one read now, even if a second passes in between.
  const long long stamped = std::stoll(extra["time"].get<std::string>());
  EXPECT_GE(stamped, before);
  EXPECT_LE(stamped, NowSeconds());
}

TEST_F(ZenkTest, ImmediateEventsGoThroughReportOnceAndCodesWithoutLabelHaveNullNames) {
  Zenk& bridge = Bridge();
  bridge.reportLogInfo(LogType::LAUNCH, Code::SHOW_LOADING_LAYER_SUCCESS, std::nullopt, true);
  // LAUNCH is 1000, a code without a label, while the type EXCEPTION is 20: the two numbers are
  // written independently of each other.
  bridge.reportLogInfo(LogType::EXCEPTION, Code::LAUNCH, std::nullopt, false);
  const auto events = Events(*layer);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].first, "reportOnce");
  EXPECT_EQ(events[0].second["type_name"], "显示加载层成功");
  EXPECT_EQ(events[1].first, "report");
  EXPECT_TRUE(events[1].second["type_name"].is_null());
  EXPECT_EQ(events[1].second["log_type"], 20);
  const auto extra = nlohmann::ordered_json::parse(events[1].second["extra"].get<std::string>());
  EXPECT_EQ(extra.size(), 1u) << "a new dictionary with only the time";
  EXPECT_TRUE(extra.contains("time"));
}

TEST_F(ZenkTest, OffAndroidNoEventIsSentAndAnUnwritableEventIsDropped) {
  Zenk& offAndroid = Bridge(engine::RuntimePlatform::IPhonePlayer);
  offAndroid.reportLogInfo(LogType::LAUNCH, Code::LOADING_FINISHED, std::nullopt, true);
  EXPECT_TRUE(layer->calls().empty());

  // Bridge installs a new fake layer and replaces the pointer, so the last check of recorded calls
  // looks at the Android run alone.
  Zenk& android = Bridge();
  // The bytes FF FE are never valid UTF-8, so serialising throws before Call is reached: nothing
  // is recorded and only the log line remains.
  EXPECT_NO_THROW(android.reportLogInfo(LogType::LAUNCH, Code::LOADING_FILE_START,
                                        Zenk::LogParams{{"file", "\xff\xfe"}}, false));
  EXPECT_TRUE(layer->calls().empty());
  EXPECT_TRUE(log.Contains(engine::LogType::Log, "invalid UTF-8"));
}

}  // namespace
