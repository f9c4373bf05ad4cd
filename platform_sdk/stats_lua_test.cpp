/*
 * Runs a Lua script through the host to show that data set by way of the Corvel facade turns up in
 * a new BaseLogEvent. The fixture writes the configuration and starts the host, and the test
 * compares one line of text.
 */
#include <gtest/gtest.h>

#include "launcher/launcher_test_content.h"
#include "platform/engine/game_object.h"
#include "platform_sdk/sdk_test_fixture.h"
#include "platform_sdk/stats_test_support.h"

namespace CorvelFramework {
namespace {

using reflect::Value;

// Scripts reach the statistics module and its event record through the generic access.
class StatsLuaTest : public Mox::Dravel::LuaHostTest {
 protected:
  StatsLuaTest() {
    ResetSdkState();
    // The handler is named only as text in the configuration below, so its class is registered
    // before the host starts.
    RegisterStatsTestTypes();
    engine::Application::SetDataPath((root / "shipped").string());
    engine::GameObject::Create("Canvas");
    Write("package/cvdk_config.json", R"({"cvdk_conf_id": 1})");
    Write("package/cvdk_module_config.json",
          R"({"config_sdk": {"jar_name": "CVConfigModule", "sdk_list": [{"jar_name": "c",
              "extr": {"op_id": 7, "game_id": "g1"}}]},
              "stat_sdk": {"jar_name": "CVStatsModule", "sdk_list": [{"jar_name": "TestStatsHandler",
              "extr": {"stat_url": "https://127.0.0.1:1", "app_id": "a", "client_key": "k"}}]}})");
    StartContent();
    Host().Initialize();
  }
  ~StatsLuaTest() override { ResetSdkState(); }
};

// The update's game_id "9" comes back as app_id and its role_id "r1" as user_id, while op_id 7
// comes from the configuration file. The last word checks that ToDictionary agrees with the field.
TEST_F(StatsLuaTest, AScriptUpdatesTheBaseDataAndReadsANewEvent) {
  EXPECT_EQ(Eval(R"(
      local sdk = host.CorvelFramework.Corvel.GetInstance()
      sdk:Init("SdkHost", "onMsg", function() end)
      sdk:Call("stat_sdk", "updateBaseServer", '{"game_id": "9", "role_id": "r1"}')
      local event = host.CorvelFramework.BaseLogEvent.GetLogInfoObject()
      return event.app_id .. " " .. event.user_id .. " " .. event.op_id .. " " ..
             event:ToDictionary().user_id)"),
            Value("9 r1 7 r1"));
}

}  // namespace
}  // namespace CorvelFramework
