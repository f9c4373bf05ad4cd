#pragma once

#include <string>

#include "assets/asset_test_content.h"
#include "platform/engine/player_prefs.h"
#include "platform/engine/trust_store.h"
#include "platform/java/java_class.h"
#include "platform_sdk/corvel.h"
#include "platform_sdk/corvel_native.h"
#include "platform_sdk/cv_advert_http.h"
#include "platform_sdk/cv_advert_module.h"
#include "platform_sdk/cv_config_module.h"
#include "platform_sdk/cv_coroutine_starter.h"
#include "platform_sdk/cv_game_data.h"
#include "platform_sdk/cv_gserver_module.h"
#include "platform_sdk/cv_module_manager.h"
#include "platform_sdk/cv_platform_module.h"
#include "platform_sdk/cv_request.h"
#include "platform_sdk/cv_stats_module.h"
#include "platform_sdk/cv_util.h"
#include "platform_sdk/log_persistence_controller.h"

namespace CorvelFramework {

// The SDK's singletons, the Java side and the settings store, as at start-up.
inline void ResetSdkState() {
  Corvel::Reset();
  CVModuleManager::Reset();
  CVConfigModule::Reset();
  CorvelNative::Reset();
  CVCoroutineStarterManager::Reset();
  CVStatsModule::Reset();
  CVPlatformModule::Reset();
  CVGServerModule::Reset();
  CVGameData::instance().clearData();
  CVAdvertModule::Reset();
  CVAdvertHttp::Reset();
  LogPersistenceController::Reset();
  CVRequest::SetTimeout(0);
  engine::TrustStore::Reset();
  CorvelBasecore::CVUtil::SetClock({});
  java::JavaRegistry::Reset();
  engine::PlayerPrefs::Reset();
}

// The SDK's configuration files packed into a temporary app package with the real packer, read
// back through the engine's web requests; the SDK's singletons and the settings store start
// empty in each test.
class SdkTest : public Mox::Dravel::AssetContentTest {
 protected:
  SdkTest() {
    ResetSdk();
    engine::Application::SetDataPath((root / "shipped").string());
  }
  ~SdkTest() override { ResetSdk(); }

  static void ResetSdk() { ResetSdkState(); }

  void WritePackage(const std::string& name, const std::string& text) {
    Write("package/" + name, text);
  }
  // Both files: a module configuration and a main configuration of one id.
  void WriteConfig(const std::string& moduleConfig) {
    WritePackage(CVConfigModule::kConfigFile, R"({"cvdk_conf_id": 77, "server_url": ["u"]})");
    WritePackage(CVConfigModule::kModuleConfigFile, moduleConfig);
  }
  void Pack() {
    Write("boot.lua", "return true");
    PackAndStart();
  }

  // A module entry naming `jarName`, with one SDK entry of these parameters.
  static std::string ModuleJson(const std::string& jarName, const std::string& extr = "{}") {
    return R"({"module_name": "m", "jar_name": ")" + jarName +
           R"(", "sdk_list": [{"sdk_type": 1, "jar_name": "handler", "extr": )" + extr + "}]}";
  }
};

}  // namespace CorvelFramework
