/*
 * Sets up the whole SDK from a written configuration with a recording statistics handler, then
 * checks the upload settings, the base data and the calls the handler received. The module's state
 * is static, so a test can use a fresh CVStatsModule and still reach the handler set during
 * InitSdk. Errors are expected in the log rather than as exceptions.
 */
#include "platform_sdk/cv_stats_module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform_sdk/corvel.h"
#include "platform_sdk/cv_stat_http.h"
#include "platform_sdk/stats_test_fixture.h"

namespace CorvelFramework {
namespace {

using testing::ElementsAre;

class StatsModuleTest : public StatsTest {
 protected:
  StatsModuleTest() {
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
  }
  // The whole SDK set up from a package whose statistics entry names the handler.
  void InitSdk(const std::string& extr, const std::string& handlerName = "TestStatsHandler") {
    // The extr text becomes the parameter object of the handler's init, while op_id and game_id
    // from the config_sdk entry come back in the first updateBaseServer call.
    WriteConfig(R"({"config_sdk": )" +
                ModuleJson("CVConfigModule", R"({"op_id": 7, "game_id": "g1"})") +
                R"(, "stat_sdk": {"module_name": "m", "jar_name": "CVStatsModule", "sdk_list":)" +
                R"([{"jar_name": ")" + handlerName + R"(", "extr": )" + extr + "}]}}");
    Pack();
    Corvel::GetInstance().Init([](const std::string&, const std::string&, const std::string&) {});
  }
  static std::string Base(const char* key) {
    const reflect::Value* value = CVStatsModule::ServerD.Find(key);
    // The marker tells an absent key from one that holds empty text.
    return value != nullptr ? TextForm(*value) : "<none>";
  }
  static std::vector<std::string>& Calls() { return TestStatsHandler::instance().calls; }
};

TEST_F(StatsModuleTest, InitSetsTheUploadAndBaseDataAndTheHandler) {
  InitSdk(R"({"stat_url": "https://s", "app_id": "a1", "client_key": "k1"})");
  EXPECT_EQ(CVStatHttp::domain, "https://s");
  EXPECT_EQ(CVStatHttp::app_id, "a1");
  EXPECT_EQ(CVStatHttp::secret, "k1");
  EXPECT_EQ(Base("device_id"), CorvelBasecore::CVUtil::GetDeviceId());
  EXPECT_EQ(Base("device_cookie").size(), 11u);
  // The base data takes app_id from game_id in the configuration, while the upload setting takes
  // it from the statistics entry. That is why one is g1 and the other a1.
  EXPECT_EQ(Base("app_id"), "g1");
  EXPECT_EQ(Base("op_id"), "7");
  // The order counts too: the handler is initialised and given the base data before the first
  // event is reported.
  EXPECT_THAT(Calls(),
              ElementsAre(R"(init {"stat_url":"https://s","app_id":"a1","client_key":"k1"})",
                          R"(updateBaseServer {"game_id":"g1","op_id":"7"})",
                          "report 3 SDK初始化开始 3001 "));
}

TEST_F(StatsModuleTest, InitStopsAtAMissingKeyOrHandlerAndLogsIt) {
  struct Case {
    const char* extr;
    const char* handler;
    const char* domain;
    bool devicePair;
  };
  // The domain and the device pair show how far init got. A missing stat_url stops it at once, a
  // missing app_id after the domain is stored, and an unknown handler after the device pair is in
  // place.
  const Case cases[] = {
      {R"({"app_id": "a1", "client_key": "k1"})", "TestStatsHandler", "", false},
      {R"({"stat_url": "u", "client_key": "k1"})", "TestStatsHandler", "u", false},
      {R"({"stat_url": "u", "app_id": "a1", "client_key": "k1"})", "NoSuchHandler", "u", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extr + std::string(" ") + c.handler);
    ResetSdk();
    // Keeps a domain stored by the previous case from passing for this one's.
    CVStatHttp::setDomain("");
    log.Clear();
    Calls().clear();
    std::filesystem::remove_all(root / "source");
    InitSdk(c.extr, c.handler);
    EXPECT_TRUE(log.Contains("[Corvel]:init stat param handler:"));
    EXPECT_EQ(CVStatHttp::domain, c.domain);
    EXPECT_EQ(CVStatsModule::ServerD.Find("device_id") != nullptr, c.devicePair);
    EXPECT_THAT(Calls(), ElementsAre());
  }
  log.Clear();
  // The last case left no handler, so the report ends in the log and does not throw.
  CVStatsModule::GetInstance().report(R"({"log_type": 5})");
  EXPECT_TRUE(log.Contains("[Corvel]:stat report:"));
}

TEST_F(StatsModuleTest, UpdateBaseServerCopiesTheKnownKeysAsText) {
  InitSdk(R"({"stat_url": "u", "app_id": "a1", "client_key": "k1"})");
  Calls().clear();
  CVStatsModule module;
  module.updateBaseServer(
      R"({"game_id":"9","role_id":"r1","server_id":12,"channel":"3","uuid":"u-1","other":"x"})");
  EXPECT_EQ(Base("app_id"), "9");
  EXPECT_EQ(Base("user_id"), "r1");
  EXPECT_EQ(Base("server_id"), "12");
  EXPECT_EQ(Base("channel"), "3");
  EXPECT_EQ(Base("uuid"), "u-1");
  EXPECT_EQ(Base("other"), "<none>");
  EXPECT_EQ(Base("game_id"), "<none>");
  EXPECT_THAT(
      Calls(),
      ElementsAre(
          R"(updateBaseServer {"game_id":"9","role_id":"r1","server_id":12,"channel":"3","uuid":"u-1","other":"x"})"));
  const BaseLogEvent event = BaseLogEvent::GetLogInfoObject();
  // The base data holds the text 9 and 12; the event has them as numbers.
  EXPECT_EQ(event.app_id, 9);
  EXPECT_EQ(event.user_id, "r1");
  EXPECT_EQ(event.server_id, 12);

  module.updateBaseServer("not json");
  EXPECT_TRUE(log.Contains("[Corvel]:updateBaseServer stat param handler:"));
}

TEST_F(StatsModuleTest, ReportsHandTheHandlerDefaultsForMissingKeys) {
  InitSdk(R"({"stat_url": "u", "app_id": "a1", "client_key": "k1"})");
  Calls().clear();
  CVStatsModule module;
  module.report(R"({"log_type": 5, "type_name": "login", "extra": "e"})");
  module.reportOnce(R"({"sub_type": 2})");
  module.report("[1]");
  module.reportOnce(R"({"log_type": "x"})");
  // Two of the four calls arrive, because an array and a log_type of "x" fail before the handler
  // is invoked. In the second line the two spaces surround an empty type_name.
  EXPECT_THAT(Calls(), ElementsAre("report 5 login 0 e", "report 0  2 "));
  EXPECT_TRUE(log.Contains("[Corvel]:stat report:"));
  EXPECT_TRUE(log.Contains("[Corvel]:stat reportOnce:"));
}

TEST_F(StatsModuleTest, AnEventFromBadBaseDataKeepsTheMemberAndLogs) {
  InitSdk(R"({"stat_url": "u", "app_id": "a1", "client_key": "k1"})");
  CVStatsModule().updateBaseServer(R"({"op_id":"x"})");
  const BaseLogEvent event = BaseLogEvent::GetLogInfoObject();
  // The text x does not convert, so op_id keeps 0 and the error is logged, yet the event is still
  // built.
  EXPECT_EQ(event.op_id, 0);
  EXPECT_EQ(event.app_id, 0) << "g1 is no number either";
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Field op_id赋值失败: \"x\" is not an integer"));
}

TEST_F(StatsModuleTest, StartStoresTheDeviceId) {
  InitSdk(R"({"stat_url": "u", "app_id": "a1", "client_key": "k1"})");
  // A differing stored id shows that start replaces it, where init would keep it.
  CVStatsModule::ServerD.Set("device_id", "old");
  CVStatsModule().start();
  EXPECT_EQ(Base("device_id"), CorvelBasecore::CVUtil::GetDeviceId());
}

}  // namespace
}  // namespace CorvelFramework
