/*
 * Drives the manager through real catalogue loads and checks its counts, totals, pool and log
 * lines. A test writes its files first, then calls PackAndStart, and only then loads. Texture
 * tests rely on the computed estimate, while the eviction tests preset sizes on small text files,
 * whose own estimate would be 0, so that totals of hundreds of MiB need no large content.
 */
#include "assets/asset_loader_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/asset_test_content.h"
#include "platform/engine/game_object.h"
#include "platform/engine/material.h"
#include "platform/engine/renderer.h"
#include "platform/engine/text_asset.h"

namespace Mox::Dravel {
namespace {

using engine::Object;
using engine::TextAsset;
using engine::Texture2D;

class AssetLoaderManagerTest : public AssetContentTest {
 protected:
  // Text keys "t/0.txt" ... for the tests that give loaders their sizes.
  void PackTexts(int count) {
    // Only writes the files: PackAndStart has to follow before they are loaded.
    for (int i = 0; i < count; ++i) Write(Text(i), "text " + std::to_string(i));
  }
  static std::string Text(int i) { return "t/" + std::to_string(i) + ".txt"; }

  // A first synchronous load of a key whose estimate is `size`: the real count and check run.
  static void LoadSized(const std::string& key, std::uint32_t size) {
    // The size has to be there before the load lands: calcAssetSize keeps a size that is not 0,
    // and the loaded hook then adds it to the total.
    AssetLoaderTestPeer::PresetSize(key, size);
    // A failed ASSERT leaves this helper only; the calling test runs on.
    ASSERT_NE(Manager().LoadAssetSync<TextAsset>(key), nullptr);
  }
  static void LoadAndPool(const std::string& key, std::uint32_t size) {
    LoadSized(key, size);
    // The load above took the key's one reference, so giving back 1 pools the loader. A key with
    // further references would stay live and fail the check below.
    Manager().ReleaseAsset(key, 1);
    ASSERT_TRUE(Manager().IsPooled(key));
  }
};

TEST_F(AssetLoaderManagerTest, EstimatesTexturesAndTemplatesOnly) {
  WritePng("img/big.png", 1024, 1024);
  Write("t/plain.txt", "plain");
  PackAndStart();

  ASSERT_NE(Manager().LoadAssetSync<Texture2D>("img/big.png"), nullptr);
  // 1024 x 1024 is 1048576 pixels; times 0.445 that is about 466616.3, and the conversion to an
  // integer drops the fraction.
  EXPECT_EQ(Manager().FindLoader("img/big.png")->size(), 466616u);
  EXPECT_EQ(Manager().totalMem(), 466616u);
  ASSERT_NE(Manager().LoadAssetSync<TextAsset>("t/plain.txt"), nullptr);
  // Text is neither a texture nor a template, so its size stays 0 and CountSize leaves the total
  // alone.
  EXPECT_EQ(Manager().FindLoader("t/plain.txt")->size(), 0u);
  EXPECT_EQ(Manager().totalMem(), 466616u);

  // The template's first renderer, found below the root, shows a 512 x 512 main texture.
  engine::GameObject* prefab = engine::GameObject::CreateTemplate("hero");
  engine::GameObject* body = engine::GameObject::CreateTemplate("body");
  body->transform()->SetParent(prefab->transform());
  auto* texture = engine.CreateObject<Texture2D>("skin", engine::DecodedImage{512, 512, {}, {}});
  auto* material = engine.CreateObject<engine::Material>(engine::Ref<engine::Shader>());
  material->SetMainTexture(texture);
  body->AddComponent<engine::Renderer>()->SetSharedMaterial(material);
  // Made without the manager, so it has no loaded hook and the manager's totals do not move.
  AssetLoader loader("hero.prefab");
  loader.calcAssetSize(prefab);
  // 262144 pixels times 0.445, doubled for a template, is about 233308.2.
  EXPECT_EQ(loader.size(), 233308u);
  EXPECT_TRUE(loader.prefab());

  AssetLoader bare("bare.prefab");
  bare.calcAssetSize(engine::GameObject::CreateTemplate("bare"));
  EXPECT_EQ(bare.size(), 0u) << "a template without a renderer has no estimate";
  // The flag is set before a renderer is looked for, so a template without an estimate still
  // counts towards the unload limit when it is evicted.
  EXPECT_TRUE(bare.prefab());
}

TEST_F(AssetLoaderManagerTest, AnAlwaysFailingKeyGetsFourAttemptsAndOneNullCallback) {
  Write("t/broken.txt", "never read");
  PackAndStart();
  catalog::Catalog::Instance().FailAlways("t/broken.txt");

  int calls = 0;
  // Starts as a real object, so a null afterwards must have come from the callback.
  Object* received = engine.CreateObject<TextAsset>("marker", std::vector<std::uint8_t>{});
  Manager().LoadAssetAsync<Object>("t/broken.txt", std::function<void(Object*)>([&](Object* asset) {
                                     ++calls;
                                     received = asset;
                                   }));
  // The completion has not arrived yet. The retries later keep this one reference and do not add
  // their own.
  EXPECT_EQ(Refs("t/broken.txt"), 1u) << "counted while loading";
  Step(10);

  EXPECT_EQ(calls, 1);
  EXPECT_EQ(received, nullptr);
  EXPECT_EQ(Refs("t/broken.txt"), 0u) << "the request's reference is given back";
  // The loader stays in the live map with no references, and the next request for the key would
  // start a new load.
  EXPECT_EQ(Status("t/broken.txt"), AssetLoaderStatus::NONE);
  for (int retry = 0; retry < 3; ++retry) {
    EXPECT_TRUE(
        log.Contains(engine::LogType::Warning,
                     "[Loader] LoadAssetAsync t/broken.txt fail: retry=" + std::to_string(retry)));
  }
  // The first attempt and two retries fail with counts 0, 1 and 2 and log a warning. The fourth
  // attempt fails at 3, the limit, and logs the error instead.
  EXPECT_FALSE(log.Contains("retry=3"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "[Loader] LoadAssetAsync t/broken.txt fail."));
}

TEST_F(AssetLoaderManagerTest, ReleasingBelowTheCountKeepsTheLoaderLiveAndAtItPoolsIt) {
  Write("t/a.txt", "a");
  PackAndStart();
  for (int i = 0; i < 3; ++i) ASSERT_NE(Manager().LoadAssetSync<TextAsset>("t/a.txt"), nullptr);

  // 2 is below the 3 references held, so 1 is left and the loader keeps its status.
  Manager().ReleaseAsset("t/a.txt", 2);
  EXPECT_EQ(Refs("t/a.txt"), 1u);
  EXPECT_TRUE(Manager().HasLoader("t/a.txt"));
  // Giving back more than is held is cut off at 0: 5 against 1 pools the loader just as 1 would.
  Manager().ReleaseAsset("t/a.txt", 5);
  EXPECT_FALSE(Manager().HasLoader("t/a.txt"));
  EXPECT_TRUE(Manager().IsPooled("t/a.txt"));
  EXPECT_EQ(Status("t/a.txt"), AssetLoaderStatus::DISPOSED);
  Manager().ReleaseAsset("t/a.txt", 1);
  EXPECT_TRUE(Manager().IsPooled("t/a.txt")) << "releasing a pooled key does nothing";
  Manager().ReleaseAsset("t/never.txt", 1);
  // A release looks the key up in the live map only and does not create a loader for it.
  EXPECT_EQ(Manager().FindLoader("t/never.txt"), nullptr);
}

TEST_F(AssetLoaderManagerTest, APooledKeyIsRevivedWithoutCatalogueWork) {
  WritePng("img/big.png", 1024, 1024);
  PackAndStart();
  Texture2D* first = Manager().LoadAssetSync<Texture2D>("img/big.png");
  ASSERT_NE(first, nullptr);
  Manager().ReleaseAsset("img/big.png", 1);
  EXPECT_EQ(Manager().unUsedMem(), 466616u);

  // A revived key answers at once, even while the catalogue holds every operation back.
  catalog::Catalog::Instance().SetCompletionMode(catalog::Catalog::CompletionMode::Held);
  Texture2D* again = nullptr;
  Manager().LoadAssetAsync<Texture2D>(
      "img/big.png", std::function<void(Texture2D*)>([&](Texture2D* t) { again = t; }));
  EXPECT_EQ(again, first);
  // No held operation means the request started none: Reuse found the earlier one finished and
  // successful.
  EXPECT_EQ(catalog::Catalog::Instance().heldCount(), 0);
  EXPECT_EQ(Status("img/big.png"), AssetLoaderStatus::LOADED);
  EXPECT_EQ(Manager().unUsedMem(), 0u);
  // Unchanged by pooling and revival, which move only the unused total.
  EXPECT_EQ(Manager().totalMem(), 466616u);
}

TEST_F(AssetLoaderManagerTest, AnAlreadyLoadedKeyAnswersInsideTheCallAndCountsAReference) {
  WritePng("img/big.png", 1024, 1024);
  PackAndStart();
  ASSERT_NE(Manager().LoadAssetSync<Texture2D>("img/big.png"), nullptr);

  std::string key;
  Object* asset = nullptr;
  Manager().LoadAssetAsync<Object>(
      "img/big.png", std::function<void(Object*, const std::string&)>(
                         [&](Object* a, const std::string& k) { asset = a, key = k; }));
  // The asset was loaded as a texture and is asked for as its base type, so the cast in the
  // callback succeeds.
  EXPECT_NE(asset, nullptr);
  EXPECT_EQ(key, "img/big.png");
  EXPECT_EQ(Refs("img/big.png"), 2u);
  // A loaded key is answered without going through Loaded, so the hook that counts sizes does not
  // run again.
  EXPECT_EQ(Manager().totalMem(), 466616u) << "no second count of the same asset";
}

TEST_F(AssetLoaderManagerTest, TheMarksDecideWhenPooledLoadersAreEvicted) {
  PackTexts(6);
  PackAndStart();

  // 601 MiB, 400 of them pooled: the automatic check after the last first load evicts from
  // the least recently released end until 300 MiB or less.
  LoadAndPool(Text(0), 300 * MiB);
  LoadAndPool(Text(1), 50 * MiB);
  LoadAndPool(Text(2), 50 * MiB);
  EXPECT_EQ(Manager().totalMem(), 400 * MiB);
  LoadSized(Text(3), 201 * MiB);

  // The total of 601 is above 600. Evicting the 300 MiB loader leaves 301, still above the stable
  // 300, so the next 50 MiB go too and 251 remain.
  EXPECT_EQ(Manager().totalMem(), 251 * MiB);
  EXPECT_EQ(Manager().FindLoader(Text(0)), nullptr);
  EXPECT_EQ(Manager().FindLoader(Text(1)), nullptr);
  EXPECT_TRUE(Manager().IsPooled(Text(2))) << "the most recently released one stays";
  EXPECT_EQ(Manager().unUsedMem(), 50 * MiB);
}

TEST_F(AssetLoaderManagerTest, AtFiveHundredMiBOnlyTheRequestedCheckEvicts) {
  PackTexts(3);
  PackAndStart();
  LoadAndPool(Text(0), 200 * MiB);
  LoadSized(Text(1), 300 * MiB);
  EXPECT_EQ(Manager().totalMem(), 500 * MiB) << "the automatic check waits for 600 MiB";
  EXPECT_TRUE(Manager().IsPooled(Text(0)));

  Manager().CheckResource();
  // 500 is above the 450 mark of this check; evicting the 200 MiB loader brings the total to 300,
  // where the loop stops.
  EXPECT_EQ(Manager().totalMem(), 300 * MiB);
  EXPECT_EQ(Manager().unUsedMem(), 0u);
  EXPECT_FALSE(Manager().IsPooled(Text(0)));
}

TEST_F(AssetLoaderManagerTest, TotalsAtTheMarksThemselvesDoNotEvict) {
  PackTexts(4);
  PackAndStart();
  LoadAndPool(Text(0), 150 * MiB);
  LoadSized(Text(1), 300 * MiB);
  // The total is 150 + 300 = 450, exactly the mark, and a check needs more than that to evict.
  Manager().CheckResource();
  EXPECT_TRUE(Manager().IsPooled(Text(0))) << "450 MiB is not above 450 MiB";
  // Brings the total to exactly 600, the mark of the automatic check that runs within this load.
  LoadSized(Text(2), 150 * MiB);
  EXPECT_EQ(Manager().totalMem(), 600 * MiB);
  EXPECT_TRUE(Manager().IsPooled(Text(0))) << "600 MiB is not above 600 MiB";
}

TEST_F(AssetLoaderManagerTest, TheHundredAndFirstEvictedTemplateUnloadsUnusedAssetsOnce) {
  for (int i = 0; i < 101; ++i) {
    // The raw strings join around the number, giving {"name": "p0"} for the first file.
    Write("p/" + std::to_string(i) + ".prefab", R"({"name": "p)" + std::to_string(i) + R"("})");
  }
  PackTexts(4);
  PackAndStart();
  auto loadAndPoolPrefab = [&](int i) {
    const std::string key = "p/" + std::to_string(i) + ".prefab";
    ASSERT_NE(Manager().LoadAssetSync<engine::GameObject>(key), nullptr);
    Manager().ReleaseAsset(key, 1);
  };
  // The engine's count is static and may already be above 0, so the test compares against this
  // starting value.
  const int unloadsBefore = engine::Resources::unloadUnusedAssetsCount();

  for (int i = 0; i < 100; ++i) loadAndPoolPrefab(i);
  LoadAndPool(Text(0), 350 * MiB);
  // 350 + 300 = 650 passes the 600 mark. The 100 templates were released first and have no size,
  // so they are evicted before the 350 MiB text, which brings the total down to 300.
  LoadSized(Text(1), 300 * MiB);
  // 100 is the limit itself, and the unload needs more than that.
  EXPECT_EQ(Manager().unloadPrefabCount(), 100u);
  EXPECT_EQ(engine::Resources::unloadUnusedAssetsCount(), unloadsBefore);
  EXPECT_EQ(Manager().pooledCount(), 0);

  loadAndPoolPrefab(100);
  // This load reaches 650 as well, but at that moment the pool holds only a template of size 0, so
  // the check returns without evicting. The release afterwards gives the pool its 350 MiB.
  LoadAndPool(Text(2), 350 * MiB);
  // At 651 the check evicts the template, the 101st, and then the 350 MiB text. That leaves 301,
  // but the loop ends because no pooled size is left.
  LoadSized(Text(3), 1 * MiB);
  EXPECT_EQ(engine::Resources::unloadUnusedAssetsCount(), unloadsBefore + 1);
  EXPECT_EQ(Manager().unloadPrefabCount(), 0u) << "the count starts again";
}

TEST_F(AssetLoaderManagerTest, ClearsTakeSizesOutOfBothTotals) {
  WritePng("img/a.png", 1024, 1024);
  WritePng("img/b.png", 1024, 1024);
  PackAndStart();
  ASSERT_NE(Manager().LoadAssetSync<Texture2D>("img/a.png"), nullptr);
  Texture2D* b = Manager().LoadAssetSync<Texture2D>("img/b.png");
  Manager().ReleaseAsset("img/a.png", 1);
  Manager().ReleaseAsset("img/b.png", 1);

  EXPECT_EQ(Manager().ClearSingleAsset("img/b.png"), b);
  // The first call took the key out of the pool, so there is nothing to clear.
  EXPECT_EQ(Manager().ClearSingleAsset("img/b.png"), nullptr);
  // Two textures made 933232; one of them is left, still pooled.
  EXPECT_EQ(Manager().totalMem(), 466616u);
  Manager().ClearUnUsedAssets(false);
  EXPECT_EQ(Manager().totalMem(), 0u);
  EXPECT_EQ(Manager().unUsedMem(), 0u);
  EXPECT_EQ(Manager().pooledCount(), 0);
}

TEST_F(AssetLoaderManagerTest, ResetDestroysLiveAndPooledLoaders) {
  WritePng("img/a.png", 1024, 1024);
  Write("t/a.txt", "a");
  PackAndStart();
  ASSERT_NE(Manager().LoadAssetSync<Texture2D>("img/a.png"), nullptr);
  ASSERT_NE(Manager().LoadAssetSync<TextAsset>("t/a.txt"), nullptr);
  // Leaves one loader live and one pooled, so the reset has to empty both places.
  Manager().ReleaseAsset("t/a.txt", 1);

  Manager().ResetResEnv(false);
  EXPECT_EQ(Manager().FindLoader("img/a.png"), nullptr);
  EXPECT_EQ(Manager().FindLoader("t/a.txt"), nullptr);
  EXPECT_EQ(Manager().totalMem(), 0u);
  EXPECT_EQ(Manager().thresholdMem, 471859200u) << "the marks stay";
}

TEST_F(AssetLoaderManagerTest, DiagnosticsListAndDiffTheLiveLoaders) {
  Write("t/a.txt", "a");
  Write("t/b.txt", "b");
  PackAndStart();
  ASSERT_NE(Manager().LoadAssetSync<TextAsset>("t/a.txt"), nullptr);
  Manager().RecordStart();
  // Pooling takes the key out of the live map, so the diff reports it as removed although its
  // asset is still loaded.
  Manager().ReleaseAsset("t/a.txt", 1);
  ASSERT_NE(Manager().LoadAssetSync<TextAsset>("t/b.txt"), nullptr);
  Manager().RecordEnd();

  EXPECT_EQ(Manager().RecordLoaders(), "t/b.txt\n");
  EXPECT_TRUE(log.Contains("[mem] RecordEnd: 1  --> 1"));
  // The count comes from the earlier snapshot; the pooled loader itself now has 0.
  EXPECT_TRUE(log.Contains("[mem] remove key=t/a.txt, ref=1"));
  EXPECT_TRUE(log.Contains("[mem] add key=t/b.txt, ref=1"));
  Manager().DumpAssetLoaders();
  EXPECT_TRUE(log.Contains("[mem] DumpAssetLoaders _assetLoaders: 1"));
  EXPECT_TRUE(log.Contains("[mem] key =t/b.txt, ref=1, size=0"));
  // The pooled loader is listed here, while RecordLoaders above names only live keys.
  EXPECT_TRUE(log.Contains("\n[mem] DumpAssetLoaders _unUsedAssetLoaders: 1"));
}

}  // namespace
}  // namespace Mox::Dravel
