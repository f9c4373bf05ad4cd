#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "launcher/launcher.h"
#include "launcher/launcher_test_content.h"
#include "native_bridge/zenk.h"
#include "platform/engine/input.h"
#include "platform/engine/screen.h"
#include "platform/engine/time.h"
#include "platform/java/fake_platform_layer.h"

namespace Mox::Dravel {
namespace {

// Notes go to the log, so that both Lua states of a restart write to one trace.
constexpr const char* kMain = R"(
local log = host.engine.Debug.Log
local function note(s) log("note:" .. s) end
require("counted")
local launcher
function start(entry)
  launcher = entry
  note("start")
end
function update()
  note("update")
  if resetFrom == "update" then
    resetFrom = nil
    launcher:ResetToLaunch()
    if failAfterReset then error("after the reset") end
  end
end
function onDestroy()
  note("destroy")
  if resetFrom == "onDestroy" then launcher:ResetToLaunch() end
end
)";

// The entry object over packed scripts, with the native layer stood in, hearing each restart
// step with the frame it ran in (0: the frame of the call).
class RestartTest : public LuaHostTest {
 protected:
  struct Ran {
    std::string step;
    int frame;
    friend bool operator==(const Ran&, const Ran&) = default;
  };

  RestartTest() {
    Zenk::ResetInstance();
    Launcher::resetStepObserver = [this](std::string_view step) {
      if (ran.empty()) callFrame = engine::Time::frameCount();
      ran.push_back({std::string(step), engine::Time::frameCount() - callFrame});
      if (onStep) onStep(step);
      if (step == failing) throw std::runtime_error("made to fail");
    };
  }
  ~RestartTest() override {
    if (engine::GameObject* persistRoot = root_.get()) engine::DestroyImmediate(persistRoot);
    Launcher::resetStepObserver = nullptr;
    Zenk::ResetInstance();
    java::JavaRegistry::Reset();
    engine::Input::Reset();
    engine::Screen::Reset();
  }

  void Pack(const std::string& mainLua) {
    Write("main.lua", mainLua);
    Write("counted.lua", "host.engine.Debug.Log('note:module')");
    pack::Packer::Result packed = pack::Packer::Pack(root / "source", root / "shipped");
    ASSERT_TRUE(packed.ok()) << packed.error;
  }

  Launcher* Create() {
    java::FakePlatformLayer::Answers answers;
    answers.returns[{"tool_sdk", "getVersionCode"}] = 1;
    layer = std::make_shared<java::FakePlatformLayer>(std::move(answers));
    java::JavaRegistry::Install(Zenk::ANDROID_CLASS, layer);
    Zenk::ResetInstance();
    engine::GameObject* persistRoot = engine::GameObject::Create("PersistRoot");
    root_ = persistRoot;
    return persistRoot->AddComponent<Launcher>();
  }

  // Frames until `done`; false when it did not come within twenty.
  bool StepUntil(const std::function<bool()>& done) {
    for (int frame = 0; frame < 20 && !done(); ++frame) Step();
    return done();
  }

  // The scripts' notes in order, across states.
  std::vector<std::string> Notes() const {
    std::vector<std::string> notes;
    for (const engine::LogCapture::Entry& entry : log.entries()) {
      if (entry.text.starts_with("note:")) notes.push_back(entry.text.substr(5));
    }
    return notes;
  }
  int Count(const std::string& note) const {
    const std::vector<std::string> notes = Notes();
    return static_cast<int>(std::count(notes.begin(), notes.end(), note));
  }

  // The live state's main.lua has started, and its update ran once.
  void Started() {
    ASSERT_TRUE(StepUntil([this] { return Count("update") > 0; }));
  }
  void Set(const std::string& chunk) { Host().DoString(chunk, "test"); }

  std::shared_ptr<java::FakePlatformLayer> layer;
  std::vector<Ran> ran;
  int callFrame = 0;
  std::string failing;
  std::function<void(std::string_view)> onStep;

 private:
  engine::Ref<engine::GameObject> root_;
};

// The restart's order, with the frame each step runs in.
const std::vector<std::pair<std::string, int>> kOrder = {
    {"UIRoot::ResetEnv", 0},
    {"UIPackage::RemoveAllPackages", 0},
    {"NetworkManager::CloseSocket", 0},
    {"NTexture::Empty", 0},
    {"FontManager::ClearFontCache", 0},
    {"Zenk::ResetEnv", 0},
    {"ResetLuaDelegate", 0},
    {"GlobalLuaEnv::CollectAll", 0},
    {"PbGenerateManager::ResetLuaEnv", 0},
    {"LuaException::ResetLuaEnv", 0},
    {"AssetPacketManager::ResetEnv", 0},
    {"AssetDownloadManager::ResetEnv", 0},
    {"ResetLuaEnv", 0},
    {"AssetLoaderManager::ResetResEnv", 1},
    {"GlobalLuaEnv::Destroy", 1},
    {"AssetManager::Reset", 1},
    {"AssetManager::Initialize", 2},
};

TEST_F(RestartTest, FromUpdateTheStepsRunInOrderAndANewStateStarts) {
  Pack(kMain);
  Launcher* launcher = Create();
  Started();
  launcher->hasSDKInit = true;
  Set("marker = true; resetFrom = 'update'");
  Step();
  ASSERT_FALSE(ran.empty());
  const int updatesThen = Count("update");
  ASSERT_TRUE(StepUntil([this] { return Count("start") == 2; }));

  std::vector<Ran> expected;
  for (const auto& [step, frame] : kOrder) expected.push_back({step, frame});
  EXPECT_EQ(ran, expected);
  EXPECT_TRUE(log.Contains("Reset to launch"));
  EXPECT_EQ(Count("destroy"), 1);
  EXPECT_EQ(Count("module"), 2) << "the module runs again in the new state";
  // The old state's last update called the restart; the new one starts from its module.
  const std::vector<std::string> notes = Notes();
  const auto destroyed = std::find(notes.begin(), notes.end(), "destroy");
  ASSERT_NE(destroyed, notes.end());
  EXPECT_EQ(*std::prev(destroyed), "update");
  EXPECT_EQ(std::vector<std::string>(std::next(destroyed), notes.end()),
            (std::vector<std::string>{"module", "start"}));
  EXPECT_EQ(Count("update"), updatesThen);
  EXPECT_GE(engine::Time::frameCount() - callFrame, 2);
  ASSERT_NE(Host().LuaEnv(), nullptr);
  EXPECT_TRUE(Host().LuaEnv()->Global().RawGet("marker").IsNil()) << "a fresh state";
  EXPECT_TRUE(launcher->hasSDKInit);
  EXPECT_FALSE(log.Contains(engine::LogType::Exception, ""));
  EXPECT_FALSE(log.Contains(engine::LogType::Error, ""));
}

}  // namespace
}  // namespace Mox::Dravel
