/*
 * Runs Lua scripts against the SDK to check the full path: calls go from script to module, and
 * results come back into a Lua table. The fixture writes both configuration files and starts the
 * host, then kStart initialises the SDK with a callback that appends to results. The tests produce
 * results themselves by calling the module manager's callback directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "launcher/launcher_test_content.h"
#include "platform/engine/game_object.h"
#include "platform_sdk/sdk_test_fixture.h"

namespace CorvelFramework {
namespace {

using reflect::Value;

// Scripts reach the SDK through the generic access, on packed content with the SDK's files.
class CorvelLuaTest : public Mox::Dravel::LuaHostTest {
 protected:
  // SDK state is static and would survive from an earlier test, so it is reset first. The
  // configuration must be written before the content starts.
  CorvelLuaTest() {
    ResetSdkState();
    engine::Application::SetDataPath((root / "shipped").string());
    engine::GameObject::Create("Canvas");
    Write("package/cvdk_config.json", R"({"cvdk_conf_id": 1})");
    Write("package/cvdk_module_config.json",
          R"({"config_sdk": {"jar_name": "CVConfigModule", "sdk_list": [{"jar_name": "c",
              "extr": {"op_id": 7, "game_id": "g1", "extend1": {"channel": "cn-test"}}}]}})");
    StartContent();
    Host().Initialize();
  }
  // Runs before the base fixture's destructor, so the SDK state is reset while the base fixture
  // still exists.
  ~CorvelLuaTest() override { ResetSdkState(); }

  // The table results is global so that later Eval calls can read it.
  static constexpr const char* kStart = R"(
      results = {}
      local sdk = host.CorvelFramework.Corvel.GetInstance()
      sdk:Init("SdkHost", "onMsg", function(m, f, r)
        results[#results + 1] = m .. "|" .. f .. "|" .. r
      end)
      return sdk.isInit)";
};

TEST_F(CorvelLuaTest, ScriptsStartTheSdkAndUseItsUtilities) {
  EXPECT_EQ(Eval(kStart), Value(true));
  // The key channel sits inside extend1, not directly in extr, so this also covers the nested
  // lookup.
  EXPECT_EQ(Eval(R"(return host.CorvelFramework.Corvel.GetInstance():CallString(
                       "config_sdk", "getValue", '{"key": "channel"}'))"),
            Value("cn-test"));
  // The accented letters in the key make the digest depend on how text becomes bytes.
  EXPECT_EQ(Eval(R"(return host.CorvelBasecore.CVUtil.BASE64HMACSHA256(
                       "appID=app-7&time=1700000000", "clé-secrète"))"),
            Value("9HOLj+exDhAO9z5p0aK8BPOKjHDxDbk+onT/Ibg2lMg="));
  const Value id = Eval("return host.CorvelBasecore.CVUtil.GetDeviceId()");
  // The id must be the stored one, not a value made up for each call.
  EXPECT_EQ(id, Value(engine::PlayerPrefs::GetString(CorvelBasecore::CVUtil::kDeviceIdKey)));
  // Keys come out sorted although b is given first, and a space becomes %20 rather than a plus.
  EXPECT_EQ(Eval(R"(return host.CorvelBasecore.CVUtil.AssembleParam({b = "x y", a = 1}, true))"),
            Value("a=1&b=x%20y"));
  EXPECT_EQ(Eval("return host.CorvelFramework.CorvelFunc.FUNC_OPEN_CUSOMER_SERVICE"),
            Value("openCustomerService"));

  CVModuleManager::instance().callback("platform_sdk", "init", R"({"code":200})");
  EXPECT_EQ(Eval("return results[1]"), Value(R"(platform_sdk|init|{"code":200})"));
}

TEST_F(CorvelLuaTest, ACallbackOfAClosedStateIsDroppedAndANewStatesInitGetsLaterResults) {
  Eval(kStart);
  // The SDK still holds a callback into the Lua state that closes here.
  Host().Destroy();
  CVModuleManager::instance().callback("platform_sdk", "init", "first");
  CVModuleManager::instance().callback("platform_sdk", "init", "second");
  int warnings = 0;
  for (const auto& entry : log.entries()) {
    warnings += entry.type == engine::LogType::Warning &&
                entry.text.find("after its Lua state was closed") != std::string::npos;
  }
  // Two results arrive but only one warning is expected.
  EXPECT_EQ(warnings, 1);

  Host().Initialize();
  Eval(kStart);
  CVModuleManager::instance().callback("platform_sdk", "login", "third");
  // A count of 1 shows that the dropped results were not kept for the new state.
  EXPECT_EQ(Eval("return #results .. ' ' .. results[1]"), Value("1 platform_sdk|login|third"));
}

}  // namespace
}  // namespace CorvelFramework
