/*
 * Runs Lua scripts against a local HTTP server to check that the download classes work when
 * reached by their registered names. Each test starts a server and an engine, points the
 * persistent data path at a temporary directory, initializes the shared Lua environment and runs a
 * script that starts downloads. The script's callbacks store their results in Lua globals, and the
 * test steps the engine until those are set or 20 seconds have passed. The environment is a
 * singleton, so each test destroys it at the end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "launcher/global_lua_env.h"
#include "net/http_manager.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_table.h"
#include "platform/reflect/value.h"
#include "tests/peers/http_server.h"

namespace Mox::Dravel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Has no behaviour of its own: the test only needs a component on a live game object to hand to
// SetRoutineHost.
class RoutineHost : public engine::Behaviour {};

// Scripts reach the HTTP helper and the download dispatcher by name, with Lua functions as
// their completions.
TEST(DownloadScriptsTest, ScriptsFetchThroughTheHelperAndTheDispatcher) {
  engine::LogCapture log;
  peers::HttpServer server;
  server.Route("/hello.txt", [](const peers::HttpRequestRecord&) {
    // The length is given because the body holds a zero byte: 2 + 1 + 5 = 8. Without it the string
    // would end after "hi" and the test would not cover binary data.
    return peers::HttpReply{200, {}, std::string("hi\0there", 8)};
  });
  engine::Engine engine;
  const fs::path persistent = fs::temp_directory_path() / ("dls_" + std::to_string(::getpid()));
  engine::Application::SetPersistentDataPath(persistent.string());
  engine::Ref<RoutineHost> host =
      engine::GameObject::Create("PersistRoot")->AddComponent<RoutineHost>();
  // The lambda refers to the local host, so it must be replaced before this test returns.
  HttpManager::SetRoutineHost([&] { return host.get(); });

  GlobalLuaEnv& lua = GlobalLuaEnv::Instance();
  lua.Initialize();
  // Set before the script runs, because the script reads URL as soon as it starts.
  lua.LuaEnv()->Global().Set("URL", reflect::Value(server.Url("/hello.txt")));
  // Three requests start here: one through the helper, one stored through the dispatcher, and one
  // whose path climbs out with "..", which must be refused through its callback. Names assigned
  // without local become globals, which is how the test reads them.
  lua.DoString(R"(
    local dravel = host.Mox.Dravel
    dravel.HttpManager.Get(URL, function(ok, data, err)
      getOk, text, size = ok, data.Text, #data.Data
    end, 0, dravel.HttpManager.DefaultTimeoutMs)
    dravel.AssetDownloadManager.DownloadFile(URL, "aa/hello.txt", function(ok, path, err)
      fileOk, filePath, fileErr = ok, path, err
    end, nil)
    dravel.AssetDownloadManager.DownloadFile(URL, "../out.txt", function(ok, path, err)
      refused = err
    end, nil)
    local limited = dravel.HttpLimitDownloader()
    sleep = limited.m_SleepTime
  )",
               "test");
  const auto result = [&](std::string_view key) { return lua.LuaEnv()->Global().RawGet(key); };
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // One global per callback is enough, since each callback sets its values in a single assignment.
  // The deadline turns a lost callback into failed expectations instead of a hang.
  while ((result("size").IsNil() || result("filePath").IsNil() || result("refused").IsNil()) &&
         std::chrono::steady_clock::now() < deadline) {
    // Each step moves engine time on by a thirtieth of a second, however little real time has
    // passed; the yield lets other threads run in between.
    engine.Step(1.0 / 30);
    std::this_thread::yield();
  }
  EXPECT_EQ(result("getOk").AsBool(), true);
  EXPECT_EQ(result("size").AsInt(), 8);
  EXPECT_EQ(result("text").AsString(), std::string("hi\0there", 8));
  EXPECT_EQ(result("fileOk").AsBool(), true);
  EXPECT_EQ(result("filePath").AsString(), "aa/hello.txt");
  EXPECT_EQ(result("fileErr").AsString(), "");
  EXPECT_EQ(result("refused").AsString(), "INVALID_CONTENT_PATH");
  EXPECT_EQ(result("sleep").AsInt(), 17);
  // Binary mode and the raw buffer iterator read the file byte for byte, so the zero byte is
  // compared too.
  std::ifstream stored(persistent / "download" / "aa" / "hello.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}), std::string("hi\0there", 8));

  lua.Destroy();
  // Drops the lambda that refers to host while host still exists.
  HttpManager::SetRoutineHost({});
  fs::remove_all(persistent);
}

// Scripts see the pool of limited downloaders and can give one back.
TEST(DownloadScriptsTest, ScriptsSeeThePoolOfLimitedDownloadersAndReturnOne) {
  engine::LogCapture log;
  peers::HttpServer server;
  engine::Engine engine;
  // Both tests can run in one process and share its id, so the different prefix keeps their
  // directories apart.
  const fs::path persistent = fs::temp_directory_path() / ("dlp_" + std::to_string(::getpid()));
  engine::Application::SetPersistentDataPath(persistent.string());

  GlobalLuaEnv& lua = GlobalLuaEnv::Instance();
  lua.Initialize();
  lua.LuaEnv()->Global().Set("URL", reflect::Value(server.Url("/missing.bundle")));
  // The whole script runs before the first engine step. Each read of a pool list builds a new one,
  // so the counts taken before and after a call show what it changed.
  lua.DoString(R"(
    local D = host.Mox.Dravel.AssetDownloadManager
    D.ResetEnv()
    local idle = #D.packetDownloaderList
    D.DownloadPacket(URL, 'aa/missing.bundle', function(ok, path, err) failure = err end, nil,
                     true, 256)
    local downloader = D.downloadingPacketDownloaderList[1]
    busy = #D.downloadingPacketDownloaderList
    idleTaken = idle - #D.packetDownloaderList
    path, sleep = downloader.downloadPath, downloader.downloadHandler.m_SleepTime
    D.ReturnLimitPacketDownloader(downloader)
    busyAfter = #D.downloadingPacketDownloaderList
    returned = rawequal(D.packetDownloaderList[#D.packetDownloaderList], downloader)
  )",
               "test");
  const auto result = [&](std::string_view key) { return lua.LuaEnv()->Global().RawGet(key); };
  EXPECT_EQ(result("busy"), reflect::Value(1));
  // With 3 idle at first and one reused, 3 - 2 = 1; with none idle and a new one made, 0 - 0 = 0.
  EXPECT_LE(result("idleTaken").AsInt(), 1) << "an idle one is reused, or a new one made";
  EXPECT_EQ(result("path"), reflect::Value("aa/missing.bundle"));
  EXPECT_EQ(result("sleep"), reflect::Value(272));
  EXPECT_EQ(result("busyAfter"), reflect::Value(0));
  // rawequal ignores metamethods, so this proves that the idle list ends with the very same Lua
  // object, not an equal copy.
  EXPECT_EQ(result("returned"), reflect::Value(true));
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // The downloader went back to the pool before its download had ended, and the callback must
  // arrive all the same.
  while (result("failure").IsNil() && std::chrono::steady_clock::now() < deadline) {
    engine.Step(1.0 / 30);
    std::this_thread::yield();
  }
  EXPECT_FALSE(result("failure").IsNil()) << "the download still reports";

  lua.Destroy();
  fs::remove_all(persistent);
}

}  // namespace
}  // namespace Mox::Dravel
