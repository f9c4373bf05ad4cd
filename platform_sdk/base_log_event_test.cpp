/*
 * Checks how a BaseLogEvent turns into an ordered dictionary and how it takes members from a map
 * of named values. The first test fixes the whole text of the dictionary, so order, kinds and
 * defaults are covered at once. The second runs a table of inputs, each on a fresh event whose
 * tested members start at 5, so a refused value shows up as an unchanged 5.
 */
#include "platform_sdk/base_log_event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "platform/engine/log.h"
#include "platform_sdk/text_form.h"

namespace CorvelFramework {
namespace {

// Integer members come first and text members after them, with extra last. Adding, moving or
// renaming a member changes this text.
TEST(BaseLogEventTest, TheDictionaryHoldsEveryMemberInOrder) {
  BaseLogEvent event;
  event.op_id = 3;
  event.extra = "x";
  const reflect::Map dictionary = event.ToDictionary();
  EXPECT_EQ(TextForm(reflect::Value(dictionary)),
            R"({"app_id":0,"channel":0,"event_time":0,"jailbreak":0,"notify":0,"op_id":3,)"
            R"("server_id":0,"log_type":0,"sub_type":0,"device_cookie":"","device_id":"",)"
            R"("device_name":"","factory":"","idfv":"","language":"","latitude":"",)"
            R"("longitude":"","model":"","net_operator":"","net_type":"","os":"",)"
            R"("package_name":"","phone_number":"","resolution":"","version":"","uuid":"",)"
            R"("user_id":"","topic":"","type_name":"","extra":"x"})");
}

TEST(BaseLogEventTest, TheMemberRuleConvertsInRangeAndLogsWhatDoesNot) {
  struct Case {
    const char* key;
    reflect::Value value;
    const char* expected;  // the member's text form afterwards
    const char* logged;    // the error logged, or "" for none
  };
  // Text may have spaces around the number but nothing after it, and 9.6 rounds to 10. 2147483648
  // is one above the 32-bit maximum. As a double, 9223372036854775807.0 becomes 2^63, one too
  // many, so it is refused although the same digits as text pass. Nil empties a text member but is
  // an error for an integer.
  const Case cases[] = {
      {"op_id", "9", "9", ""},
      {"op_id", " -12 ", "-12", ""},
      {"op_id", 9.6, "10", ""},
      {"op_id", true, "1", ""},
      {"op_id", "x", "5", "Field op_id赋值失败: \"x\" is not an integer"},
      {"op_id", "9x", "5", "Field op_id赋值失败: \"9x\" is not an integer"},
      {"op_id", reflect::Value(), "5", "Field op_id赋值失败: \"\" is not an integer"},
      {"op_id", std::int64_t{2147483648}, "5",
       "Field op_id赋值失败: 2147483648 is out of the range of a 32-bit integer"},
      {"op_id", "-2147483649", "5",
       "Field op_id赋值失败: \"-2147483649\" is out of the range of a 32-bit integer"},
      {"op_id", 1e300, "5", "Field op_id赋值失败: "},
      {"op_id", std::numeric_limits<double>::quiet_NaN(), "5", "Field op_id赋值失败: "},
      {"op_id", reflect::List{}, "5", "Field op_id赋值失败: a list is not an integer"},
      {"server_id", "9223372036854775807", "9223372036854775807", ""},
      {"server_id", "9223372036854775808", "5",
       "Field server_id赋值失败: \"9223372036854775808\" is out of the range of a 64-bit integer"},
      {"server_id", 9223372036854775807.0, "5", "Field server_id赋值失败: "},
      {"user_id", 42, "42", ""},
      {"user_id", reflect::Value(), "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + TextForm(c.value));
    engine::LogCapture log;
    BaseLogEvent event;
    event.op_id = 5;
    event.server_id = 5;
    event.user_id = "5";
    reflect::Map p;
    p.Set("unknown", "ignored");
    p.Set(c.key, c.value);
    // A refused value must not stop the other members from being applied.
    p.Set("topic", "still applied");
    event.SetInfoObject(p);
    EXPECT_EQ(TextForm(*event.ToDictionary().Find(c.key)), c.expected);
    EXPECT_EQ(event.topic, "still applied");
    // An empty log here also proves that the unknown key is skipped silently.
    if (*c.logged == '\0') {
      EXPECT_TRUE(log.entries().empty());
    } else {
      EXPECT_TRUE(log.Contains(engine::LogType::Error, c.logged));
    }
  }
}

}  // namespace
}  // namespace CorvelFramework
