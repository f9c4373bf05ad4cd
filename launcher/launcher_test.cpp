/*
 * Drives the entry object through its life over really packed scripts, with a fake native layer
 * standing where the Android one would be. A test packs a main.lua, creates the launcher, steps
 * frames until start has run, then delivers events or native messages. What the scripts did is
 * read back from the Lua global "trace", and what the host did from the captured log, the files
 * under the persistent folder and the calls recorded by the fake layer. The order matters: content
 * must be packed before Create, because the launcher starts the catalogue itself.
 */
#include "launcher/launcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/local_storage.h"
#include "launcher/crash_reporter_config.h"
#include "launcher/launcher_test_content.h"
#include "native_bridge/zenk.h"
#include "net/msg_transform.h"
#include "net/proto_dynamic.h"
#include "platform/engine/application.h"
#include "platform/engine/input.h"
#include "platform/engine/process.h"
#include "platform/engine/screen.h"
#include "platform/java/fake_platform_layer.h"
#include "platform/reflect/convert.h"
#include "ui/ui_root.h"

namespace Mox::Dravel {
namespace {

namespace fs = std::filesystem;
using Answers = java::FakePlatformLayer::Answers;

// A main.lua whose functions note their calls in the global "trace".
constexpr const char* kNotingMain = R"(
local function note(s) _G.trace = (_G.trace or "") .. s .. ";" end
function start(launcher) note("start:" .. tostring(launcher.hasSDKInit)) end
function update()
  if _G.failUpdate then error("update broke") end
  note("update")
end
function lateUpdate() note("late") end
function onPause(paused) note("pause:" .. tostring(paused)) end
function onQuit() note("quit") end
function onDestroy() note("destroy") end
)";

// Each of these must be emptied by a cover install; the first-start test puts one old file in each
// and checks that it is gone.
constexpr const char* kContentFolders[] = {"download", "upgrade", "packet_download", "packet"};

Answers VersionCode(int code) {
  Answers answers;
  answers.returns[{"tool_sdk", "getVersionCode"}] = code;
  return answers;
}

// The entry object on "PersistRoot" over packed content, with the native layer stood in.
class LauncherTest : public LuaHostTest {
 protected:
  // Static state outlives a test, so the bridge is reset here, again in Create once the fake layer
  // is installed, and once more on the way out.
  LauncherTest() { Zenk::ResetInstance(); }
  ~LauncherTest() override {
    // Destroyed while its Lua state is still open, so onDestroy runs as at a real exit.
    if (engine::GameObject* persistRoot = root_.get()) engine::DestroyImmediate(persistRoot);
    Zenk::ResetInstance();
    java::JavaRegistry::Reset();
    engine::Input::Reset();
    engine::Screen::Reset();
    engine::Process::Reset();
  }

  // Packs main.lua and what else was written, without starting the catalogue: the entry object
  // starts it.
  void Pack(const std::string& mainLua) {
    Write("main.lua", mainLua);
    pack::Packer::Result packed = pack::Packer::Pack(root / "source", root / "shipped");
    // A fatal assertion leaves only this function, so after a failed pack the test body still goes
    // on, with the failure already recorded.
    ASSERT_TRUE(packed.ok()) << packed.error;
  }

  // The fake layer is installed and the bridge reset before the component is added, because adding
  // it already runs the version check and registers the host object. The game object owns the
  // returned launcher, so the pointer is dead after DestroyLauncher.
  Launcher* Create(Answers answers = VersionCode(1)) {
    layer = std::make_shared<java::FakePlatformLayer>(std::move(answers));
    java::JavaRegistry::Install(Zenk::ANDROID_CLASS, layer);
    Zenk::ResetInstance();
    engine::GameObject* persistRoot = engine::GameObject::Create("PersistRoot");
    root_ = persistRoot;
    return persistRoot->AddComponent<Launcher>();
  }

  void DestroyLauncher() {
    engine::DestroyImmediate(root_.get());
    // Cleared so that the fixture's destructor finds nothing left to destroy.
    root_ = nullptr;
  }

  // Frames until the live state's start ran; false when it did not within ten.
  bool StepUntilStarted() {
    // Checks before each step, so a script that has already started costs no frame; the check
    // after the loop covers the tenth step.
    for (int frame = 0; frame < 10; ++frame) {
      if (Trace().find("start:") != std::string::npos) return true;
      Step();
    }
    return Trace().find("start:") != std::string::npos;
  }

  // Reads the live Lua state, so after a restart the text begins empty again. No state, no "trace"
  // or a value that is not a string all give an empty string.
  static std::string Trace() {
    lua::LuaEnv* env = Host().LuaEnv();
    if (env == nullptr) return {};
    const reflect::Value trace = env->Global().RawGet("trace");
    return trace.GetIf<std::string>() ? trace.AsString() : std::string();
  }

  fs::path Persistent(const std::string& relative) const { return root / "persistent" / relative; }
  void Touch(const std::string& relative) const {
    fs::create_directories(Persistent(relative).parent_path());
    std::ofstream(Persistent(relative)) << "x";
  }
  // No text means no version file at all, which differs from a file with unreadable content.
  void StoreVersion(const std::optional<std::string>& text) const {
    const fs::path file = Persistent("data/version.txt");
    fs::remove(file);
    if (!text) return;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << *text;
  }

  std::shared_ptr<java::FakePlatformLayer> layer;

 private:
  engine::Ref<engine::GameObject> root_;
};

TEST_F(LauncherTest, FirstStartEmptiesTheContentFoldersAndStoresTheAppCode) {
  Pack(kNotingMain);
  for (const char* folder : kContentFolders) Touch(std::string(folder) + "/old.bundle");
  Launcher* launcher = Create(VersionCode(3));

  EXPECT_TRUE(launcher->isCoverInstall);
  EXPECT_EQ(LocalStorage::ReadVersion(), "3");
  for (const char* folder : kContentFolders) {
    EXPECT_FALSE(fs::exists(Persistent(std::string(folder) + "/old.bundle"))) << folder;
  }
  EXPECT_EQ(LocalStorage::GetValue("PACKET_DOWNLOAD_FINISH"), "false");
  EXPECT_TRUE(log.Contains("[version]3 0"));
}

// The rule is 0 <= stored < app code, with the app code 3 on Android. Stored 2 passes and is
// replaced by 3; 3 and 5 are not below it; -1 fails the lower bound and is left as it was. "three"
// is not a number, yet it still counts as a cover install.
TEST_F(LauncherTest, OnlyAStoredCodeFromZeroToBelowTheAppCodeIsACoverInstall) {
  Pack(kNotingMain);
  const struct {
    engine::RuntimePlatform platform;
    std::optional<std::string> stored;
    bool coverInstall;
    std::optional<std::string> storedAfter;
  } cases[] = {
      {engine::RuntimePlatform::Android, "3", false, "3"},
      {engine::RuntimePlatform::Android, "5", false, "5"},
      {engine::RuntimePlatform::Android, "2", true, "3"},
      {engine::RuntimePlatform::Android, "three", true, "3"},
      {engine::RuntimePlatform::Android, "-1", false, "-1"},
      // Off Android the app code is 0: never a cover install.
      {engine::RuntimePlatform::WindowsPlayer, std::nullopt, false, std::nullopt},
  };
  for (const auto& test : cases) {
    engine::Application::SetPlatform(test.platform);
    StoreVersion(test.stored);
    // Written anew in each round, because a cover install in an earlier round has removed it.
    Touch("upgrade/old.bundle");
    Launcher* launcher = Create(VersionCode(3));
    EXPECT_EQ(launcher->isCoverInstall, test.coverInstall) << test.stored.value_or("none");
    EXPECT_EQ(fs::exists(Persistent("upgrade/old.bundle")), !test.coverInstall);
    EXPECT_EQ(LocalStorage::ReadVersion(), test.storedAfter);
    // Each round needs a fresh launcher, since the version check runs when the component is added.
    DestroyLauncher();
  }
}

TEST_F(LauncherTest, StartUpRunsMainLuaOnceTheCatalogueStartedThenPumpsEachFrame) {
  Pack(kNotingMain);
  Launcher* launcher = Create();
  EXPECT_TRUE(Trace().empty()) << "the catalogue starts in a routine";
  EXPECT_EQ(engine::Screen::sleepTimeout(), engine::SleepTimeout::NeverSleep);
  EXPECT_FALSE(engine::Input::multiTouchEnabled());
  EXPECT_TRUE(launcher->gameObject()->scene()->keptAcrossLoads);
  const auto hostObject = layer->CallsOf("setHostObject");
  // Must be fatal: the next check indexes the first call.
  ASSERT_EQ(hostObject.size(), 1u);
  EXPECT_EQ(hostObject[0].args,
            (std::vector<java::JavaValue>{std::string("PersistRoot"), std::string("receiver")}));

  ASSERT_TRUE(StepUntilStarted());
  // Start runs in the routines, after that frame's update has passed but before its late update,
  // so the first frame adds "late" without "update". The "false" is hasSDKInit, as no init answer
  // has come yet.
  EXPECT_EQ(Trace(), "start:false;late;") << "started by the routines, before the late frame";
  Step(2);
  EXPECT_EQ(Trace(), "start:false;late;update;late;update;late;");

  std::vector<std::string> order;
  for (const auto& entry : log.entries()) {
    for (const char* line :
         {"[version]", "ZenkInit: start", "_initEnv:enter", "_initEnv: call main.start"}) {
      if (entry.text.starts_with(line)) order.push_back(line);
    }
  }
  // Comparing the whole list checks the order and also that each of the four lines was logged
  // exactly once.
  EXPECT_EQ(order, (std::vector<std::string>{"[version]", "ZenkInit: start", "_initEnv:enter",
                                             "_initEnv: call main.start"}));
}

TEST_F(LauncherTest, PauseLogsTheFlagAndQuitAndDestructionReachTheScript) {
  Pack(kNotingMain);
  Create();
  ASSERT_TRUE(StepUntilStarted());
  engine.DeliverPause(true);
  engine.DeliverPause(false);
  engine.DeliverQuit();
  DestroyLauncher();
  // No frame is stepped between the events, so no "update" or "late" comes between them. "destroy"
  // can still be read because the Lua state outlives the launcher object.
  EXPECT_EQ(Trace(), "start:false;late;pause:true;pause:false;quit;destroy;");
  EXPECT_TRUE(log.Contains("True"));
  EXPECT_TRUE(log.Contains("False"));
}

TEST_F(LauncherTest, AMainLuaWithoutOnPauseOnlyLogsThePause) {
  Pack("function start() _G.trace = 'start:' end");
  Create();
  ASSERT_TRUE(StepUntilStarted());
  log.Clear();
  engine.DeliverPause(true);
  // The log was cleared just before, so exactly one entry shows that the absent onPause raised
  // neither an error nor a warning.
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].text, "True");
  Step();
  EXPECT_EQ(Trace(), "start:");
}

TEST_F(LauncherTest, ASecondInitAnswerWithout200StillEndsTheApp) {
  Pack(kNotingMain);
  Answers answers = VersionCode(1);
  // The fake layer sends this answer when the host object is registered, so it is already waiting
  // when Create returns and is handled in the next frame.
  answers.onSetHostObject.push_back({"platform_sdk", "init", R"({"code":200})"});
  Launcher* launcher = Create(answers);
  Step();
  EXPECT_TRUE(launcher->hasSDKInit);
  EXPECT_FALSE(engine::Application::quitRequested());
  EXPECT_TRUE(log.Contains(R"(ZenkCallback: platform_sdk init {"code":200})"));

  // The same handler takes a later answer: code -1 asks the app to quit, although the first answer
  // succeeded.
  layer->Send({"platform_sdk", "init", R"({"code":-1})"});
  Step();
  EXPECT_TRUE(engine::Application::quitRequested());
  EXPECT_TRUE(launcher->hasSDKInit) << "never reset";
}

TEST_F(LauncherTest, EveryRepairAnswerRestartsTheScriptsInANewStateAndOnlyConfirmClears) {
  Pack(kNotingMain);
  Create();
  ASSERT_TRUE(StepUntilStarted());
  // The first button reads "cancel" and the second "confirm". Both restart the scripts, but only
  // the second empties the upgrade folder.
  const struct {
    const char* answer;
    bool clears;
  } cases[] = {{R"({"button":"取消"})", false}, {R"({"button":"确定"})", true}};
  for (const auto& test : cases) {
    Touch("upgrade/old.bundle");
    // Taken again in each round, because the restart of the round before has already replaced the
    // state.
    const lua::LuaEnv* before = Host().LuaEnv();
    log.Clear();
    layer->Send({"tool_sdk", "alert", test.answer});
    Step();
    ASSERT_NE(Host().LuaEnv(), before) << "a new Lua state";
    // Searching backwards from position 0 can only match at the very beginning, so this is a
    // prefix test.
    EXPECT_EQ(Trace().rfind("start:false;", 0), 0u) << "start ran again, first in the new state";
    EXPECT_EQ(fs::exists(Persistent("upgrade/old.bundle")), !test.clears) << test.answer;
    EXPECT_EQ(log.Contains("ZenkCallback: clearUpgradeFolder"), test.clears);
  }
}

TEST_F(LauncherTest, AMalformedNativeMessageIsDroppedAndTheNextOneArrives) {
  Pack(kNotingMain);
  Launcher* launcher = Create();
  // Cut off after the key, so it cannot be parsed as JSON. The valid message sent right after it
  // must still be handled in the same frame.
  layer->SendText("{\"ModuleName\": ");
  layer->Send({"platform_sdk", "init", "200"});
  Step();
  EXPECT_TRUE(launcher->hasSDKInit);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Zenk: dropped a malformed native message"));
  EXPECT_FALSE(log.Contains(engine::LogType::Error, "SendMessage"));
  EXPECT_FALSE(log.Contains(engine::LogType::Exception, ""));
}

TEST_F(LauncherTest, ARestingTouchReachesTheUIRootUnlessTheScriptUpdateFailed) {
  Pack(kNotingMain);
  Create();
  ASSERT_TRUE(StepUntilStarted());
  UIRoot* ui = engine::GameObject::Create("UGUI")->AddComponent<UIRoot>();
  const GlobalLuaEnv::Results made = Host().DoString(
      "return { __onTouchEvent__ = function(p) _G.touches = (_G.touches or '') .. p.x .. ',' .. "
      "p.y .. ';' end }",
      "touch");
  // The script chunk returns the table of callbacks as its first result, and the UI root takes its
  // touch handler from there.
  ui->InitBehaviourEventCallback(reflect::FromValue<lua::LuaTable>(made.at(0)));
  const auto touches = [] {
    const reflect::Value value = Host().LuaEnv()->Global().RawGet("touches");
    return value.GetIf<std::string>() ? value.AsString() : std::string();
  };
  // Replaces the whole touch list with one touch at (10, 20). It stays set until the next call,
  // which the last step of this test relies on.
  const auto touchAt = [](engine::TouchPhase phase) {
    engine::Touch touch;
    touch.position = {10, 20};
    touch.phase = phase;
    engine::Input::SetTouches({touch});
  };

  touchAt(engine::TouchPhase::Stationary);
  Step();
  touchAt(engine::TouchPhase::Moved);
  Step();
  EXPECT_EQ(touches(), "10.0,20.0;") << "a moving touch is not reported";

  touchAt(engine::TouchPhase::Ended);
  // The touch is reported after the script's update in the same pump, so an error in update keeps
  // the ended touch from the UI root. Once update works again, the touch that is still set is
  // reported and the text grows by a second "10.0,20.0;".
  Host().DoString("failUpdate = true", "test");
  Step();
  EXPECT_EQ(touches(), "10.0,20.0;") << "the failed update ended the frame's pump";
  EXPECT_TRUE(log.Contains(engine::LogType::Exception, "update broke"));
  Host().DoString("failUpdate = false", "test");
  Step();
  EXPECT_EQ(touches(), "10.0,20.0;10.0,20.0;");
}

TEST_F(LauncherTest, ScriptsReachTheBridgeAndTheAdapter) {
  Pack(R"(
local bridge = host.Zenk.GetInstance()
function start()
  _G.trace = "start:" .. tostring(host.Adapter.isIphone()) .. ";"
  bridge:SetLuaCallBack(function(m, f, r) _G.trace = _G.trace .. f .. "=" .. r .. ";" end)
  bridge:reportLogInfo(host.Zenk.LOG_TYPE_ENUM.LAUNCH, host.Zenk.E_LOG_CODE.LAUNCH,
                       { step = "start" }, true)
end
)");
  Create();
  ASSERT_TRUE(StepUntilStarted());
  layer->Send({"platform_sdk", "init", "200"});
  Step();
  // Here "false" is the answer of isIphone, not hasSDKInit as in the other scripts.
  EXPECT_EQ(Trace(), "start:false;init=200;");
  const auto reports = layer->CallsOf("call");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(std::get<std::string>(reports[0].args[1]), "reportOnce");
  // The parameters travel as JSON text inside a JSON message, hence the escaped quotes in the
  // expected piece.
  EXPECT_NE(std::get<std::string>(reports[0].args[2]).find(R"(\"step\":\"start\")"),
            std::string::npos);
}

// The chunk destroys its own Lua host while it is still being run. The launcher must then find no
// state and no start function to call, and must do so without an exception.
TEST_F(LauncherTest, AMainLuaThatDestroysItsHostAtTopLevelStartsNothing) {
  Pack("self:Destroy()\nfunction start() _G.trace = 'start:' end\n");
  Create();
  Step(3);
  EXPECT_TRUE(log.Contains("_initEnv: call main.start"));
  EXPECT_EQ(Host().LuaEnv(), nullptr);
  EXPECT_FALSE(log.Contains(engine::LogType::Exception, ""));
}

TEST_F(LauncherTest, AnUndecodablePayloadIsAHostReportOnceTheLauncherStarted) {
  Pack(kNotingMain);
  crash_report::CrashReportAgent::Init("0a1b2c3d4e");
  Create();
  std::vector<std::uint8_t> frame(28, 0);
  // The flag goes into the last of the 28 leading bytes, and the four bytes appended after them do
  // not form valid LZ4 data. The failure must show up as a crash report naming message 77.
  frame[27] = MsgTransform::kCompressedFlag;
  frame.insert(frame.end(), {0xff, 0xff, 0xff, 0xff});
  ProtoDynamic message;
  message.AcceptBuffer(frame.data(), 0, std::uint32_t(frame.size()));
  EXPECT_FALSE(MsgTransform::tryTransformMsg(message, 77));
  ASSERT_EQ(crash_report::CrashReportAgent::reports().size(), 1u);
  EXPECT_EQ(crash_report::CrashReportAgent::reports()[0].name,
            "MsgTransform failed to LZ4-decompress =77");
}

TEST_F(LauncherTest, TheCrashReporterIdComesFromTheAppPackageAndIsNeverLogged) {
  // A missing file is normal and gives no warning. A file that is there but unusable does give
  // one: an empty id, a number instead of a string, another key, or text that is not JSON. Upper
  // and lower case letters are both kept as written.
  const struct {
    const char* file;  // null: no file
    const char* appId;
    bool warned;
  } cases[] = {
      {nullptr, "0000000000", false},
      {R"({"appId": "0a1b2c3d4e"})", "0a1b2c3d4e", false},
      {R"({"appId": "0A1B2C3D4E"})", "0A1B2C3D4E", false},
      {R"({"appId": ""})", "0000000000", true},
      {R"({"appId": 1234567890})", "0000000000", true},
      {R"({"other": 1})", "0000000000", true},
      {"not json 0a1b2c3d4f", "0000000000", true},
  };
  Pack(kNotingMain);
  Launcher* launcher = Create();
  const fs::path file = root / "shipped" / CrashReporterConfig::kFileName;
  for (const auto& c : cases) {
    fs::remove(file);
    if (c.file != nullptr) std::ofstream(file) << c.file;
    crash_report::CrashReportAgent::Reset();
    // The launcher's own start-up and the earlier rounds have logged too, so the log is emptied to
    // hold this call's lines alone.
    log.Clear();
    launcher->InitCrashReporter();
    EXPECT_EQ(crash_report::CrashReportAgent::appId(), c.appId) << c.file;
    EXPECT_EQ(log.Contains(engine::LogType::Warning, CrashReporterConfig::kFileName), c.warned)
        << c.file;
    // Every id is looked for in every round, including those from rejected files, so a warning
    // that quotes the file's content would fail here.
    for (const char* id : {"0a1b2c3d4e", "0A1B2C3D4E", "1234567890", "0a1b2c3d4f"}) {
      EXPECT_FALSE(log.Contains(id)) << c.file;
    }
  }
}

// Each script function the entry object calls, and callbacks that host code calls, failing once
// with no script error callback set.
constexpr const char* kFailingMain = R"(
local failing = "%s"
local function check(name)
  if name == failing and not _G.failed then
    _G.failed = true
    error(name .. " broke")
  end
end
host.Zenk.GetInstance():SetLuaCallBack(function() check("native") end)
function start()
  check("start")
  host.Mox.Dravel.AssetManager.Instance:LoadAssetAsync("main.lua", function() check("asset") end)
end
function update() check("update") end
function lateUpdate() check("lateUpdate") end
function onPause() check("onPause") end
function onQuit() check("onQuit") end
function onDestroy() check("onDestroy") end
)";

class LauncherScriptErrorTest : public LauncherTest,
                                public ::testing::WithParamInterface<const char*> {};

TEST_P(LauncherScriptErrorTest, IsLoggedOnceAtTheExceptionLevelWithItsTraceback) {
  const std::string name = GetParam();
  std::string main = kFailingMain;
  // Puts the chosen name into the script's only "%s", so that just this one function raises the
  // error, and only on its first call.
  main.replace(main.find("%s"), 2, name);
  Pack(main);
  Create();
  // Three frames are enough for start, update, lateUpdate and the asset callback to fail by
  // themselves; the other names need the event sent below.
  Step(3);
  if (name == "native") {
    layer->Send({"platform_sdk", "init", "200"});
    Step();
  } else if (name == "onPause") {
    engine.DeliverPause(true);
  } else if (name == "onQuit") {
    engine.DeliverQuit();
  } else if (name == "onDestroy") {
    DestroyLauncher();
  }
  const std::string text = name + " broke";
  int lines = 0;
  for (const auto& entry : log.entries()) {
    if (entry.text.find(text) == std::string::npos) continue;
    ++lines;
    EXPECT_EQ(entry.type, engine::LogType::Exception) << entry.text;
    EXPECT_NE(entry.text.find("\nstack traceback:"), std::string::npos) << entry.text;
  }
  // The script fails only once, so a second line would mean that the same error was logged at two
  // places.
  EXPECT_EQ(lines, 1) << name;
}

// These must match the names passed to check in kFailingMain; with any other name nothing fails
// and the count stays 0.
INSTANTIATE_TEST_SUITE_P(EveryScriptFunction, LauncherScriptErrorTest,
                         ::testing::Values("start", "update", "lateUpdate", "onPause", "onQuit",
                                           "onDestroy", "native", "asset"));

TEST(LauncherPorts, TheFirstPortNetstatDoesNotListIsChosenFromTheRange) {
  std::string allTaken;
  for (int port = Launcher::kFirstPort; port <= Launcher::kLastPort; ++port) {
    allTaken += "  TCP    127.0.0.1:" + std::to_string(port) + "   0.0.0.0:0   LISTENING\n";
  }
  // Only lines that begin with a TCP or UDP protocol count, in either case and with an IPv6
  // address too: ports 9966 to 9968 are taken in the second case, so 9969 is chosen. The header
  // line with 9966 is ignored, and so is a port given as a name. With the whole range taken the
  // first port is returned.
  const struct {
    std::string output;
    int port;
  } cases[] = {
      {"", 9966},
      {"  TCP    0.0.0.0:9966   0.0.0.0:0   LISTENING\n"
       "  udp    [::]:9967      *:*\n"
       "tcp6 [::1]:9968 [::]:0 LISTENING\n",
       9969},
      {"Active Connections\n  Proto  Local Address  9966:9966\n", 9966},
      {"  TCP  0.0.0.0:http  0.0.0.0:0\n  TCP  0.0.0.0:9966  0.0.0.0:0\n", 9967},
      {allTaken, 9966},
  };
  // With recording on, the command is noted and the result set below is returned, so the outcome
  // does not depend on the ports in use on the machine.
  engine::Process::Record(true);
  for (const auto& test : cases) {
    engine::ProcessResult result;
    result.started = true;
    result.exitCode = 0;
    result.output = test.output;
    engine::Process::SetRecordedResult(result);
    EXPECT_EQ(Launcher().GetAvailablePort(), test.port) << test.output;
  }
  EXPECT_EQ(engine::Process::started().at(0), (engine::ProcessStartRecord{"netstat", {"-an"}}));
  engine::Process::Reset();
}

TEST(LauncherCommands, ACustomCommandIsLoggedWithItsParameterCount) {
  engine::LogCapture log;
  Launcher().OnCommand("reload", {"a", "b"});
  EXPECT_TRUE(log.Contains("Custom command: reload, params: 2"));
}

}  // namespace
}  // namespace Mox::Dravel
