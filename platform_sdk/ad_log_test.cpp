/*
 * Pins the JSON names, order and value kinds of AdLog, then what FromJson accepts and refuses. A
 * renamed or reordered row in Properties breaks the first test.
 */
#include "platform_sdk/ad_log.h"

#include <gtest/gtest.h>

#include "platform_sdk/text_form.h"

namespace CorvelFramework {
namespace {

TEST(AdLogTest, TheDictionaryUsesTheJsonNamesAndKinds) {
  AdLog log;
  // A single non-zero number shows that the value comes from the member itself and is written
  // without quotes.
  log.Param6 = 5;
  const std::string text = TextForm(reflect::Value(log.ToDictionary()));
  EXPECT_EQ(text,
            R"({"app_id":0,"event_id":0,"event_time":0,"dev_id":"","uuid":"","op_id":0,)"
            R"("role_id":"","pkg_name":"","channel":"","version":"","imi":"","aid":"","mac":"",)"
            R"("oid":"","ip":"","ifa":"","model":"","factory":"","ua":"","os":0,"os_version":"",)"
            R"("ts":0,"screen_bright":"","carrier":"","audio_volume":"","resolution":"",)"
            R"("net_type":"","geo":"","dev_name":"","lang":"","p1":"","p2":"","p3":"","p4":"",)"
            R"("p5":"","p6":5,"p7":0,"p8":0,"p9":0,"p10":0,"extra":""})");
}

TEST(AdLogTest, FromJsonReadsItsNamesAndRefusesWhatDoesNotFit) {
  // Covers the uint32 maximum, a null text, and an unknown name whose array value must not matter.
  const auto read = AdLog::FromJson(
      R"({"app_id": 3, "dev_id": "d", "os": 4294967295, "ts": 7, "p1": null, "p10": 9, "x": []})");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->AppID, 3);
  EXPECT_EQ(read->DeviceID, "d");
  EXPECT_EQ(read->Os, 4294967295u);
  EXPECT_EQ(read->Ts, 7u);
  EXPECT_EQ(read->Param1, "");
  EXPECT_EQ(read->Param10, 9u);

  // -1 and 4294967296 fall just outside the uint32 range on either side; the later cases have the
  // wrong kind.
  for (const char* bad : {"not json", "[1]", R"({"os": -1})", R"({"os": 4294967296})",
                          R"({"app_id": "3"})", R"({"dev_id": 5})", R"({"ts": 1.5})"}) {
    EXPECT_FALSE(AdLog::FromJson(bad)) << bad;
  }
}

}  // namespace
}  // namespace CorvelFramework
