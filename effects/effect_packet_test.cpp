/*
 * Runs effects in a build whose description bundle was left out and is served by a local HTTP
 * server instead. The fixture writes one effect and its sequence, packs them, and points the
 * packet manager at the server. The tests then check that a start without its description still
 * signals its end, that a download begins just when automatic download is on, and that a
 * description passed in directly needs no bundle.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "assets/asset_system.h"
#include "content_update/asset_download_manager.h"
#include "content_update/asset_packet_manager.h"
#include "content_update/http_limit_downloader.h"
#include "effects/effect_test_fixture.h"
#include "net/http_manager.h"
#include "platform/engine/frame_stepping.h"
#include "platform/engine/text_asset.h"
#include "tests/peers/http_server.h"

namespace Vexel {
namespace {

using Mox::Dravel::AssetPacketManager;
using testing::Description;
using testing::Sequence;

// An empty behaviour; the HTTP manager needs an object to run its routines on.
class RoutineHost : public engine::Behaviour {};

constexpr const char* kDescriptions = "aa/Android/vx_assets_vx/effectjson.bundle";

// A packet build that leaves the effect descriptions out; a loopback content server below
// "/cdn" serves them.
class EffectPacketTest : public testing::EffectTest {
 protected:
  EffectPacketTest() {
    host = engine::GameObject::Create("PersistRoot")->AddComponent<RoutineHost>();
    Mox::Dravel::HttpManager::SetRoutineHost([this] { return host.get(); });
    // Replaces the downloader's sleep with nothing, so tests do not wait in real time.
    Mox::Dravel::HttpLimitDownloader::sleepHook = [](int) {};
    server.ServeFolder("/cdn/", root / "server");
    WriteEffect("fx_hit", Description("fx_hit_seq", {}));
    WriteSequence("fx_hit_seq", Sequence(1, {}));
    pack::PackOptions options;
    options.splitFolders = {"VX"};
    options.leaveOut = {{"aa/Android/vx_assets_vx/effectjson", 0}};
    // The left-out bundle lands in the folder that the server exposes under "/cdn/".
    options.packetOut = (root / "server").string();
    PackAndStart(options);
    catalog::Catalog::Instance().SetInternalIdTransformFunc(
        &Mox::Dravel::AssetSystem::InternalIdTransformFuncNative);
    AssetPacketManager::Instance().init(server.Url("/cdn"));
  }
  ~EffectPacketTest() override {
    AssetPacketManager::Instance().ResetEnv();
    // The manager is a singleton, so the flag changed by the tests is put back for the next one.
    AssetPacketManager::Instance().autoDownloadEffect = true;
    Mox::Dravel::AssetDownloadManager::ResetEnv();
    server.Release();
    // Running downloads must drain before the sleep hook and routine host they may use are taken
    // away.
    engine::StepUntil(engine, [] {
      return Mox::Dravel::AssetDownloadManager::downloadingPacketDownloaderList.empty();
    });
    Mox::Dravel::AssetDownloadManager::packetDownloaderList.clear();
    Mox::Dravel::HttpLimitDownloader::sleepHook = nullptr;
    Mox::Dravel::HttpManager::SetRoutineHost({});
  }

  // Counts requests for the description bundle alone, by exact path.
  std::size_t Requests() const {
    std::size_t count = 0;
    for (const peers::HttpRequestRecord& request : server.Requests()) {
      count += request.Path() == std::string("/cdn/") + kDescriptions;
    }
    return count;
  }

  peers::HttpServer server;
  engine::Ref<RoutineHost> host;
};

TEST_F(EffectPacketTest, AnEffectNotDownloadedSignalsFinalOncePerStart) {
  for (const bool automatic : {false, true}) {
    AssetPacketManager::Instance().autoDownloadEffect = automatic;
    // Clearing both records lets each round expect exactly its own two signals, one per start.
    log.Clear();
    signals.clear();
    Start("fx_hit");
    Start("fx_hit");
    EXPECT_EQ(signals, (std::vector<std::string>{"final (no asset)", "final (no asset)"}));
    EXPECT_TRUE(
        log.Contains(engine::LogType::Log, "[packet] no VX res:VX/EffectJson/fx/fx_hit.json"));
    EXPECT_EQ(log.Contains("[packet] downloadRes key:VX/EffectJson/fx/fx_hit.json"), automatic);
    EXPECT_EQ(component(), nullptr) << "nothing is made";
    EXPECT_TRUE(created.empty());
  }
  // The download is not finished inside Start, so frames are stepped until the server sees the
  // request made by the automatic round.
  ASSERT_TRUE(engine::StepUntil(engine, [&] { return Requests() > 0; }));
}

TEST_F(EffectPacketTest, AGivenDescriptionIsCheckedUnderTheEmptyKey) {
  AssetPacketManager::Instance().autoDownloadEffect = false;
  const std::string json = Description("fx_hit_seq", {});
  auto* text = engine.CreateObject<engine::TextAsset>(
      "given", std::vector<std::uint8_t>(json.begin(), json.end()));
  // With an empty effect name the checked key is ".json", and the content comes from `text`.
  VexelHelper::AddEffect("", panel.get(), nullptr, nullptr, {}, text, nullptr);
  ASSERT_NE(component(), nullptr) << "\".json\" belongs to no left-out bundle";
  EXPECT_EQ(component()->vexelUnit()->name, "fx_hit_seq");
  EXPECT_FALSE(log.Contains("[packet] no VX res:"));
}

}  // namespace
}  // namespace Vexel
