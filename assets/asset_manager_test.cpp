/*
 * Runs the asset manager against content made by the real packer, so requests go through the
 * loaders and a started catalogue. Each fixture writes its source files, packs them and starts the
 * catalogue in SetUp. The tests then issue requests, step the engine so that asynchronous work can
 * end, and read the loaders' reference counts through the base fixture. Completion counters run on
 * through a test, so an unchanged count shows that a later request did not call back.
 */
#include "assets/asset_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/asset_test_content.h"
#include "platform/engine/text_asset.h"
#include "tools/ui_pack/ui_packer.h"
#include "ui/toolkit/g_object.h"
#include "ui/toolkit/shader_config.h"
#include "ui/toolkit/ui_package.h"
#include "ui/ui_root.h"

namespace Mox::Dravel {
namespace {

using engine::Object;

class AssetManagerTest : public AssetContentTest {
 protected:
  void SetUp() override {
    Write("main.lua", "print('main')");
    WritePng("ui/login/bg.png", 4, 2);
    Write("ui/login/panel.prefab", R"({"name": "panel", "children": [{"name": "title"}]})");
    Write("t/a.txt", "a");
    pack::PackOptions options;
    // Ties the label to a key prefix; the label preload test relies on it to reach both files
    // under ui/login/.
    options.labels = {{"login", "ui/login/"}};
    PackAndStart(options);
  }

  static AssetManager& Assets() { return AssetManager::Instance(); }
};

TEST_F(AssetManagerTest, PreloadAssetsCallsBackOnceWhenEveryEntryEnded) {
  int completions = 0;
  // Four entries with one duplicate and one key that is not in the content; the batch still ends
  // exactly once.
  Assets().PreloadAssets(std::vector<std::string>{"main.lua", "t/a.txt", "main.lua", "t/none"},
                         [&] { ++completions; });
  // The callback must not run inside the call itself, so nothing has completed before the first
  // frame.
  EXPECT_EQ(completions, 0);
  Step(10);
  EXPECT_EQ(completions, 1) << "failures and duplicates count as ended entries";
  // The key is listed twice and each listing takes its own reference, which makes 2.
  EXPECT_EQ(Refs("main.lua"), 2u);

  // The counter stays at 1 from the first batch. A caller that waits for the callback has to
  // handle an empty list itself.
  Assets().PreloadAssets(std::vector<std::string>{}, [&] { ++completions; });
  Step(2);
  EXPECT_EQ(completions, 1) << "an empty list never completes";
}

TEST_F(AssetManagerTest, ALabelPreloadCompletesOncePerLocatorThatKnowsIt) {
  int completions = 0;
  Assets().PreloadAssets(std::string("login"), [&] { ++completions; });
  Step(5);
  // Two files are loaded but the callback runs once, because completion follows the label lookup
  // and not the single assets.
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(Refs("ui/login/bg.png"), 1u);
  EXPECT_EQ(Refs("ui/login/panel.prefab"), 1u);

  // A label that nothing knows gives no callback at all, so the count from the first preload
  // stays.
  Assets().PreloadAssets(std::string("nobody"), [&] { ++completions; });
  Step(5);
  EXPECT_EQ(completions, 1);
}

TEST_F(AssetManagerTest, LoadAssetsSyncAnswersPerKeyAndCountsEveryKey) {
  std::vector<Object*> assets =
      Assets().LoadAssetsSync<Object>({"main.lua", "t/unknown.txt", "t/a.txt"});
  ASSERT_EQ(assets.size(), 3u);
  EXPECT_NE(assets[0], nullptr);
  EXPECT_EQ(assets[1], nullptr);
  EXPECT_NE(assets[2], nullptr);
  // The count belongs to the loader of a key, not to a loaded asset, so the key that failed holds
  // a reference too.
  for (const char* key : {"main.lua", "t/unknown.txt", "t/a.txt"}) EXPECT_EQ(Refs(key), 1u) << key;
}

TEST_F(AssetManagerTest, InstancesAreCopiesOfTheTemplateAndKeepItsReference) {
  engine::GameObject* instance = Assets().InstantiateSync("ui/login/panel.prefab");
  ASSERT_NE(instance, nullptr);
  EXPECT_FALSE(instance->isTemplate());
  EXPECT_EQ(instance->name(), "panel(Clone)");

  engine::GameObject* later = nullptr;
  Assets().InstantiateAsync("ui/login/panel.prefab",
                            [&](engine::GameObject* made) { later = made; });
  // No frame is stepped between the request and this check, so the callback must have run inside
  // InstantiateAsync.
  ASSERT_NE(later, nullptr) << "a loaded template answers at once";
  EXPECT_NE(later, instance);
  Assets().FreeGameObject(instance);
  Step();
  // The two instantiations took one reference each. Freeing one instance and stepping a frame
  // leaves both, so the count is still 2.
  EXPECT_EQ(Refs("ui/login/panel.prefab"), 2u) << "destroying an instance releases nothing";

  // A failed instantiation returns null and yet leaves one reference on its key.
  EXPECT_EQ(Assets().InstantiateSync("t/none.prefab"), nullptr);
  EXPECT_EQ(Refs("t/none.prefab"), 1u);
}

TEST_F(AssetManagerTest, AScriptCallbackGetsTheAssetAndTheKey) {
  std::string key;
  Object* asset = nullptr;
  // Naming the callback type states which signature is meant, the one that receives the asset
  // together with its key.
  Assets().LoadAssetAsync("main.lua",
                          AssetManager::ObjectKeyCallback(
                              [&](Object* a, const std::string& k) { asset = a, key = k; }));
  Step(3);
  ASSERT_NE(dynamic_cast<engine::TextAsset*>(asset), nullptr);
  EXPECT_EQ(key, "main.lua");
  engine::Sprite* sprite = Assets().LoadSpriteSync("ui/login/bg.png");
  ASSERT_NE(sprite, nullptr) << "a texture loads as a sprite";
}

TEST_F(AssetManagerTest, KeysAndDependenciesComeFromTheCatalogue) {
  EXPECT_TRUE(Assets().IsKeyExists("main.lua"));
  EXPECT_FALSE(Assets().IsKeyExists("t/none.txt"));
  EXPECT_FALSE(Assets().getDependentABByKey("ui/login/bg.png").empty());

  // Reset reaches the process-wide catalogue as well: a key found a moment ago is unknown until
  // the catalogue is started again.
  Assets().Reset();
  EXPECT_FALSE(Assets().IsKeyExists("main.lua"));
  EXPECT_FALSE(catalog::Catalog::Instance().hasStartedInitialization());
}

// UI packages made by the real UI packer, packed with the rest of the content.
class UIPackagePreloadTest : public AssetContentTest {
 protected:
  // The UI packer has to put its output into root / "source" before PackAndStart packs that
  // folder, otherwise the UI packages would be absent from the content.
  void SetUp() override {
    for (const std::string name : {"Login", "Main"}) {
      const auto folder = root / "ui_source" / name;
      std::filesystem::create_directories(folder);
      std::ofstream(folder / uipack::UIPacker::kDescriptionFile)
          << R"({"components": [{"name": "Panel", "width": 4, "height": 4}]})";
      const uipack::UIPacker::Result packed = uipack::UIPacker::Pack(folder, root / "source");
      ASSERT_TRUE(packed.ok()) << packed.error;
    }
    PackAndStart();
  }
};

TEST_F(UIPackagePreloadTest, CountsReferencesAndReportsProgress) {
  // The component must exist before the preload, as the package counts are read through
  // UIRoot::instance further down.
  engine::GameObject::Create("UIRoot")->AddComponent<UIRoot>();
  std::vector<int> progress;
  AssetManager::Instance().PreloadUIPackages({"Login", "Main", "Login"}, true,
                                             [&](int count) { progress.push_back(count); });
  Step(5);
  // Progress counts list entries and not distinct packages: the repeated "Login" is reported as
  // the third step.
  EXPECT_EQ(progress, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(UIRoot::instance->packageRefCount("Login"), 2);
  ASSERT_NE(Loomkit::UIPackage::GetByName("Main"), nullptr);
  EXPECT_NE(Loomkit::UIPackage::CreateObject("Main", "Panel"), nullptr);
  // The package keeps its own count in UIRoot, while the loader of its description file holds no
  // reference once the preload has ended.
  EXPECT_EQ(Refs("LOOM/Login/Login_lmk.bytes"), 0u);
  Loomkit::UIPackage::RemoveAllPackages();
}

TEST_F(AssetManagerTest, StartUpHooksTheToolkitShaderLookupAndCompletesWithoutCatalogue) {
  // Undoes the start made by SetUp and then deletes the shipped package, so Initialize finds no
  // content to start on.
  catalog::Catalog::ResetInstance();
  std::filesystem::remove_all(root / "shipped");
  engine::Shader::Register("Custom/UI");
  bool completed = false;
  Assets().Initialize([&] { completed = true; });
  // The frame limit turns a completion that never comes into a failed check instead of an endless
  // loop.
  for (int frame = 0; frame < 10 && !completed; ++frame) Step();
  EXPECT_TRUE(completed);
  // The hook must be set before the next line calls it, hence the fatal check.
  ASSERT_TRUE(Loomkit::ShaderConfig::Get);
  EXPECT_EQ(Loomkit::ShaderConfig::Get("Custom/UI"), engine::Shader::Find("Custom/UI"));
}

TEST_F(AssetManagerTest, TheMemoryProbeFailsWithoutAJavaBridge) {
  // Without a bridge the probe reports -1, which cannot be mistaken for a memory size, and writes
  // a log line.
  EXPECT_EQ(AssetManager::GetUsedPssMemory(), -1);
  EXPECT_TRUE(log.Contains("[memory]"));
}

TEST_F(AssetManagerTest, ShaderWarmUpCompletesWithOrWithoutTheVariants) {
  int completions = 0;
  Assets().PreloadShaderVariants([&] { ++completions; });
  // The completion runs within the call, since no frame is stepped before the check.
  EXPECT_EQ(completions, 1);
}

}  // namespace
}  // namespace Mox::Dravel
