#pragma once

#include <string>
#include <vector>

#include "platform_sdk/platform_test_support.h"
#include "platform_sdk/stats_test_fixture.h"

namespace CorvelFramework {

// The platform module set up by the host from a packed configuration that names the test's
// platform handler and the real statistics module, whose handler records the events; the main
// configuration's "server_url" points at the given address. Results are recorded.
class PlatformTest : public StatsTest {
 protected:
  static constexpr const char* kClientSecret = "客户端-secret";
  static constexpr const char* kConfId = "77";

  PlatformTest() {
    RegisterPlatformTestTypes();
    TestPlatformHandler::instance().Clear();
    CVPlatformHandlerTavSDK::calls = 0;
  }
  ~PlatformTest() override { TestPlatformHandler::instance().Clear(); }

  // Writes and packs both files; `modules` adds entries after the three of every test.
  void Configure(const std::string& serverUrl,
                 const std::string& platformJar = "TestPlatformHandler",
                 const std::string& modules = "") {
    WritePackage(CVConfigModule::kConfigFile,
                 R"({"cvdk_conf_id": 77, "server_url": [")" + serverUrl + R"(", "unused"]})");
    WritePackage(
        CVConfigModule::kModuleConfigFile,
        R"({"cvdk_client_secret": ")" + std::string(kClientSecret) + R"(", "config_sdk": )" +
            ModuleJson("CVConfigModule", R"({"op_id": 7, "game_id": "g1"})") +
            R"(, "platform_sdk": )" + PlatformModuleJson(platformJar) + R"(, "stat_sdk": )" +
            R"({"module_name": "stat", "jar_name": "CVStatsModule", "sdk_list": [{"jar_name": "TestStatsHandler", "extr": {"stat_url": "https://127.0.0.1:9", "app_id": "a", "client_key": "k"}}]})" +
            modules + "}");
    Pack();
  }
  // Sets up the modules (no start) with a result callback that records.
  void InitSdk() {
    Corvel::GetInstance().Init(
        [this](const std::string& module, const std::string& func, const std::string& result) {
          results.push_back(module + " " + func + " " + result);
        });
    TestStatsHandler::instance().calls.clear();
    Handler().calls.clear();
  }
  static std::string PlatformModuleJson(const std::string& jarName) {
    return R"({"module_name": "platform", "jar_name": "CVPlatformModule", "sdk_list": [{"sdk_type": 1, "jar_name": ")" +
           jarName + R"(", "extr": {"app": "a1"}}]})";
  }

  // The statistics events the statistics handler got: "log_type type_name sub_type extra".
  static std::vector<std::string> Events() {
    std::vector<std::string> events;
    for (const std::string& call : TestStatsHandler::instance().calls) {
      if (call.starts_with("report ")) events.push_back(call.substr(7));
    }
    return events;
  }
  static void ClearEvents() { TestStatsHandler::instance().calls.clear(); }
  static TestPlatformHandler& Handler() { return TestPlatformHandler::instance(); }
  static void Route(const std::string& func, const std::string& args) {
    Corvel::GetInstance().Call("platform_sdk", func, args);
  }

  std::vector<std::string> results;
};

}  // namespace CorvelFramework
