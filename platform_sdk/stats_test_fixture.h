#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/application.h"
#include "platform/engine/frame_stepping.h"
#include "platform/engine/game_object.h"
#include "platform/engine/system_info.h"
#include "platform_sdk/cv_config_module.h"
#include "platform_sdk/cv_stats_module.h"
#include "platform_sdk/sdk_test_fixture.h"
#include "platform_sdk/stats_test_support.h"
#include "tests/peers/sdk_server.h"
#include "tests/peers/ws_test_authority.h"

namespace CorvelFramework {

// The statistics module set up from a packed configuration that points at a TLS SDK peer on
// loopback, whose root the device trusts. No bad upload may reach the peer.
class StatsTest : public SdkTest {
 protected:
  static constexpr const char* kAppId = "app-7";
  static constexpr const char* kSecret = "clé-secrète";

  StatsTest() {
    RegisterStatsTestTypes();
    engine::SystemInfo::Reset();
    engine::Application::SetInternetReachability(
        engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    CVStatsFileManager::file = root / "stats.json";
    CVStatsFileManager::failSaves = false;
    TestStatsHandler::instance().calls.clear();
    engine::GameObject::Create("Canvas");
    engine::TrustStore::AddAuthority(authority.certificatePem());
  }
  ~StatsTest() override {
    if (server) {
      EXPECT_EQ(server->Rejected(), 0u) << Verdicts();
    }
    engine::SystemInfo::Reset();
    CVStatsFileManager::failSaves = false;
  }

  // Configures the module with this server address, as the app's package would.
  void StartWith(const std::string& url) {
    WriteConfig(
        R"({"config_sdk": )" + ModuleJson("CVConfigModule", R"({"op_id": 7, "game_id": "g1"})") +
        R"(, "stat_sdk": )" +
        ModuleJson("CVStatsModule", R"({"stat_url": ")" + url + R"(", "app_id": ")" + kAppId +
                                        R"(", "client_key": ")" + kSecret + "\"}") +
        "}");
    Pack();
    CVConfigModule::GetInstance().init();
    const SDK& sdk = CVConfigModule::FirstSdk("stat_sdk");
    CVStatsModule::GetInstance().init(sdk.extr, "TestStatsHandler");
  }
  // Starts the peer and configures the module with its address.
  void Start() {
    server = std::make_unique<peers::SdkServer>(authority, kAppId, kSecret);
    StartWith(server->Url());
  }

  // A new pipeline on a new routine host: the old one's routines end with their host.
  static void RestartPipeline() {
    engine::DestroyImmediate(CVCoroutineStarterManager::Instance());
    LogPersistenceController::Reset();
  }

  static BaseLogEvent Event(int index) {
    BaseLogEvent event;
    event.event_time = index;
    event.type_name = "e" + std::to_string(index);
    return event;
  }
  // Stored events 0 .. count-1.
  static void Store(int count) {
    reflect::List events;
    for (int i = 0; i < count; ++i) events.push_back(Event(i).ToDictionary());
    CVStatsFileManager::SaveData(events);
  }
  // The event times of the stored events, in order.
  static std::vector<std::int64_t> StoredTimes() {
    std::vector<std::int64_t> times;
    for (const reflect::Value& event : CVStatsFileManager::LoadData("[]")) {
      times.push_back(event.AsMap().Find("event_time")->AsInt());
    }
    return times;
  }
  // The sizes of the uploads the peer received.
  std::vector<std::size_t> UploadSizes() const {
    std::vector<std::size_t> sizes;
    for (const auto& upload : server->Uploads(peers::SdkServer::kStatPath)) {
      sizes.push_back(upload.list.size());
    }
    return sizes;
  }
  std::string Verdicts() const {
    std::string text;
    for (const auto& upload : server->Uploads(peers::SdkServer::kStatPath)) {
      text += upload.verdict + "\n";
    }
    return text;
  }
  bool StepUntil(const std::function<bool()>& condition) {
    return engine::StepUntil(engine, condition);
  }
  // Whole seconds of real and game time, a frame at a time.
  void StepSeconds(int seconds) { engine::StepFrames(engine, seconds * 30); }

  peers::WsTestAuthority authority;
  std::unique_ptr<peers::SdkServer> server;
};

}  // namespace CorvelFramework
