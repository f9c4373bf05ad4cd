/*
 * Runs the download and update managers against a loopback HTTP server and checks that a callback
 * which raises does not cut short the step that called it. One test uses Lua callbacks, most of
 * which also clear or replace themselves; the other uses C++ callbacks that throw. The fixture
 * builds the served content and the script state for each test. Each table row then resets the
 * managers with RestartContent, starts its work, steps the engine until its settled condition
 * holds and looks for the error in the hook's reports or the log. The managers are shared by the
 * whole process, hence the reset before each row and in the destructor.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <any>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "content_update/asset_download_manager.h"
#include "content_update/asset_packet_manager.h"
#include "content_update/asset_update_manager.h"
#include "content_update/http_limit_downloader.h"
#include "core/local_storage.h"
#include "launcher/global_lua_env.h"
#include "native_bridge/zenk.h"
#include "net/http_manager.h"
#include "platform/engine/application.h"
#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/frame_stepping.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/java/fake_platform_layer.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_table.h"
#include "platform/reflect/value.h"
#include "tests/peers/http_server.h"
#include "tools/pack/md5_manifest.h"
#include "tools/pack/packer.h"

namespace Mox::Dravel {
namespace {

namespace fs = std::filesystem;

constexpr const char* kX = "aa/Android/x_assets_x.bundle";
constexpr const char* kLogin = "aa/Android/loom_assets_loom/login.bundle";

void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Adds nothing to Behaviour: the fixture puts one on a game object and hands it to HttpManager as
// the routine host.
class RoutineHost : public engine::Behaviour {};

// A packet build whose two left-out bundles (levels 2 and 0) a loopback server serves below
// "/cdn", an update root below "/update" that adds one file to the shipped manifest, the packet
// manager started on it, and the script state with an error hook that records what reaches it.
class ContentScriptCallbacksTest : public ::testing::Test {
 protected:
  ContentScriptCallbacksTest() {
    // The process id keeps test processes that run at the same time out of each other's folders.
    root = fs::temp_directory_path() / ("content_callbacks_" + std::to_string(::getpid()));
    for (const char* key : {"x/one.txt", "loom/login/panel.txt", "shaders/ui.txt"}) {
      WriteText(root / "source" / key, std::string("content of ") + key);
    }
    pack::PackOptions options;
    options.splitFolders = {"loom"};
    // The names here carry no ".bundle" ending, while kX and kLogin, which name the same two
    // bundles to the packet manager, do.
    options.leaveOut = {{"aa/Android/x_assets_x", 2}, {"aa/Android/loom_assets_loom/login", 0}};
    options.packetOut = (root / "cdn").string();
    const pack::Packer::Result packed =
        pack::Packer::Pack(root / "source", root / "shipped", options);
    EXPECT_TRUE(packed.ok()) << packed.error;
    fs::create_directories(root / "update");
    fs::copy(root / "shipped" / "aa", root / "update" / "aa", fs::copy_options::recursive);
    // Written after the shipped tree is copied and before the manifest is made, so the update root
    // differs from the shipped content by this file, the one the update row looks for on disk.
    WriteText(root / "update" / "aa" / "extra" / "new.bin", "new bytes");
    EXPECT_EQ(pack::WriteMd5Manifest(root / "update", root / "cdn"), "");
    WriteText(root / "files" / "note.txt", "a note");
    server.ServeFolder("/cdn/", root / "cdn");
    server.ServeFolder("/update/", root / "update");
    server.ServeFolder("/files/", root / "files");

    engine::Application::SetStreamingAssetsPath((root / "shipped").string());
    engine::Application::SetPersistentDataPath((root / "persistent").string());
    java::JavaRegistry::Install(
        Zenk::ANDROID_CLASS,
        std::make_shared<java::FakePlatformLayer>(java::FakePlatformLayer::Answers::Defaults()));
    Zenk::ResetInstance();
    routineHost = engine::GameObject::Create("PersistRoot")->AddComponent<RoutineHost>();
    // The function captures the fixture, so the destructor replaces it with an empty one before
    // routineHost goes.
    HttpManager::SetRoutineHost([this] { return routineHost.get(); });
    HttpLimitDownloader::sleepHook = [](int) {};
    RestartContent();

    lua.Initialize();
    lua.LuaEnv()->SetErrorHook(
        [this](const std::string& message, const std::string&) { reports.push_back(message); });
    lua::LuaTable globals = lua.LuaEnv()->Global();
    globals.Set("X", reflect::Value(std::string(kX)));
    globals.Set("LOGIN", reflect::Value(std::string(kLogin)));
    globals.Set("UPDATE_ROOT", reflect::Value(server.Url("/update")));
    globals.Set("NOTE_URL", reflect::Value(server.Url("/files/note.txt")));
    // The rows' scripts use these globals. hear ends each call with a semicolon, so one string
    // shows both count and order: two calls may give "first true;second true;".
    lua.DoString(R"(
      dravel = host.Mox.Dravel
      packets = dravel.AssetPacketManager.Instance
      heard = ""
      function hear(what) heard = heard .. what .. ";" end
    )",
                 "setup");
  }
  // StopContent comes first because it steps the engine, and running downloads may still need the
  // script state, the server and the folder that go afterwards.
  ~ContentScriptCallbacksTest() override {
    StopContent();
    lua.Destroy();
    HttpLimitDownloader::sleepHook = nullptr;
    HttpManager::SetRoutineHost({});
    Zenk::ResetInstance();
    java::JavaRegistry::Reset();
    engine::Application::Reset();
    fs::remove_all(root);
  }

  // Every case starts from the packet build with nothing fetched and no update run.
  void RestartContent() {
    // Downloads have to end before the persistent folder is removed, or one could still be writing
    // into it.
    StopContent();
    fs::remove_all(root / "persistent");
    fs::create_directories(root / "persistent");
    // An earlier row may have completed the packet download, so the stored flag is put back before
    // init starts the manager again.
    LocalStorage::SetValue(AssetPacketManager::downloadFinishStroageKey, "false");
    AssetPacketManager::Instance().init(server.Url("/cdn"));
  }
  // Resets both managers, then steps the engine until the list of running packet downloaders is
  // empty, and only then clears the other list. That list is static, so without the clear a row
  // that counts its entries would also see those of earlier rows.
  void StopContent() {
    AssetPacketManager::Instance().ResetEnv();
    AssetDownloadManager::ResetEnv();
    engine::StepUntil(engine,
                      [] { return AssetDownloadManager::downloadingPacketDownloaderList.empty(); });
    AssetDownloadManager::packetDownloaderList.clear();
    AssetUpdateManager::init();
    AssetUpdateManager::downloadFail = false;
  }

  std::string Heard() { return lua.LuaEnv()->Global().RawGet("heard").AsString(); }
  // The whole string has to match, so a missing or misplaced call keeps the result false.
  bool HeardSoon(const std::string& expected) {
    return engine::StepUntil(engine, [&] { return Heard() == expected; });
  }
  // Looks for a part of the message, since Lua's error puts the script position in front of the
  // text it is given.
  bool Reported(const std::string& text) const {
    return std::ranges::any_of(
        reports, [&](const std::string& report) { return report.find(text) != std::string::npos; });
  }

  engine::LogCapture log;
  fs::path root;
  peers::HttpServer server;
  engine::Engine engine;
  engine::Ref<RoutineHost> routineHost;
  // Refers to the process-wide instance, so the script state does not end with the fixture's
  // members and the destructor has to call Destroy.
  GlobalLuaEnv& lua = GlobalLuaEnv::Instance();
  // Filled by the error hook with the message alone; its second argument is dropped.
  std::vector<std::string> reports;
};

// Each callback replaces or clears what holds it, then raises: the call must finish on the
// function it began with, the error must reach the hook, and the step that called it must still
// finish, so the manager's downloads, queues and counters go on.
TEST_F(ContentScriptCallbacksTest, CallbackThatReplacesOrClearsItselfAndRaisesLeavesItsStepWhole) {
  struct Case {
    const char* name;
    const char* script;
    // Until the step has finished; then whether the manager went on as expected.
    std::function<bool()> settled;
    // The exact trace that the calls to hear must leave.
    const char* heard;
    // Text found in this row's script alone, so another row's error cannot satisfy the check.
    const char* error;
  };
  // Asks for the instance at each use, and is copied into the row that needs it.
  const auto packets = [] { return &AssetPacketManager::Instance(); };
  // In the third row two callbacks wait for the same path; the first empties downloadCB and
  // raises, and "second true;" shows that the other one still ran. In the bundle-loaded row the
  // callback is gone after "first", so "second" must leave no trace.
  const Case cases[] = {
      {"state callback clears itself",
       R"(packets:setStateChangeCB(function(state)
            hear("state " .. state)
            packets:setStateChangeCB(nil)
            error("boom state cleared")
          end)
          packets:downloadAB(X, function(ok) hear("fetched " .. tostring(ok)) end))",
       [this] { return HeardSoon("state 5;fetched true;"); }, "state 5;fetched true;",
       "boom state cleared"},
      {"outcome callback clears itself",
       R"(packets.downloadCompleteCB = function(ok, path)
            hear("outcome " .. tostring(ok))
            packets.downloadCompleteCB = nil
            error("boom outcome cleared")
          end
          packets:downloadAB(X, function(ok) hear("fetched " .. tostring(ok)) end))",
       [this] { return HeardSoon("fetched true;outcome true;"); }, "fetched true;outcome true;",
       "boom outcome cleared"},
      {"bundle callback clears every bundle callback",
       R"(packets:downloadAB(X, function(ok)
            hear("first " .. tostring(ok))
            packets.downloadCB = {}
            error("boom bundle cleared")
          end)
          packets:downloadAB(X, function(ok) hear("second " .. tostring(ok)) end))",
       [this] { return HeardSoon("first true;second true;"); }, "first true;second true;",
       "boom bundle cleared"},
      {"level callback clears itself",
       R"(packets:setPriorityLoadedCB(function(level)
            hear("level " .. level)
            packets:setPriorityLoadedCB(nil)
            error("boom level cleared")
          end)
          packets:startDownload())",
       [this, packets] {
         // The callback clears itself at its first call, so "level 2;" is all that is heard. The
         // missing count reaching 0 shows that the download still went on to fetch both left-out
         // bundles.
         return engine::StepUntil(engine, [&] { return !packets()->isDownloading; }) &&
                packets()->getMissABCount() == 0;
       },
       "level 2;", "boom level cleared"},
      {"bundle-loaded callback clears itself",
       R"(packets:setABLoadCB(function(name)
            hear("loaded " .. name)
            packets:setABLoadCB(nil)
            error("boom loaded cleared")
          end)
          packets:ABLoaded(0, "first")
          packets:ABLoaded(0, "second"))",
       [] { return true; }, "loaded first;", "boom loaded cleared"},
      {"update event callback replaces itself",
       R"(local update = dravel.AssetUpdateManager
          update.eventCallback = function(code)
            hear("event " .. code)
            if code == 1 then update.StartUpdate() end
            if code == 2 then
              update.eventCallback = function(next) hear("then " .. next) end
              error("boom update replaced")
            end
          end
          update.CheckUpdate(UPDATE_ROOT))",
       [this] {
         // Event 1 starts the update. Event 2 installs the replacement and raises, so events 3 and
         // 4 are heard with "then" in front. The file on disk shows that the update did its work
         // as well as sending its events.
         return HeardSoon("event 1;event 2;then 3;then 4;") &&
                fs::exists(root / "persistent" / "upgrade" / "aa" / "extra" / "new.bin");
       },
       "event 1;event 2;then 3;then 4;", "boom update replaced"},
      {"plain download completion raises",
       R"(dravel.AssetDownloadManager.DownloadFile(NOTE_URL, "aa/note.txt", function(ok)
            hear("file " .. tostring(ok))
            error("boom plain download")
          end, nil))",
       [this] { return HeardSoon("file true;"); }, "file true;", "boom plain download"},
      {"limited download completion raises",
       R"(dravel.AssetDownloadManager.DownloadPacket(NOTE_URL, "aa/note.txt", function(ok)
            hear("packet " .. tostring(ok))
            error("boom limited download")
          end, nil, true, 256))",
       [this] {
         // The lists are looked at once, without further stepping, so the step that ran the
         // raising callback must also have moved its downloader out of the running list. The other
         // list was emptied by RestartContent, so a size of 1 means this downloader alone.
         return HeardSoon("packet true;") &&
                AssetDownloadManager::downloadingPacketDownloaderList.empty() &&
                AssetDownloadManager::packetDownloaderList.size() == 1;
       },
       "packet true;", "boom limited download"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestartContent();
    // Cleared after the restart, so an error reported while earlier work was being stopped does
    // not count for this row.
    reports.clear();
    // The script state lives through all the rows, so each script starts by emptying the trace.
    lua.DoString(std::string("heard = \"\"\n") + c.script, c.name);
    EXPECT_TRUE(c.settled()) << Heard();
    EXPECT_EQ(Heard(), c.heard);
    EXPECT_TRUE(Reported(c.error)) << "the error reaches the hook";
  }
}

// Host callbacks that throw, as a failed script call does once it raises into its caller: each
// failure is logged at the Exception level and the step that raised the event still finishes.
TEST_F(ContentScriptCallbacksTest, ThrowingCallbackIsLoggedAndItsStepStillFinishes) {
  AssetPacketManager& packets = AssetPacketManager::Instance();
  // The text passed in is the row's name, which the log check at the end of the loop puts together
  // again: "state" is logged as "thrown state".
  const auto fail = [](const std::string& what) { throw std::runtime_error("thrown " + what); };
  std::vector<std::string> heard;
  // Callbacks are set inside start, not while the table is built, because RestartContent runs
  // between the two and resets the managers.
  struct Case {
    const char* name;
    std::function<void()> start;
    std::function<bool()> settled;
  };
  const Case cases[] = {
      {"state",
       [&] {
         // The state callback throws, so the bundle callback below is the witness that the fetch
         // reached its end.
         packets.setStateChangeCB([&](int, const std::any&) { fail("state"); });
         packets.downloadAB(kX, [&](bool ok) { heard.push_back(ok ? "fetched" : "failed"); });
       },
       [&] { return engine::StepUntil(engine, [&] { return !heard.empty(); }); }},
      {"outcome",
       [&] {
         // Two bundles are missing, so a throw at the first outcome must not keep the second from
         // being fetched: the count has to reach 0.
         packets.setDownloadCompleteCB(
             [&](bool, const std::string&, const ABInfo&, const std::string&) { fail("outcome"); });
         packets.startDownload();
       },
       [&] {
         return engine::StepUntil(engine, [&] { return !packets.isDownloading; }) &&
                packets.getMissABCount() == 0;
       }},
      {"level",
       [&] {
         packets.setPriorityLoadedCB([&](int) { fail("level"); });
         packets.startDownload();
       },
       [&] {
         return engine::StepUntil(engine, [&] { return !packets.isDownloading; }) &&
                packets.getMissABCount() == 0;
       }},
      {"bundle",
       [&] {
         // Both calls wait for the same path. The first callback throws, and the wait ends only if
         // the second is still called.
         packets.downloadAB(kX, [&](bool) { fail("bundle"); });
         packets.downloadAB(kX, [&](bool ok) { heard.push_back(ok ? "fetched" : "failed"); });
       },
       [&] { return engine::StepUntil(engine, [&] { return !heard.empty(); }); }},
      {"update",
       [&] {
         AssetUpdateManager::eventCallback = [&](int code) {
           // Recorded before the throw at the end, so each event leaves its code even though the
           // callback never returns normally.
           heard.push_back(std::to_string(code));
           if (code == static_cast<int>(AssetUpdateManager::UPDATE_EVENT::DownloadEnsure)) {
             // Has to come before fail, which leaves the callback; without it the update would not
             // be started.
             AssetUpdateManager::StartUpdate();
           }
           fail("update");
         };
         AssetUpdateManager::CheckUpdate(server.Url("/update"));
       },
       [&] {
         // Waits for four events, then compares the codes, so a repeated or misplaced event fails
         // the row although the number is right.
         return engine::StepUntil(engine, [&] { return heard.size() == 4; }) &&
                heard == std::vector<std::string>{"1", "2", "3", "4"};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestartContent();
    heard.clear();
    // Emptied after the restart, so the exception found below comes from this row's work.
    log.Clear();
    c.start();
    EXPECT_TRUE(c.settled());
    EXPECT_TRUE(log.Contains(engine::LogType::Exception, std::string("thrown ") + c.name));
  }
}

}  // namespace
}  // namespace Mox::Dravel
