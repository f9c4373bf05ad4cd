/*
 * Takes one texture through several ways its loader can return to the pool, and checks that a
 * later request really loads it and counts its memory once. SetUp packs the content but keeps the
 * coin's bundle in a server folder; until Download copies it into the packet folder, loads of the
 * coin fail. Each path of the first test leaves the loader pooled, and LoadAgainAfterTheDownload
 * then asks for it again. The catalogue's completion mode decides what ends a load: Step in
 * NextFrame mode, CompleteHeld in Held mode.
 */
#include "assets/asset_loader_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "assets/asset_system.h"
#include "assets/asset_test_content.h"

namespace Mox::Dravel {
namespace {

namespace fs = std::filesystem;
using Catalog = catalog::Catalog;
using engine::Texture2D;

// A packet build: the coin's bundle stays out of the app package until the test downloads it
// into the packet folder, where the catalogue's redirect finds it.
class AssetLoaderRevivalTest : public AssetContentTest {
 protected:
  static constexpr const char* kCoin = "loot/coin.png";
  static constexpr const char* kBundle = "aa/Android/loot_assets_loot.bundle";
  static constexpr std::uint32_t kCoinSize = 466616;

  void SetUp() override {
    WritePng(kCoin, 1024, 1024);
    pack::PackOptions options;
    options.leaveOut = {{kBundle, 0}};
    options.packetOut = (root / "server").string();
    Catalog::Instance().SetInternalIdTransformFunc(&AssetSystem::InternalIdTransformFuncNative);
    PackAndStart(options);
  }

  fs::path Downloaded() const { return root / "persistent" / "packet" / kBundle; }
  // copy_file makes no folders, so the parent path comes first. It also throws when the target
  // exists, so a caller that may have downloaded already checks before calling.
  void Download() {
    fs::create_directories(Downloaded().parent_path());
    fs::copy_file(root / "server" / kBundle, Downloaded());
  }

  void LoadAsync(std::vector<Texture2D*>& answers) {
    Manager().LoadAssetAsync<Texture2D>(
        kCoin, std::function<void(Texture2D*)>([&answers](Texture2D* t) { answers.push_back(t); }));
  }
  // The pooled coin, asked again once its content is there, loads it and counts it once.
  void LoadAgainAfterTheDownload() {
    ASSERT_TRUE(Manager().IsPooled(kCoin));
    EXPECT_LE(Manager().unUsedMem(), Manager().totalMem());
    if (!fs::exists(Downloaded())) Download();

    Texture2D* coin = Manager().LoadAssetSync<Texture2D>(kCoin);
    ASSERT_NE(coin, nullptr) << "the next request loads again";
    EXPECT_EQ(coin->width(), 1024);
    EXPECT_EQ(Status(kCoin), AssetLoaderStatus::LOADED);
    EXPECT_EQ(Manager().totalMem(), kCoinSize);
    EXPECT_EQ(Manager().unUsedMem(), 0u);
    // Gives back whatever count the path and this load left, so the loader is pooled again. The
    // asset stays in memory, which makes the unused amount equal the total.
    Manager().ReleaseAsset(kCoin, Refs(kCoin));
    ASSERT_TRUE(Manager().IsPooled(kCoin));
    EXPECT_EQ(Manager().unUsedMem(), kCoinSize);
    EXPECT_EQ(Manager().totalMem(), kCoinSize);
  }
  // Runs held operations, retries included, until none is left.
  static void CompleteAllHeld() {
    // A failed attempt leaves its retry as a new held operation, so one CompleteHeld is not
    // enough. The limit of ten ends the loop should operations keep coming.
    for (int round = 0; round < 10 && Catalog::Instance().CompleteHeld() > 0; ++round) {
    }
  }
};

struct RevivalPath {
  const char* name;
  // Leaves the coin's loader in the pool.
  std::function<void()> run;
};

TEST_F(AssetLoaderRevivalTest, APooledLoaderIsRevivedAsLoadedOnlyAfterASuccessfulLoad) {
  const std::vector<RevivalPath> paths = {
      {"a failed sync load, released",
       [this] {
         EXPECT_EQ(Manager().LoadAssetSync<Texture2D>(kCoin), nullptr);
         Manager().ReleaseAsset(kCoin, 1);
       }},
      {"an async load failing while released",
       [this] {
         std::vector<Texture2D*> answers;
         LoadAsync(answers);
         // The failure arrives when nobody holds the loader any more, so the request gets no
         // answer, not even null.
         Manager().ReleaseAsset(kCoin, 1);
         Step(3);
         EXPECT_TRUE(log.Contains("[Loader] loot/coin.png assetLoader is disposed."));
         EXPECT_TRUE(answers.empty());
       }},
      {"a retain without a load, released",
       [this] {
         EXPECT_EQ(Manager().RetainAsset(kCoin), 1u);
         Manager().ReleaseAsset(kCoin, 1);
       }},
      {"revived while loading and held only by a retain, then released",
       [this] {
         // The bundle is present here, so the load succeeds. Held mode keeps it running while the
         // count falls to 0 by the release and returns to 1 by the retain. The callback went with
         // the release, so answers stays empty.
         Download();
         Catalog::Instance().SetCompletionMode(Catalog::CompletionMode::Held);
         std::vector<Texture2D*> answers;
         LoadAsync(answers);
         Manager().ReleaseAsset(kCoin, 1);
         EXPECT_EQ(Manager().RetainAsset(kCoin), 1u);
         EXPECT_EQ(Status(kCoin), AssetLoaderStatus::LOADING);
         CompleteAllHeld();
         EXPECT_EQ(Manager().totalMem(), kCoinSize) << "counted when it lands";
         Manager().ReleaseAsset(kCoin, 1);
         EXPECT_TRUE(answers.empty());
       }},
  };
  for (const RevivalPath& path : paths) {
    SCOPED_TRACE(path.name);
    // The last path leaves Held mode and a downloaded bundle behind, and the log keeps earlier
    // disposal lines. Clearing these lets each path start alike, whatever its place in the list.
    ResetManager();
    Catalog::Instance().SetCompletionMode(Catalog::CompletionMode::NextFrame);
    fs::remove(Downloaded());
    log.Clear();
    path.run();
    LoadAgainAfterTheDownload();
  }
}

TEST_F(AssetLoaderRevivalTest, ALoadReleasedDuringItsRetriesGetsAllItsAttemptsWhenAskedAgain) {
  Catalog::Instance().SetCompletionMode(Catalog::CompletionMode::Held);
  std::vector<Texture2D*> released;
  LoadAsync(released);
  ASSERT_EQ(Catalog::Instance().CompleteHeld(), 1);
  ASSERT_TRUE(log.Contains("[Loader] LoadAssetAsync loot/coin.png fail: retry=0"));
  Manager().ReleaseAsset(kCoin, 1);
  CompleteAllHeld();
  ASSERT_TRUE(log.Contains("[Loader] loot/coin.png assetLoader is disposed."));
  // The first request has already logged retry 0; only warnings of the second may be counted
  // below.
  log.Clear();

  std::vector<Texture2D*> answers;
  LoadAsync(answers);
  CompleteAllHeld();

  std::vector<std::string> warnings;
  for (const auto& entry : log.entries()) {
    if (entry.type == engine::LogType::Warning) warnings.push_back(entry.text);
  }
  const std::string retry = "[Loader] LoadAssetAsync loot/coin.png fail: retry=";
  EXPECT_EQ(warnings, (std::vector<std::string>{retry + "0", retry + "1", retry + "2"}));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "[Loader] LoadAssetAsync loot/coin.png fail."));
  EXPECT_EQ(answers, (std::vector<Texture2D*>{nullptr}));
  EXPECT_TRUE(released.empty());
}

}  // namespace
}  // namespace Mox::Dravel
