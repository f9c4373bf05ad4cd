/*
 * Drives the launcher's restart over freshly packed scripts and checks what is torn down, in which
 * frame, and what the next Lua state sees. The fixture packs main.lua, builds the launcher over a
 * fake native layer and steps frames until a condition holds. Two records carry the evidence: the
 * scripts log lines that start with note:, which Notes and Count read across states, and the step
 * observer fills ran. Pack has to come before Create, and Started before a test sets Lua globals.
 * Clearing the log or ran starts the counting anew.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeindex>
#include <utility>
#include <vector>

#include "assets/asset_loader_manager.h"
#include "assets/asset_manager.h"
#include "content_update/asset_download_manager.h"
#include "content_update/asset_packet_manager.h"
#include "diagnostics/local_log.h"
#include "launcher/launcher.h"
#include "launcher/launcher_layer.h"
#include "launcher/launcher_test_content.h"
#include "native_bridge/zenk.h"
#include "net/network_manager.h"
#include "net/pb_generate_manager.h"
#include "platform/engine/animation_clip.h"
#include "platform/engine/animator.h"
#include "platform/engine/input.h"
#include "platform/engine/screen.h"
#include "platform/engine/time.h"
#include "platform/java/fake_platform_layer.h"
#include "platform/lua/lua_error.h"
#include "platform/reflect/convert.h"
#include "platform_sdk/sdk_test_fixture.h"
#include "tests/peers/game_server.h"
#include "tests/peers/http_server.h"
#include "tools/ui_pack/ui_packer.h"
#include "ui/toolkit/font_manager.h"
#include "ui/toolkit/n_texture.h"
#include "ui/toolkit/timers.h"
#include "ui/toolkit/ui_package.h"
#include "ui/ui_root.h"

namespace Mox::Dravel {
namespace {

// Notes go to the log, so that both Lua states of a restart write to one trace.
constexpr const char* kMain = R"(
local log = host.engine.Debug.Log
local function note(s) log("note:" .. s) end
require("counted")
local launcher
-- The function named by resetFrom calls the restart once; the caller hears a failure.
local function maybeReset(name)
  if resetFrom ~= name then return end
  resetFrom = nil
  local ok = pcall(launcher.ResetToLaunch, launcher)
  if not ok then note("raised") end
  if failAfterReset then error(name .. " after the reset") end
end
-- Callbacks that tests register in the globals call it there.
_G.maybeReset = maybeReset
function start(entry)
  launcher = entry
  note("start")
  host.Zenk.GetInstance():SetLuaCallBack(function() maybeReset("native") end)
  -- The settings store outlives the state: a start of the next one can be asked to restart.
  local storage = host.Mox.Dravel.LocalStorage
  if storage.GetValue("resetFrom") == "start" then
    storage.SetValue("resetFrom", "")
    resetFrom, failAfterReset = "start", true
    maybeReset("start")
  end
end
function update()
  note("update")
  maybeReset("update")
end
function lateUpdate() maybeReset("lateUpdate") end
function onPause() maybeReset("onPause") end
function onDestroy()
  note("destroy")
  if inDestroy then inDestroy() end
  if again then launcher:ResetToLaunch() end
end
)";

// Key of the descriptor that WriteCommonPackage gets into the content. AddCommonPackage loads it,
// and the teardown test later asks the loader manager for the same key.
constexpr const char* kCommonDescriptor = "LOOM/Common/Common_lmk.bytes";

// The entry object over packed scripts, with the native layer stood in, hearing each restart
// step with the frame it ran in (0: the frame of the call).
class RestartTest : public LuaHostTest {
 protected:
  // The defaulted comparison lets a whole recorded run be matched with the expected list in one
  // EXPECT_EQ, names and frames together.
  struct Ran {
    std::string step;
    int frame;
    friend bool operator==(const Ran&, const Ran&) = default;
  };

  RestartTest() {
    Zenk::ResetInstance();
    // The first step heard while ran is empty fixes callFrame, and frames count from there: with a
    // call in frame 7, a step heard in frame 8 is recorded as 1. The step is recorded before
    // onStep and before the throw, so onStep already finds it in ran and a failing step is still
    // counted.
    Launcher::resetStepObserver = [this](std::string_view step) {
      if (ran.empty()) callFrame = engine::Time::frameCount();
      ran.push_back({std::string(step), engine::Time::frameCount() - callFrame});
      if (onStep) onStep(step);
      if (step == failing) throw std::runtime_error("made to fail");
    };
  }
  ~RestartTest() override {
    if (engine::GameObject* persistRoot = root_.get()) engine::DestroyImmediate(persistRoot);
    // The observer is static and holds a pointer to this fixture, so if it stayed set, a restart
    // in a later test would call into a destroyed object.
    Launcher::resetStepObserver = nullptr;
    Zenk::ResetInstance();
    java::JavaRegistry::Reset();
    engine::Input::Reset();
    engine::Screen::Reset();
  }

  // Run this before Create, which starts the launcher on the shipped folder. The body of
  // counted.lua logs one note per execution, so Count("module") tells how often the module really
  // ran instead of coming from a cache. The function returns void because a gtest ASSERT leaves
  // with a plain return.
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
    // Reset once more after the fake layer is installed and before the launcher exists, so that an
    // instance made earlier does not stay in use without the layer.
    Zenk::ResetInstance();
    engine::GameObject* persistRoot = engine::GameObject::Create("PersistRoot");
    // Stored before the component is added, so that the destructor can remove the object. The
    // returned launcher belongs to this object and is valid only as long as it lives.
    root_ = persistRoot;
    return persistRoot->AddComponent<Launcher>();
  }

  // Frames until `done`; false when it did not come within twenty.
  bool StepUntil(const std::function<bool()>& done) {
    // The condition is tested ahead of each frame, so one that already holds costs no frame. It is
    // evaluated again for the result and must therefore have no side effects.
    for (int frame = 0; frame < 20 && !done(); ++frame) Step();
    return done();
  }

  // The scripts' notes in order, across states.
  std::vector<std::string> Notes() const {
    std::vector<std::string> notes;
    for (const engine::LogCapture::Entry& entry : log.entries()) {
      // The prefix is five characters long, so note:start is returned as start.
      if (entry.text.starts_with("note:")) notes.push_back(entry.text.substr(5));
    }
    return notes;
  }
  // A note has to match in full: asking for destroy does not count the longer "in destroy:
  // connected false".
  int Count(const std::string& note) const {
    const std::vector<std::string> notes = Notes();
    return static_cast<int>(std::count(notes.begin(), notes.end(), note));
  }

  // The live state's main.lua has started, and its update ran once.
  void Started() {
    // Counts from the last log.Clear(), so in the tests that loop it returns at once when the case
    // before already let the new scripts update.
    ASSERT_TRUE(StepUntil([this] { return Count("update") > 0; }));
  }
  // Runs in the state that is live at the moment; globals set this way do not reach the state
  // after a restart.
  void Set(const std::string& chunk) { Host().DoString(chunk, "test"); }
  // Frames, with the loopback peers' threads let run in between, until `done` or 20 s.
  bool PollUntil(const std::function<bool()>& done) {
    // Bounded by wall time instead of a number of frames, because the peers answer from their own
    // threads at a pace that stepping does not control.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      Step();
      std::this_thread::yield();
    }
    return done();
  }

  // The UI package "Common" of one component, packed with the content.
  void WriteCommonPackage() {
    // Call this before Pack: the result goes into the source folder, which Pack then turns into
    // the shipped content.
    const std::filesystem::path folder = root / "ui_source" / "Common";
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is closed and complete at the end of this statement,
    // before the packer reads the folder.
    std::ofstream(folder / uipack::UIPacker::kDescriptionFile)
        << R"({"components": [{"name": "Item", "width": 50, "height": 20}]})";
    const uipack::UIPacker::Result packed = uipack::UIPacker::Pack(folder, root / "source");
    ASSERT_TRUE(packed.ok()) << packed.error;
  }
  // Needs started scripts, since the descriptor comes out of the asset manager. The load callback
  // does nothing: the package only has to be listed for the RemoveAllPackages row to find the list
  // emptied.
  static void AddCommonPackage() {
    const auto* descriptor =
        AssetManager::Instance().LoadAssetSync<engine::TextAsset>(kCommonDescriptor);
    ASSERT_NE(descriptor, nullptr);
    ASSERT_NE(Loomkit::UIPackage::AddPackage(descriptor->bytes(), "Common",
                                             [](const std::string&, const std::string&,
                                                std::type_index, Loomkit::PackageItem*) {}),
              nullptr);
  }

  // Shared with the Java registry and kept here so that a test can send native messages after
  // Create.
  std::shared_ptr<java::FakePlatformLayer> layer;
  std::vector<Ran> ran;
  // Frame number at the first recorded step, taken afresh once a test clears ran.
  int callFrame = 0;
  // Name of the step at which the observer throws, after having recorded it.
  std::string failing;
  // Called from inside the restart. A test that captures its own locals here has to clear it
  // before they go out of scope.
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

// Thirteen steps run inside the call, three in the next frame and the last in the frame after
// that. The Lua state is thus destroyed only after the script function that asked for the restart
// has returned.
TEST_F(RestartTest, FromUpdateTheStepsRunInOrderAndANewStateStarts) {
  Pack(kMain);
  Launcher* launcher = Create();
  Started();
  // Set by hand so that the check near the end can tell that a restart leaves this flag alone.
  launcher->hasSDKInit = true;
  // The marker exists only in the old state's globals, so finding it nil later proves that a new
  // state was made.
  Set("marker = true; resetFrom = 'update'");
  // In this frame update logs its note and then calls the restart. When Step returns, the
  // synchronous steps have run and updatesThen includes that last update.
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
  // For the trace module, start, update, destroy, module, start, the note before destroy has to be
  // update and the two after it module and start. A further note from the old scripts would break
  // one of these checks.
  const auto destroyed = std::find(notes.begin(), notes.end(), "destroy");
  ASSERT_NE(destroyed, notes.end());
  EXPECT_EQ(*std::prev(destroyed), "update");
  EXPECT_EQ(std::vector<std::string>(std::next(destroyed), notes.end()),
            (std::vector<std::string>{"module", "start"}));
  // StepUntil stops in the frame of the second start, so no update may have been added: none by
  // the old state after its call, and none yet by the new one.
  EXPECT_EQ(Count("update"), updatesThen);
  EXPECT_GE(engine::Time::frameCount() - callFrame, 2);
  ASSERT_NE(Host().LuaEnv(), nullptr);
  EXPECT_TRUE(Host().LuaEnv()->Global().RawGet("marker").IsNil()) << "a fresh state";
  EXPECT_TRUE(launcher->hasSDKInit);
  EXPECT_FALSE(log.Contains(engine::LogType::Exception, ""));
  EXPECT_FALSE(log.Contains(engine::LogType::Error, ""));
}

// Script state held across the subsystems, set from the running main.lua.
constexpr const char* kHeldState = R"(
local dravel = host.Mox.Dravel
local function note(s) host.engine.Debug.Log("note:" .. s) end
dravel.NetworkManager.instance:Connect("127.0.0.1", PORT, function(status) end)
dravel.LuaException.luaCallback = function() note("error") end
dravel.AssetPacketManager.Instance:setABLoadCB(function() note("packet") end)
dravel.PbGenerateManager.instance:RegisterCallBack({__onGenerateCallBack__ = function()
  note("pb")
end})
dravel.AssetDownloadManager.DownloadFile(HELD, "aa/held.txt", function() note("download") end, nil)
dravel.AssetDownloadManager.DownloadPacket(HELD, "aa/limited.bundle", function() note("limited") end,
                                           nil, true, 1024)
-- What onDestroy still finds: the connection closed, the error callback and the packet manager's.
inDestroy = function()
  note("in destroy: connected " .. tostring(dravel.NetworkManager.instance.isConnected))
  dravel.LuaException.ReportExcetionHost("restart", "in destroy", "")
  dravel.AssetPacketManager.Instance:ABLoaded(0, "ui/common")
end
)";

// One row per step: what the step leaves, looked at just after it ran (when the next step is
// heard, or once the new scripts started).
TEST_F(RestartTest, EachStepLeavesItsStateTornDown) {
  // Both peers serve on loopback from threads of their own, which is why the waits on them below
  // use PollUntil and not StepUntil.
  peers::GameServer server;
  peers::HttpServer http;
  // The 30 seconds exceed the 20 that PollUntil waits, so the two downloads that use this route
  // are still open when the restart tears them down.
  http.Route("/held", [](const peers::HttpRequestRecord&) {
    return peers::HttpReply{200, {}, "late", std::chrono::seconds(30)};
  });
  http.Route("/now", [](const peers::HttpRequestRecord&) {
    return peers::HttpReply{200, {}, "now"};
  });
  const std::filesystem::path pbFolder = root / "Assets" / "Sources" / "Json";
  std::filesystem::create_directories(pbFolder);
  std::ofstream(pbFolder / "Item.json") << "{}";
  // Has to come before Pack, or the Common package would not be among the shipped content.
  WriteCommonPackage();

  Pack(kMain);
  Create();
  Started();
  AddCommonPackage();
  UIRoot* ui = engine::GameObject::Create("UGUI")->AddComponent<UIRoot>();
  ui->InitBehaviourEventCallback(reflect::FromValue<lua::LuaTable>(
      Host()
          .DoString("return { __onTouchEvent__ = function() host.engine.Debug.Log('note:touch') "
                    "end, __onPackageChange__ = function() end }",
                    "touch")
          .at(0)));
  ui->AddPackageRef("Common");
  Loomkit::FontManager::RegisterFont(std::make_shared<Loomkit::DynamicFont>("Title", nullptr));
  // Kept only to compare identity: the pointer is never followed after the restart, when the
  // texture may be gone.
  const Loomkit::NTexture* empty = Loomkit::NTexture::Empty().get();
  // Takes away the callback that kMain registered, so that the login message sent next has no
  // script to hear it and stays in the cache. The Zenk row then has something to find cleared.
  Set("host.Zenk.GetInstance():SetLuaCallBack(nil)");
  Zenk::GetInstance().OnCorvelCallBack("platform_sdk", "login", "cached");
  ASSERT_FALSE(Zenk::GetInstance().cachedMessages().empty());
  // Both globals have to be set before kHeldState runs, because that chunk reads PORT and HELD
  // while it is executed.
  Host().LuaEnv()->Global().Set("PORT", reflect::Value(int(server.port())));
  Host().LuaEnv()->Global().Set("HELD", reflect::Value(http.Url("/held")));
  // Loads the module through the host once, so that another run in the CollectAll row can only
  // mean that the cache was emptied.
  ASSERT_TRUE(Host().Require("counted.lua"));
  Set(kHeldState);
  // Waits until the socket is accepted and both downloads have reached the server, so that the
  // restart meets work in flight and not requests still to be sent.
  ASSERT_TRUE(PollUntil([&] { return server.hasClient() && http.RequestCount() == 2; }));
  // Two downloads are open, but only the one made by DownloadPacket is in this list.
  ASSERT_EQ(AssetDownloadManager::downloadingPacketDownloaderList.size(), 1u);
  // Shows that the pb callback works before the restart. Its row repeats the call and expects the
  // count to stay at 1.
  PbGenerateManager::instance()->GeneratePbFilePath("Item", pbFolder.string());
  ASSERT_EQ(Count("pb"), 1);
  const auto report = [](const std::string& message) {
    LuaException::ReportExcetionHost("restart", message, "");
  };

  // Rows must keep the names and the sequence of kOrder, because checkBefore walks them forward
  // and stops at a name. Counts also build up from row to row: error is 1 after onDestroy, 2 after
  // the report in the ResetLuaDelegate row, and still 2 once LuaException has been reset.
  const std::vector<std::pair<std::string, std::function<void()>>> rows = {
      {"UIRoot::ResetEnv",
       [&] {
         EXPECT_EQ(ui->packageRefCount("Common"), 0);
         EXPECT_FALSE(ui->onPackageChange);
         // A stationary touch is put in and checked by hand, so that a touch function still held
         // from the old scripts would log its note.
         engine::Touch touch;
         touch.phase = engine::TouchPhase::Stationary;
         engine::Input::SetTouches({touch});
         ui->checkScreenTouch();
         EXPECT_EQ(Count("touch"), 0);
       }},
      {"UIPackage::RemoveAllPackages",
       [] { EXPECT_TRUE(Loomkit::UIPackage::GetPackages().empty()); }},
      {"NetworkManager::CloseSocket",
       [] { EXPECT_FALSE(NetworkManager::instance()->isConnected()); }},
      {"NTexture::Empty", [&] { EXPECT_NE(Loomkit::NTexture::Empty().get(), empty); }},
      {"FontManager::ClearFontCache", [] { EXPECT_FALSE(Loomkit::FontManager::Has("Title")); }},
      {"Zenk::ResetEnv",
       [] {
         EXPECT_TRUE(Zenk::GetInstance().cachedMessages().empty());
         EXPECT_FALSE(Zenk::GetInstance().hasScriptCallback());
         // Only the script side is dropped; the host's own callback has to survive the restart.
         EXPECT_TRUE(Zenk::GetInstance().hasHostCallback());
       }},
      {"ResetLuaDelegate",
       [&] {
         EXPECT_EQ(Count("destroy"), 1);
         EXPECT_EQ(Count("in destroy: connected false"), 1);
         EXPECT_EQ(Count("error"), 1) << "heard inside onDestroy";
         EXPECT_EQ(Count("packet"), 1) << "the packet manager is not reset yet";
         // Falls between onDestroy and the reset of LuaException, so the old callback is still
         // expected to answer and the count goes from 1 to 2.
         report("still heard");
         EXPECT_EQ(Count("error"), 2) << "the error callback outlives onDestroy";
       }},
      {"GlobalLuaEnv::CollectAll",
       [&] {
         // Compared with a count taken just before, since the module has already run several times
         // by now.
         const int runs = Count("module");
         Host().Require("counted.lua");
         EXPECT_EQ(Count("module"), runs + 1) << "the cache is empty";
       }},
      {"PbGenerateManager::ResetLuaEnv",
       [&] {
         PbGenerateManager::instance()->GeneratePbFilePath("Item", pbFolder.string());
         EXPECT_EQ(Count("pb"), 1);
       }},
      {"LuaException::ResetLuaEnv",
       [&] {
         report("no longer heard");
         EXPECT_EQ(Count("error"), 2);
       }},
      {"AssetPacketManager::ResetEnv",
       [&] {
         // The one packet note so far came from inDestroy. This call comes after the packet
         // manager's reset and must not add a second.
         AssetPacketManager::Instance().ABLoaded(0, "ui/common");
         EXPECT_EQ(Count("packet"), 1);
       }},
      {"AssetDownloadManager::ResetEnv",
       [] { EXPECT_TRUE(AssetDownloadManager::downloadingPacketDownloaderList.empty()); }},
      {"ResetLuaEnv", [&] { EXPECT_NE(Host().LuaEnv(), nullptr) << "alive for one more frame"; }},
      {"AssetLoaderManager::ResetResEnv",
       [] { EXPECT_EQ(AssetLoaderManager::Instance().FindLoader(kCommonDescriptor), nullptr); }},
      {"GlobalLuaEnv::Destroy", [] { EXPECT_EQ(Host().LuaEnv(), nullptr); }},
      {"AssetManager::Reset",
       [] { EXPECT_FALSE(AssetManager::Instance().IsKeyExists("main.lua")); }},
      {"AssetManager::Initialize", [&] { EXPECT_EQ(Count("start"), 2); }},
  };
  // Index of the first row not yet checked; it only moves forward, so a row is looked at once.
  std::size_t next = 0;
  // Runs the rows that lie before the named step. When UIPackage::RemoveAllPackages is heard, for
  // example, next goes from 0 to 1 and the UIRoot::ResetEnv row is checked, its work being done by
  // then.
  const auto checkBefore = [&](std::string_view step) {
    for (; next < rows.size() && rows[next].first != step; ++next) {
      SCOPED_TRACE(rows[next].first);
      rows[next].second();
    }
  };
  onStep = [&](std::string_view step) {
    // The observer records a step before it calls onStep, so a size of 1 means the first step,
    // ahead of which nothing has been torn down.
    if (ran.size() > 1) checkBefore(step);
  };
  Set("resetFrom = 'update'");
  ASSERT_TRUE(StepUntil([this] { return Count("start") == 2; }));
  // The callback refers to locals of this test by reference and must not be heard after they are
  // gone.
  onStep = nullptr;
  // No row bears this name, so the loop runs to the end and checks what is left, namely the row of
  // AssetManager::Initialize, which no later step would trigger.
  checkBefore("");
  EXPECT_EQ(ran.size(), rows.size());

  // The old scripts' download never answers, though its server does: the new ones' does.
  http.Release();
  // Set again because the globals of the old state are gone.
  Host().LuaEnv()->Global().Set("NOW", reflect::Value(http.Url("/now")));
  Set("host.Mox.Dravel.AssetDownloadManager.DownloadFile(NOW, 'aa/now.txt', function() "
      "host.engine.Debug.Log('note:now') end, nil)");
  ASSERT_TRUE(PollUntil([this] { return Count("now") == 1; }));
  // By now the server has released the held replies and a newer download has finished, so a late
  // call into the old callbacks would have had its chance to show.
  EXPECT_EQ(Count("download"), 0);
  EXPECT_EQ(Count("limited"), 0);
  // Polled, since the server counts the close on its own thread when its read ends.
  EXPECT_TRUE(PollUntil([&] { return server.closedCount() == 1; })) << "the server sees the close";
  EXPECT_FALSE(log.Contains(engine::LogType::Exception, ""));
}

// However often it is asked for, and whatever the repair dialog answers around it, one restart
// starts the scripts once.
TEST_F(RestartTest, OneRestartAtATimeStartsTheScriptsOnce) {
  // The two answers are the button texts passed to ZenkCallback, or null for none. The two flags
  // choose who asks a second time while the restart is running: the old script's onDestroy, or the
  // test one frame later.
  const struct {
    const char* name;
    const char* answerBefore;  // a repair answer just before the call
    const char* answerDuring;  // and one the frame after it
    bool fromOnDestroy;
    bool nextFrame;
  } cases[] = {
      {"again from onDestroy", nullptr, nullptr, true, false},
      {"again the next frame", nullptr, nullptr, false, true},
      {"cancel before", "取消", nullptr, false, false},
      {"confirm before", "确定", nullptr, false, false},
      {"cancel during", nullptr, "取消", false, false},
      {"confirm during", nullptr, "确定", false, false},
  };
  Pack(kMain);
  Launcher* launcher = Create();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Started();
    // Counts of start and destroy are per case, so notes of the case before must go.
    log.Clear();
    if (c.answerBefore) {
      launcher->ZenkCallback("tool_sdk", "alert", c.answerBefore);
      launcher->ResetToLaunch();
    } else {
      // The new state knows neither global, so the second request from onDestroy is made only by
      // the state that is being closed.
      Set(std::string("resetFrom = 'update'; again = ") + (c.fromOnDestroy ? "true" : "false"));
    }
    Step();
    if (c.nextFrame) launcher->ResetToLaunch();
    if (c.answerDuring) launcher->ZenkCallback("tool_sdk", "alert", c.answerDuring);
    // The answer just before the call restarted the scripts first: a start of its own.
    const int starts = c.answerBefore ? 2 : 1;
    ASSERT_TRUE(StepUntil([&] { return Count("start") == starts; }));
    // Five more frames give a second, unwanted start the time to appear before the counts are
    // taken.
    Step(5);
    EXPECT_EQ(Count("start"), starts);
    EXPECT_EQ(Count("destroy"), 1);
    // The message belongs to repeated calls of ResetToLaunch. A repair answer given during the
    // restart is absorbed without it.
    EXPECT_EQ(log.Contains("Reset to launch: a restart is already in progress"),
              c.fromOnDestroy || c.nextFrame);
    const bool confirmed = (c.answerBefore && std::string(c.answerBefore) == "确定") ||
                           (c.answerDuring && std::string(c.answerDuring) == "确定");
    // Confirm and cancel both lead to a start; only confirm also clears the upgrade folder,
    // whether it comes before or during the restart.
    EXPECT_EQ(log.Contains("ZenkCallback: clearUpgradeFolder"), confirmed);
    EXPECT_FALSE(log.Contains(engine::LogType::Exception, ""));
  }
}

// The restart called from a script function that then fails: the new scripts start once. The
// callers the scripts register here call the main script's maybeReset; a caller the host calls
// directly stands in for the host boundary that logs the failure.
TEST_F(RestartTest, ACallerThatFailsAfterTheCallStillGetsOneNewStart) {
  peers::HttpServer http;
  http.Route("/now", [](const peers::HttpRequestRecord&) {
    return peers::HttpReply{200, {}, "now"};
  });
  const std::filesystem::path pbFolder = root / "Assets" / "Sources" / "Json";
  std::filesystem::create_directories(pbFolder);
  std::ofstream(pbFolder / "Item.json") << "{}";
  Pack(kMain);
  Launcher* launcher = Create();
  UIRoot* ui = engine::GameObject::Create("UGUI")->AddComponent<UIRoot>();
  // Catches only LuaError and logs it, which is how the text "after the reset" gets into the log
  // for callers invoked straight from C++.
  const auto hostBoundary = [](const std::function<void()>& call) {
    try {
      call();
    } catch (const lua::LuaError& error) {
      engine::Debug::LogException(error);
    }
  };
  // The caller string is both the value of resetFrom and the start of the error text, so it has to
  // equal the name that the registered function hands to maybeReset. An empty trigger means that
  // stepping frames is enough to reach the caller.
  const struct {
    std::string caller;
    std::string registration;  // run in the live state
    std::function<void()> trigger;
    int starts;  // seen from the trigger on
  } callers[] = {
      {"update", "", [] {}, 1},
      {"lateUpdate", "", [] {}, 1},
      {"onPause", "", [&] { engine.DeliverPause(true); }, 1},
      {"native", "",
       [&] {
         // Goes in through the fake native layer and comes out in the function that kMain gave to
         // SetLuaCallBack.
         layer->Send({"platform_sdk", "login", "ok"});
       },
       1},
      // The repair answer starts a state whose start restarts.
      {"start", "host.Mox.Dravel.LocalStorage.SetValue('resetFrom', 'start')",
       [&] { launcher->ZenkCallback("tool_sdk", "alert", "取消"); }, 2},
      {"error", "host.Mox.Dravel.LuaException.luaCallback = function() maybeReset('error') end",
       [&] { hostBoundary([] { LuaException::ReportExcetionHost("restart", "heard", ""); }); }, 1},
      {"touch", "",
       [&] {
         // Registered from C++ in the trigger and not by a Lua chunk, because the table has to be
         // handed to this UIRoot.
         ui->InitBehaviourEventCallback(reflect::FromValue<lua::LuaTable>(
             Host()
                 .DoString("return {__onTouchEvent__ = function() maybeReset('touch') end}",
                           "touch")
                 .at(0)));
         engine::Touch touch;
         touch.phase = engine::TouchPhase::Stationary;
         // Only sets the input. The touch is delivered in a later frame, and the loop below
         // removes it again before the next caller.
         engine::Input::SetTouches({touch});
       },
       1},
      {"packet",
       "host.Mox.Dravel.AssetPacketManager.Instance:setABLoadCB(function() maybeReset('packet') "
       "end)",
       [&] { hostBoundary([] { AssetPacketManager::Instance().ABLoaded(0, "ui/common"); }); }, 1},
      {"pb",
       "host.Mox.Dravel.PbGenerateManager.instance:RegisterCallBack({__onGenerateCallBack__ = "
       "function() maybeReset('pb') end})",
       [&] {
         hostBoundary(
             [&] { PbGenerateManager::instance()->GeneratePbFilePath("Item", pbFolder.string()); });
       },
       1},
      {"http", "host.Mox.Dravel.HttpManager.Get(NOW, function() maybeReset('http') end, 0, 5000)",
       [] {}, 1},
  };
  // The cases share one launcher, and each leaves a new state behind, so Started has to wait for
  // it and the globals and callbacks are set up again every time.
  for (const auto& c : callers) {
    SCOPED_TRACE(c.caller);
    Started();
    log.Clear();
    Host().LuaEnv()->Global().Set("NOW", reflect::Value(http.Url("/now")));
    // These globals serve the state that is live now. In the start case the restart comes from a
    // later state, which is why kMain reads the settings store there and sets failAfterReset
    // itself. It empties the stored value first, so the second start does not ask again.
    Set("failAfterReset = true; resetFrom = '" + c.caller + "'");
    if (!c.registration.empty()) Set(c.registration);
    c.trigger();
    // PollUntil, because the http caller depends on an answer from the server's thread.
    ASSERT_TRUE(PollUntil([&] { return Count("start") == c.starts; }));
    engine::Input::SetTouches({});
    Step(3);
    EXPECT_EQ(Count("start"), c.starts);
    EXPECT_TRUE(log.Contains(c.caller + " after the reset"));
  }
  // The counterpart to the first test: a flag that was never set is not set by the restarts
  // either.
  EXPECT_FALSE(launcher->hasSDKInit);
  // This object was created apart from the PersistRoot that the fixture destroys.
  engine::DestroyImmediate(ui->gameObject());
}

// Script functions that parts keep across the restart: the old state's function is never called
// again (each warns once at most), and what the new state registers is heard.
TEST_F(RestartTest, WhatPartsKeepAcrossTheRestartHearsOnlyTheNewScripts) {
  // Configuration for the sdk row, and a prefab for the launcher layer shown below. They are
  // written before Pack and before the launcher is created.
  Write("package/cvdk_config.json", R"({"cvdk_conf_id": 1, "server_url": ["u"]})");
  Write("package/cvdk_module_config.json", "{}");
  Write("package/resources/prefabs/launcher-layer.prefab",
        R"({"components": [{"type": "LauncherLayer"}]})");
  engine::Application::SetDataPath((root / "shipped").string());
  Pack(kMain);
  Create();
  engine::GameObject::Create("UGUI");
  Started();
  LauncherLayer::Show();
  // The name and the time belong together with the animator row: it listens for attack at 0.5, and
  // its fire call covers 0 to 1, so the event falls inside.
  auto* attack = engine.CreateObject<engine::AnimationClip>("attack", 1.5f);
  auto* controller = engine.CreateObject<engine::AnimatorController>("hero");
  controller->AddClip(attack);
  auto* animator = engine::GameObject::Create("hero")->AddComponent<engine::Animator>();
  animator->SetRuntimeAnimatorController(controller);

  // A row pairs a Lua registration with the C++ action that makes the part call what it holds. The
  // log forwarding row reacts only to the line probe; otherwise it would also react to the notes
  // that kept writes to the same log.
  const struct {
    const char* name;
    const char* registration;
    std::function<void()> fire;
  } rows[] = {
      {"sdk", "host.CorvelFramework.Corvel.GetInstance():Init(function() kept('sdk') end)",
       [] { CorvelFramework::CVModuleManager::instance().callback("platform_sdk", "init", "{}"); }},
      {"log forwarding",
       "host.Mox.Dravel.LocalLog.AttachLuaLog(function(line) if line == 'probe' then "
       "kept('log forwarding') end end)",
       [] { engine::Debug::Log("probe"); }},
      {"gestures",
       "host.Mox.Dravel.InputBrain.instance:AddDownListener(function() kept('gestures') end)",
       [this] {
         // Finger down for one frame, then up for one, so that every firing begins a new touch and
         // the down listener can hear it again.
         engine::Input::SetTouches({{0, {100, 200}, {}}});
         Step();
         engine::Input::SetTouches({});
         Step();
       }},
      {"timers", "host.Loomkit.Timers.inst:Add(0, 0, function() kept('timers') end)",
       [] { Loomkit::Timers::inst().Update(0.1f); }},
      {"animator listeners",
       "host.Mox.Dravel.AnimatorEventListener.addEventListener(ANIMATOR, function() "
       "kept('animator listeners') end, 'attack', 0.5)",
       [&] { animator->FireClipEvents(*attack, 0, 1); }},
      // The restart leaves the loading screen in place; a run's callback is its script's.
      {"loading screen",
       "host.LauncherLayer.ShowLoading(nil, nil, nil, nil, {'counted.lua'}, nil, function() "
       "kept('loading screen') end, false)",
       [this] { Step(2); }},
  };
  // Gives the live state its own kept function, which adds the generation to the note: sdk:old
  // before the restart, sdk:new after it. An old callback that still ran would thus give itself
  // away.
  const auto registerAll = [&](const std::string& generation) {
    Host().LuaEnv()->Global().Set("ANIMATOR", reflect::ToValue(animator));
    Set("function kept(name) host.engine.Debug.Log('note:' .. name .. ':" + generation + "') end");
    for (const auto& row : rows) Set(row.registration);
  };
  const auto fireAll = [&] {
    for (const auto& row : rows) row.fire();
  };
  const char* kLateCall = "a script function was called after its Lua state was closed";

  registerAll("old");
  fireAll();
  // Makes sure that every part really calls its function before the restart; without this the zero
  // counts afterwards would prove nothing.
  for (const auto& row : rows) ASSERT_GE(Count(std::string(row.name) + ":old"), 1) << row.name;
  Set("resetFrom = 'update'");
  ASSERT_TRUE(StepUntil([this] { return Count("start") == 2; }));
  ASSERT_NE(engine::GameObject::Find(LauncherLayer::kLayerName), nullptr) << "scripts destroy it";
  log.Clear();
  // Fired twice before anything new is registered, so that a part which warns on every call, and
  // not just once, goes over the limit checked below.
  fireAll();
  fireAll();
  registerAll("new");
  fireAll();
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    // The old count covers all three rounds of firing since the log was cleared, the new one only
    // the round after registration.
    EXPECT_EQ(Count(std::string(rows[i].name) + ":old"), 0);
    EXPECT_GE(Count(std::string(rows[i].name) + ":new"), 1);
  }
  int lateCalls = 0;
  for (const engine::LogCapture::Entry& entry : log.entries()) {
    if (entry.text.find(kLateCall) != std::string::npos) ++lateCalls;
  }
  // There are six rows, so at most six warnings may be logged over the three rounds.
  EXPECT_LE(lateCalls, static_cast<int>(std::size(rows)));
  EXPECT_FALSE(log.Contains(engine::LogType::Exception, ""));

  // These parts are process-wide and outlive the fixture, so the functions registered here must
  // not be left to the next test.
  LocalLog::ResetLuaEnv();
  Loomkit::Timers::inst().Clear();
  CorvelFramework::ResetSdkState();
}

// A restart while the first start-up still waits for the catalogue: that start-up runs no
// scripts, and the restart's own start-up runs them once.
TEST_F(RestartTest, AStartUpStillPendingWhenARestartBeginsStartsNothing) {
  Pack(kMain);
  Launcher* launcher = Create();
  ASSERT_EQ(Count("start"), 0) << "the catalogue starts on a later frame";
  // Called before the first frame is stepped, while the start-up begun by Create is still waiting.
  launcher->ResetToLaunch();
  ASSERT_TRUE(StepUntil([this] { return Count("start") == 1; }));
  // Extra frames, in case the earlier start-up should still come through and run the scripts a
  // second time.
  Step(5);
  EXPECT_EQ(Count("start"), 1);
  EXPECT_EQ(Count("module"), 1);
  EXPECT_EQ(Count("destroy"), 0) << "no script was bound to hear it";
  // Every step is heard even though no scripts had started that could be torn down.
  EXPECT_EQ(ran.size(), kOrder.size());
  EXPECT_FALSE(log.Contains(engine::LogType::Exception, ""));
}

// A failing step is logged by name; the later ones run, the scripts start again, and the
// script that called hears the failure.
TEST_F(RestartTest, AFailingStepLeavesTheRestOfTheRestartToRun) {
  // Two steps that run within the call and one that runs a frame later, since the caller can hear
  // only the first kind fail.
  const char* steps[] = {"NTexture::Empty", "ResetLuaDelegate", "GlobalLuaEnv::Destroy"};
  Pack(kMain);
  Create();
  for (const char* step : steps) {
    SCOPED_TRACE(step);
    Started();
    log.Clear();
    // Makes the observer take a new callFrame and lets the size check below count this restart
    // alone.
    ran.clear();
    failing = step;
    Set("resetFrom = 'update'");
    ASSERT_TRUE(StepUntil([this] { return Count("start") == 1; }));
    EXPECT_EQ(ran.size(), kOrder.size());
    EXPECT_TRUE(log.Contains(engine::LogType::Error, std::string("Reset to launch: step failed: ") +
                                                         step + ": made to fail"));
    // The first two steps fail while the script is still inside its pcall, so it notes raised.
    // GlobalLuaEnv::Destroy runs in the next frame, after the call has returned, and leaves only
    // the log entry.
    const bool synchronous = std::string_view(step) != "GlobalLuaEnv::Destroy";
    EXPECT_EQ(Count("raised"), synchronous ? 1 : 0);
    const int updates = Count("update");
    Step(2);
    // Two frames have to bring exactly two updates: fewer would mean scripts that started but are
    // not driven, more that they are bound twice.
    EXPECT_EQ(Count("update"), updates + 2) << "the new scripts are pumped";
  }
}

}  // namespace
}  // namespace Mox::Dravel
