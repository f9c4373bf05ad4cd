/*
 * Runs the SDK from a Lua script against a local TLS peer. The constructor resets the shared
 * state, starts the peer, writes the package files with the peer's address and starts the content.
 * The test then lets the script initialise the SDK and query roles, steps the engine until the
 * answer arrives, and reports an order id through the platform callback.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "launcher/launcher_test_content.h"
#include "platform/engine/frame_stepping.h"
#include "platform/engine/game_object.h"
#include "platform_sdk/platform_test_support.h"
#include "platform_sdk/sdk_test_fixture.h"
#include "tests/peers/sdk_server.h"
#include "tests/peers/ws_test_authority.h"

namespace CorvelFramework {
namespace {

using reflect::Value;

// Scripts start the SDK on packed content, query roles from the TLS SDK peer and get the
// platform's reports in their result callback.
class PlatformLuaTest : public Mox::Dravel::LuaHostTest {
 protected:
  PlatformLuaTest() {
    // Also resets the trust store, so it must run before the test authority is added below.
    ResetSdkState();
    RegisterPlatformTestTypes();
    TestPlatformHandler::instance().Clear();
    engine::TrustStore::AddAuthority(authority.certificatePem());
    // The peer must exist before the configuration is written, because its address goes into
    // "server_url"; the role key pair is the same one the configuration names.
    server = std::make_unique<peers::SdkServer>(authority, "a", "s");
    server->SetRoleKey("app-1", "key-1");
    engine::Application::SetDataPath((root / "shipped").string());
    engine::GameObject::Create("Canvas");
    Write("package/cvdk_config.json", R"({"cvdk_conf_id": 1, "server_url": ["u"]})");
    Write(
        "package/cvdk_module_config.json",
        R"({"config_sdk": {"jar_name": "CVConfigModule", "sdk_list": [{"jar_name": "c", "extr": {}}]},
              "platform_sdk": {"jar_name": "CVPlatformModule", "sdk_list": [{"jar_name": "TestPlatformHandler", "extr": {}}]},
              "server_sdk": {"jar_name": "CVGServerModule", "sdk_list": [{"jar_name": "gs", "extr":
                {"server_url": ")" +
            server->Url() + R"(", "app_id": "app-1", "app_key": "key-1"}}]}})");
    StartContent();
    Host().Initialize();
  }
  ~PlatformLuaTest() override {
    // Checked at teardown, so it covers the requests of the whole test.
    EXPECT_EQ(server->Rejected(), 0u);
    ResetSdkState();
    TestPlatformHandler::instance().Clear();
  }

  peers::WsTestAuthority authority;
  std::unique_ptr<peers::SdkServer> server;
};

TEST_F(PlatformLuaTest, ARoleQueryAndAnOrderIdReachTheScriptsCallback) {
  Eval(R"(
      results = {}
      local sdk = host.CorvelFramework.Corvel.GetInstance()
      sdk:Init("SdkHost", "onMsg", function(m, f, r)
        results[#results + 1] = m .. "|" .. f .. "|" .. r
      end)
      sdk:Call("server_sdk", "queryGameRoles", '{"uuid": "u1", "op_group": "g1"}'))");
  // The answer comes in later frames, so the engine is stepped until the callback has stored a
  // row.
  ASSERT_TRUE(engine::StepUntil(engine, [] { return Eval("return #results") == Value(1); }));
  // "data" is JSON text inside JSON, hence the escaped quotes; a role's missing user_id and extend
  // appear as null.
  EXPECT_EQ(
      Eval("return results[1]"),
      Value(
          R"(server_sdk|queryGameRoles|{"code":200,"data":"[{\"app_id\":\"app-1\",\"uuid\":\"u1\",\"user_id\":null,\"server_id\":\"s1\",\"name\":\"hero\",\"op_group\":\"g1\",\"extend\":null,\"level\":12,\"vip\":0,\"offline_time\":0}]","msg":"成功"})"));
  EXPECT_THAT(TestPlatformHandler::instance().calls,
              ::testing::ElementsAre("init {}", "setGameObjectName null"));

  // The numeric order_id 12 comes back as the text "12", and the result has no "msg" key.
  Eval(R"(host.CorvelFramework.CVPlatformCallback.CorvelPayOrderIdPlatform(
              200, '{"order_id": 12, "real_pid": "p"}'))");
  EXPECT_EQ(Eval("return results[2]"),
            Value(R"(platform_sdk|payOrderId|{"code":200,"data":"12"})"));
}

}  // namespace
}  // namespace CorvelFramework
