/*
 * Runs GLoader's external path end to end: pictures are packed, left out of the build, served by a
 * local HTTP server and fetched by the packet manager. The tests step the engine until a download
 * or load has ended, then look at three things: what the loader shows, how many requests the
 * server saw, and how many references the asset key still has. The reference count shows whether
 * every answer, wanted or not, gave back what it took.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/asset_system.h"
#include "content_update/asset_download_manager.h"
#include "content_update/asset_packet_manager.h"
#include "content_update/http_limit_downloader.h"
#include "net/http_manager.h"
#include "platform/engine/frame_stepping.h"
#include "platform/engine/game_object.h"
#include "tests/peers/http_server.h"
#include "ui/toolkit/g_loader.h"
#include "ui/toolkit/ui_test_content.h"

namespace Loomkit {
namespace {

using Mox::Dravel::AssetPacketManager;
using testing::UIContentTest;

// Each picture has a folder and a bundle of its own, so one bundle can be missing on the server
// while the other is served.
constexpr const char* kHero = "pictures/hero/hero.png";
constexpr const char* kGone = "pictures/gone/gone.png";
constexpr const char* kHeroBundle = "aa/Android/pictures_assets_pictures/hero.bundle";
constexpr const char* kGoneBundle = "aa/Android/pictures_assets_pictures/gone.bundle";

class RoutineHost : public engine::Behaviour {};

// Pictures left out of a packet build: a loopback content server below "/cdn" serves their
// bundles (gone's is missing there), and the packet manager fetches them into "packet".
class GLoaderExternalTest : public UIContentTest {
 protected:
  GLoaderExternalTest() {
    host = engine::GameObject::Create("PersistRoot")->AddComponent<RoutineHost>();
    Mox::Dravel::HttpManager::SetRoutineHost([this] { return host.get(); });
    // Replaces the downloader's sleep with nothing, so waits cost the tests no time.
    Mox::Dravel::HttpLimitDownloader::sleepHook = [](int) {};
    // The managers are singletons that outlive a fixture, so state from an earlier test is cleared
    // before this one sets up.
    AssetPacketManager::Instance().ResetEnv();
    server.ServeFolder("/cdn/", root / "server");

    // Width and height differ, so a loader that swapped them would be noticed.
    WritePng(kHero, 6, 7);
    WritePng(kGone, 3, 3);
    pack::PackOptions options;
    // The bundles left out of the build are written below the folder the server serves, so they
    // can be had only by download.
    options.splitFolders = {"pictures"};
    options.leaveOut = {{"aa/Android/pictures_assets_pictures/", 0}};
    options.packetOut = (root / "server").string();
    PackAndStart(options);
    // As the system starts the catalogue: fetched bundles are read from "packet".
    catalog::Catalog::Instance().SetInternalIdTransformFunc(
        &Mox::Dravel::AssetSystem::InternalIdTransformFuncNative);
    // Removed after packing, so the build still knows the bundle but a request for it finds
    // nothing.
    std::filesystem::remove(root / "server" / kGoneBundle);
    AssetPacketManager::Instance().init(server.Url("/cdn"));
  }

  ~GLoaderExternalTest() override {
    AssetPacketManager::Instance().ResetEnv();
    Mox::Dravel::AssetDownloadManager::ResetEnv();
    server.Release();
    // Running downloads must end while the sleep hook and the routine host are still in place, so
    // those two are taken away last. The host callback captures this fixture and must not outlive
    // it.
    StepUntil(
        [] { return Mox::Dravel::AssetDownloadManager::downloadingPacketDownloaderList.empty(); });
    Mox::Dravel::AssetDownloadManager::packetDownloaderList.clear();
    Mox::Dravel::HttpLimitDownloader::sleepHook = nullptr;
    Mox::Dravel::HttpManager::SetRoutineHost({});
  }

  bool StepUntil(const std::function<bool()>& condition) {
    return engine::StepUntil(engine, condition);
  }

  std::size_t RequestsFor(const std::string& bundle) const {
    std::size_t count = 0;
    for (const peers::HttpRequestRecord& request : server.Requests()) {
      if (request.Path() == "/cdn/" + bundle) ++count;
    }
    return count;
  }

  // Steps until the packet manager has nothing left to fetch for the bundle.
  bool Settled(const std::string& bundle) {
    // No waiting callback is not enough, as that also holds before the fetch has begun; at least
    // one request must have reached the server.
    return StepUntil([&] {
      return AssetPacketManager::Instance().downloadCB.count(bundle) == 0 && RequestsFor(bundle);
    });
  }

  peers::HttpServer server;
  engine::Ref<RoutineHost> host;
};

TEST_F(GLoaderExternalTest, APictureLeftOutIsDownloadedThenShown) {
  ASSERT_FALSE(AssetPacketManager::Instance().hasResDownloaded(kHero));
  auto loader = std::make_shared<GLoader>();
  loader->SetUrl(kHero);
  ASSERT_TRUE(StepUntil([&] { return loader->texture() != nullptr; }));
  EXPECT_EQ(loader->texture()->texPath, kHero);
  EXPECT_TRUE(loader->texture()->holdsKey());
  EXPECT_EQ((engine::Vector2{loader->sourceWidth, loader->sourceHeight}), (engine::Vector2{6, 7}));
  // One request and one reference: the load after the download neither fetched again nor counted
  // the key twice.
  EXPECT_EQ(RequestsFor(kHeroBundle), 1u);
  EXPECT_EQ(Refs(kHero), 1u);
  EXPECT_FALSE(loader->errorState());

  // Downloaded now: a second loader loads at once, and each gives its reference back.
  auto second = std::make_shared<GLoader>();
  second->SetUrl(kHero);
  Step(3);
  ASSERT_NE(second->texture(), nullptr);
  EXPECT_EQ(RequestsFor(kHeroBundle), 1u);
  EXPECT_EQ(Refs(kHero), 2u);
  // An empty url loads nothing, so only the clearing of the old content is seen: the count falls
  // from 2 to 1, and disposing the first loader takes it to 0.
  second->SetUrl("");
  EXPECT_EQ(Refs(kHero), 1u);
  loader->Dispose();
  EXPECT_EQ(Refs(kHero), 0u);
}

TEST_F(GLoaderExternalTest, AnAnswerForAChangedUrlOrADisposedLoaderLeavesTheLoaderAlone) {
  auto loader = std::make_shared<GLoader>();
  loader->SetUrl(kHero);
  // The url changes before any step, so the download ends for a loader that no longer wants it.
  // The bundle is kept all the same, which the next part relies on.
  loader->SetUrl("");
  ASSERT_TRUE(Settled(kHeroBundle));
  Step(3);
  EXPECT_EQ(loader->texture(), nullptr) << "the download came for another url";
  EXPECT_EQ(Refs(kHero), 0u) << "and loaded nothing";
  ASSERT_TRUE(AssetPacketManager::Instance().hasResDownloaded(kHero));

  // Arrivals of the texture itself, for a loader showing another url, and a disposed one.
  loader->SetUrl(kHero);
  auto disposed = std::make_shared<GLoader>();
  disposed->SetUrl(kHero);
  auto* picture = engine.CreateObject<engine::Texture2D>("given", 2, 2);
  // Both loads were started above and no step has run since, so their answers arrive after the
  // loader was given another texture and the other one was disposed.
  loader->SetTexture(std::make_shared<NTexture>(picture));
  disposed->Dispose();
  Step(3);
  ASSERT_NE(loader->texture(), nullptr);
  EXPECT_EQ(loader->texture()->nativeTexture(), picture) << "what it shows now stays";
  EXPECT_EQ(Refs(kHero), 0u) << "both arrivals gave their references back";
  EXPECT_FALSE(loader->errorState());
}

TEST_F(GLoaderExternalTest, AFailedDownloadShowsNothing) {
  auto loader = std::make_shared<GLoader>();
  loader->SetUrl(kGone);
  ASSERT_TRUE(Settled(kGoneBundle));
  Step(3);
  EXPECT_EQ(loader->texture(), nullptr);
  // A failed download leaves the loader empty without an error; the error state is for content
  // that is missing after a download that succeeded.
  EXPECT_FALSE(loader->errorState());
  EXPECT_EQ(Refs(kGone), 0u);
  EXPECT_FALSE(AssetPacketManager::Instance().hasResDownloaded(kGone));
}

TEST_F(GLoaderExternalTest, ContentStillMissingAfterASuccessfulDownloadIsAnError) {
  AssetPacketManager& packets = AssetPacketManager::Instance();
  // Read before the download starts, so the entry can be put back on the missing list once the
  // fetch has taken it off.
  const Mox::Dravel::ABInfo info = packets.missABDict.lookup(kHeroBundle);
  // As an integrity check that throws the fetched bundle away again would leave it.
  packets.downloadAB(kHeroBundle, [&](bool) { packets.missABDict.insert(kHeroBundle, info); });
  auto loader = std::make_shared<GLoader>();
  loader->SetUrl(kHero);
  ASSERT_TRUE(StepUntil([&] { return loader->errorState(); }));
  // Further steps give a second download the chance to show up in the request count.
  Step(10);
  EXPECT_EQ(RequestsFor(kHeroBundle), 1u) << "not downloaded again";
  EXPECT_EQ(loader->texture(), nullptr);
  EXPECT_EQ(Refs(kHero), 0u);
  loader->SetUrl("");
  EXPECT_FALSE(loader->errorState());
}

// The load brings no texture, so the loader gives the key's reference back and sets the error
// state.
TEST_F(GLoaderExternalTest, AKeyWithoutATextureIsAnError) {
  auto loader = std::make_shared<GLoader>();
  loader->SetUrl("no/such/picture.png");
  ASSERT_TRUE(StepUntil([&] { return loader->errorState(); }));
  EXPECT_EQ(Refs("no/such/picture.png"), 0u);
  EXPECT_EQ(loader->texture(), nullptr);
}

}  // namespace
}  // namespace Loomkit
