/*
 * Tests the repair counter against real storage in a temporary folder. The fixture poses as an
 * Android device, puts a fake behind the native bridge and records the titles reported through
 * LuaException. Each test seeds or clears the stored counter, drives the static manager functions,
 * and then compares the value in memory with the one on disk.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "content_update/asset_update_manager.h"
#include "core/local_storage.h"
#include "launcher/lua_exception.h"
#include "native_bridge/zenk.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/java/fake_platform_layer.h"
#include "platform/java/java_class.h"

namespace Mox::Dravel {
namespace {

namespace fs = std::filesystem;
using Manager = AssetUpdateManager;

// An Android device with a persistent data folder of its own, the native layer stood in, and
// the error channel's reports noted.
class AssetUpdateCounterTest : public ::testing::Test {
 protected:
  // Members are initialized before this body runs, so root and layer are ready here. The fake
  // layer is installed before the bridge instance is reset, so that the next use of the bridge
  // meets the fake.
  AssetUpdateCounterTest() {
    fs::create_directories(root);
    engine::Application::SetPersistentDataPath(root.string());
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    java::JavaRegistry::Install(Zenk::ANDROID_CLASS, layer);
    Zenk::ResetInstance();
    LuaException::SetluaCallback([this](const std::string& title, const std::string&, bool) {
      reports.push_back(title);
      return true;
    });
  }
  // The Lua callback captures this and is therefore removed while the fixture still exists.
  ~AssetUpdateCounterTest() override {
    LuaException::SetluaCallback({});
    LuaException::ResetLuaEnv();
    Zenk::ResetInstance();
    java::JavaRegistry::Reset();
    engine::Application::Reset();
    fs::remove_all(root);
  }

  // The texts of each "call" the native layer got.
  std::vector<std::vector<std::string>> NativeCalls() const {
    std::vector<std::vector<std::string>> calls;
    for (const java::FakePlatformLayer::Call& call : layer->CallsOf("call")) {
      std::vector<std::string> texts;
      // std::get throws on an argument that is not a string, so an unexpected argument type fails
      // the test.
      for (const java::JavaValue& arg : call.args) texts.push_back(std::get<std::string>(arg));
      calls.push_back(texts);
    }
    return calls;
  }

  engine::LogCapture log;
  engine::Engine engine;
  fs::path root = fs::temp_directory_path() / ("update_counter_" + std::to_string(::getpid()));
  std::shared_ptr<java::FakePlatformLayer> layer = std::make_shared<java::FakePlatformLayer>();
  std::vector<std::string> reports;
};

TEST_F(AssetUpdateCounterTest, TheSixthStartOffersTheRepairAndStartsCountingAgain) {
  // One below the threshold: the first InitCounter finds 5 and the second finds 6.
  LocalStorage::SaveUpdateCounter(5);

  EXPECT_FALSE(Manager::InitCounter());
  EXPECT_EQ(LocalStorage::ReadUpdateCounter(), 6);
  EXPECT_EQ(Manager::GetCounter(), 6);
  EXPECT_TRUE(log.Contains("AssetUpdateManager InitCounter 5"));
  EXPECT_TRUE(NativeCalls().empty());
  EXPECT_TRUE(reports.empty());

  EXPECT_TRUE(Manager::InitCounter());
  // The offer clears the counter to 0, and the same call then counts the current start, which
  // gives 1.
  EXPECT_EQ(LocalStorage::ReadUpdateCounter(), 1);
  EXPECT_EQ(reports, std::vector<std::string>{"UpdateCounter:clearUpgradeFolder"});
  const std::vector<std::vector<std::string>> expected{
      {"tool_sdk", "alert",
       R"({"tools_content":"系统检测到您的客户端存在异常资源，需进行修复。点击确定将清空异常资源，并自动重新下载更新内容。是否进行修复？","tools_title":"客户端修复","tools_button":"取消|确定"})"}};
  EXPECT_EQ(NativeCalls(), expected);
}

TEST_F(AssetUpdateCounterTest, ClearAndUpdateAreSavedAtOnce) {
  // The counter is a static that outlives a single test, and UpdateCounter adds to the value in
  // memory, not to the stored one. Clearing first makes the sum 0 + 4 + 3 = 7.
  Manager::ClearCounter(true);
  Manager::UpdateCounter(4);
  Manager::UpdateCounter(3);
  // 7 is past the repair threshold, yet nothing is offered here, because InitCounter is where the
  // threshold is checked.
  EXPECT_EQ(LocalStorage::ReadUpdateCounter(), 7);
  EXPECT_EQ(Manager::GetCounter(), 7);
  Manager::ClearCounter(true);
  EXPECT_EQ(Manager::GetCounter(), 0);
  EXPECT_EQ(LocalStorage::ReadUpdateCounter(), 0);
}

}  // namespace
}  // namespace Mox::Dravel
