#include "launcher/script_binding_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/local_storage.h"
#include "launcher/launcher.h"
#include "launcher/launcher_test_content.h"
#include "platform/engine/game_object.h"
#include "platform/reflect/convert.h"

namespace Mox::Dravel {
namespace {

using reflect::Value;

class ScriptBindingConfigTest : public LuaHostTest {};

TEST_F(ScriptBindingConfigTest, ListCountsItsAdditionsAndDistinctTypes) {
  int additions = 0;
  for (const auto& entry : ScriptBindingConfig::LuaCallHostDict()) additions += entry.typeCount;
  EXPECT_EQ(additions, 221);
  EXPECT_EQ(ScriptBindingConfig::HostCallLua().size(), 44u);
  EXPECT_EQ(ScriptBindingConfig::BlackList().size(), 21u);
}

TEST_F(ScriptBindingConfigTest, LauncherShowsOnlyItsThreeMembers) {
  StartContent();
  Host().Initialize();
  engine::GameObject* root = engine::GameObject::Create("PersistRoot");
  Launcher* launcher = root->AddComponent<Launcher>();
  Host().LuaEnv()->Global().RawSet("launcher",
                                   reflect::ToValueIn(launcher, reflect::Registry::Global()));
  Host().DoString("launcher.hasSDKInit = true", "test");
  EXPECT_TRUE(launcher->hasSDKInit);
  EXPECT_EQ(Eval("return type(launcher.InitCrashReporter)"), Value("function"));
  EXPECT_EQ(Eval("return host.Launcher.Version"), Value()) << "hidden by the list";
}

TEST_F(ScriptBindingConfigTest, AssetManagerShowsAllButInitializeAndReset) {
  Write("cfg/item.lua", "return 1");
  StartContent();
  Host().Initialize();
  EXPECT_EQ(Eval("return host.Mox.Dravel.AssetManager.Instance:IsKeyExists('cfg/item.lua')"),
            Value(true));
  EXPECT_EQ(Eval("return host.Mox.Dravel.AssetManager.Instance.Initialize"), Value());
  EXPECT_EQ(Eval("return host.Mox.Dravel.AssetManager.Instance.Reset"), Value());
}

TEST_F(ScriptBindingConfigTest, ScriptsKeepSettingsAndHashFilesThroughTheCoreHelpers) {
  StartContent();
  Host().Initialize();
  Host().DoString(
      "local storage = host.Mox.Dravel.LocalStorage\n"
      "storage.SetValue('volume', '7')\n"
      "storage.Save()\n",
      "test");
  EXPECT_EQ(LocalStorage::GetValue("volume"), "7");
  EXPECT_EQ(Eval("return host.Mox.Dravel.LocalStorage.GetValue('volume')"), Value("7"));
  EXPECT_EQ(Eval("return host.Mox.Dravel.LocalStorage.GetValue('missing')"), Value());
  EXPECT_EQ(Eval("return host.Mox.Dravel.FileUtil.GetSteamingMd5('')"),
            Value("d41d8cd98f00b204e9800998ecf8427e"));
}

TEST_F(ScriptBindingConfigTest, BlackListGenHidesAssetManagersInitializeAndReset) {
  ScriptBindingConfig::RegisterScriptTypes(reflect::Registry::Global());
  std::vector<std::vector<std::string>> assetRows;
  for (auto& row : ScriptBindingConfig::BlackListGen()) {
    if (row[0] == "Mox.Dravel.AssetManager") assetRows.push_back(row);
  }
  ASSERT_EQ(assetRows.size(), 2u);
  EXPECT_EQ(assetRows[0][1], "Initialize");
  EXPECT_EQ(assetRows[0].size(), 3u) << "one parameter type";
  EXPECT_EQ(assetRows[1], (std::vector<std::string>{"Mox.Dravel.AssetManager", "Reset"}));
}

}  // namespace
}  // namespace Mox::Dravel
