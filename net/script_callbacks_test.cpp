/*
 * Checks that the network, HTTP and protobuf managers survive Lua callbacks that raise errors, and
 * that replace, clear or reconnect from inside their own call. Scripts append what they hear to a
 * global string, the error hook collects messages in reports, and Pump advances the engine and the
 * network manager by one frame. Tests run a script first, then pump until the expected text or
 * state appears, because the peers answer in their own time.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "launcher/global_lua_env.h"
#include "net/http_manager.h"
#include "net/network_manager.h"
#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_table.h"
#include "platform/reflect/value.h"
#include "tests/peers/game_server.h"
#include "tests/peers/http_server.h"
#include "tests/peers/ws_game_server.h"

namespace Mox::Dravel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// An empty component on "PersistRoot"; the fixture gives it to HttpManager as its routine host.
class RoutineHost : public engine::Behaviour {};

// Joins the frames into one stream, so that a single send carries several messages and the second
// is already on its way when the first one's callback changes things.
std::vector<std::uint8_t> Frames(std::initializer_list<std::uint32_t> ids) {
  std::vector<std::uint8_t> stream;
  for (std::uint32_t id : ids) {
    const auto frame = peers::GameServer::Frame(id, 0, 0, 0, {'p'});
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  return stream;
}

// The networking classes with scripts holding their callbacks: loopback TCP, WebSocket and HTTP
// peers, a folder of message descriptions, and the script state with an error hook that records
// what reaches it. The frame pump is the one boundary: it logs what Process raises, as the entry
// object's does.
class ScriptCallbacksTest : public ::testing::Test {
 protected:
  ScriptCallbacksTest() {
    routineHost = engine::GameObject::Create("PersistRoot")->AddComponent<RoutineHost>();
    // The function captures this fixture, so the destructor has to replace it with an empty one.
    HttpManager::SetRoutineHost([this] { return routineHost.get(); });
    http.Route("/a", [](const peers::HttpRequestRecord&) {
      return peers::HttpReply{200, {}, "A"};
    });
    http.Route("/b", [](const peers::HttpRequestRecord&) {
      return peers::HttpReply{200, {}, "B"};
    });
    // The process id keeps test processes running at the same time out of each other's folder.
    folder = fs::temp_directory_path() / ("script_callbacks_" + std::to_string(::getpid()));
    for (const char* name : {"one.json", "two.json"}) {
      fs::create_directories(folder / "Assets" / "Sources" / "Cfg" / "Json");
      std::ofstream(folder / "Assets" / "Sources" / "Cfg" / "Json" / name) << "{}";
    }

    lua.Initialize();
    // Installed after Initialize, which comes before any use of the script state here. The hook
    // writes to reports, a member of this fixture.
    lua.LuaEnv()->SetErrorHook(
        [this](const std::string& message, const std::string&) { reports.push_back(message); });
    lua::LuaTable globals = lua.LuaEnv()->Global();
    // Ports, URLs and the folder are known only at run time, while the scripts are fixed text, so
    // they reach the scripts as globals.
    globals.Set("TCP_PORT", reflect::Value(int(tcp.port())));
    globals.Set("WS_PORT", reflect::Value(int(ws.port())));
    globals.Set("URL_A", reflect::Value(http.Url("/a")));
    globals.Set("URL_B", reflect::Value(http.Url("/b")));
    globals.Set("DIR", reflect::Value(folder.string()));
    lua.DoString(R"(
      dravel = host.Mox.Dravel
      net = dravel.NetworkManager.instance
      heard = ""
      function hear(what) heard = heard .. what .. ";" end
    )",
                 "setup");
  }
  // The network manager lets go of the script's data callback while the Lua state still exists;
  // only then is the state destroyed. The peers and the engine are members, so they outlive all of
  // this.
  ~ScriptCallbacksTest() override {
    NetworkManager::instance()->Reset();
    NetworkManager::instance()->SetDataCallback(nullptr);
    lua.Destroy();
    HttpManager::SetRoutineHost({});
    fs::remove_all(folder);
  }

  void Pump() {
    engine.Step(1.0 / 30);
    try {
      // When Process raises, the addition is skipped and that frame counts nothing.
      handedOver += NetworkManager::instance()->Process();
    } catch (const std::exception& error) {
      engine::Debug::LogException(error);
    }
  }
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // The condition is tested before the first frame, so one that already holds costs no Pump. The
    // deadline makes a lost message a failed check and not a hang.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Pump();
      std::this_thread::yield();
    }
    return true;
  }
  static NetworkManager& Net() { return *NetworkManager::instance(); }
  // Measured against the count saved at the start of the case, since one server serves all the
  // cases.
  bool TcpAccepted() const { return tcp.acceptedCount() > tcpAccepted; }
  std::string Heard() { return lua.LuaEnv()->Global().RawGet("heard").AsString(); }
  bool Reported(const std::string& text) const {
    // Searches for a part of the report, because Lua's error puts the chunk position in front of
    // the text.
    return std::ranges::any_of(
        reports, [&](const std::string& report) { return report.find(text) != std::string::npos; });
  }

  engine::LogCapture log;
  engine::Engine engine;
  peers::GameServer tcp;
  peers::WsGameServer ws;
  peers::HttpServer http;
  engine::Ref<RoutineHost> routineHost;
  fs::path folder;
  // A reference to the process-wide instance: the constructor initializes it and the destructor
  // tears it down, so each test starts with new script state.
  GlobalLuaEnv& lua = GlobalLuaEnv::Instance();
  std::vector<std::string> reports;
  // Sum of what Process returned during the current case; it shows that a message was dealt with
  // even when no callback heard it.
  int handedOver = 0;
  int tcpAccepted = 0;
};

// Each callback replaces or clears the member that holds it, then raises: the call must finish
// on the function it began with, the error must reach the hook, and the holder must go on with
// what the script left in place.
TEST_F(ScriptCallbacksTest, CallbackThatReplacesOrClearsItselfAndRaisesLeavesItsHolderWorking) {
  struct Case {
    const char* name;
    const char* script;
    // Drives the peers once the script ran; answers whether the holder went on as expected.
    std::function<bool()> drive;
    const char* heard;
    const char* error;
  };
  // Every error text differs, because log collects entries over the whole test and an earlier
  // case's entry must not satisfy a later one. Status 1 is what the connection callbacks hear on
  // success.
  const Case cases[] = {
      {"tcp data callback clears itself",
       R"(net:Connect("127.0.0.1", TCP_PORT, function(status) hear("status " .. status) end)
          net:SetDataCallback(function(id)
            hear("first " .. id)
            net:SetDataCallback(nil)
            error("boom tcp data cleared")
          end))",
       [this] {
         // The client can hear of success before the server has accepted, so both are awaited
         // before sending.
         if (!PumpUntil([&] { return TcpAccepted() && Heard() == "status 1;"; })) {
           return false;
         }
         tcp.Send(Frames({1, 2}));
         // The second message finds no callback and leaves no trace in heard. The count reaching 2
         // is the proof that handling went on after the first one raised.
         return PumpUntil([&] { return handedOver == 2; });
       },
       "status 1;first 1;", "boom tcp data cleared"},
      {"tcp data callback replaces itself",
       R"(net:Connect("127.0.0.1", TCP_PORT, nil)
          net:SetDataCallback(function(id)
            hear("first " .. id)
            net:SetDataCallback(function(next) hear("second " .. next) end)
            error("boom tcp data replaced")
          end))",
       [this] {
         // This script passes no connection callback, so isConnected takes the place of the heard
         // status.
         if (!PumpUntil([&] { return TcpAccepted() && Net().isConnected(); })) return false;
         tcp.Send(Frames({1, 2}));
         // The replacement takes effect from the next message: 1 goes to the old function, 2 to
         // the new one.
         return PumpUntil([&] { return Heard() == "first 1;second 2;"; });
       },
       "first 1;second 2;", "boom tcp data replaced"},
      {"tcp connection callback resets",
       R"(net:Connect("127.0.0.1", TCP_PORT, function(status)
            hear("status " .. status)
            net:Reset()
            error("boom tcp reset")
          end))",
       [this] {
         // The script raises after Reset, so once the report is in, the connection must already be
         // gone.
         return PumpUntil([&] { return Reported("boom tcp reset"); }) && !Net().isConnected();
       },
       "status 1;", "boom tcp reset"},
      {"tcp connection callback connects again",
       R"(net:Connect("127.0.0.1", TCP_PORT, function(status)
            hear("old " .. status)
            net:Connect("127.0.0.1", TCP_PORT, function(next) hear("new " .. next) end)
            error("boom tcp reconnect")
          end))",
       [this] {
         // Two more accepts than at the start: the old connection and the one opened from inside
         // its callback.
         return PumpUntil(
             [&] { return Heard() == "old 1;new 1;" && tcp.acceptedCount() == tcpAccepted + 2; });
       },
       "old 1;new 1;", "boom tcp reconnect"},
      {"websocket data callback replaces itself",
       R"(net:Connect("ws://127.0.0.1", WS_PORT, nil)
          net:SetDataCallback(function(id)
            hear("first " .. id)
            net:SetDataCallback(function(next) hear("second " .. next) end)
            error("boom ws data replaced")
          end))",
       [this] {
         if (!PumpUntil([&] { return Net().isConnected(); })) return false;
         // Both messages travel in one binary WebSocket message, so the callback is replaced
         // between two frames of the same delivery.
         ws.SendBinary(Frames({1, 2}));
         return PumpUntil([&] { return Heard() == "first 1;second 2;"; });
       },
       "first 1;second 2;", "boom ws data replaced"},
      {"websocket connection callback connects again",
       R"(net:Connect("ws://127.0.0.1", WS_PORT, function(status)
            hear("old " .. status)
            net:Connect("ws://127.0.0.1", WS_PORT, function(next) hear("new " .. next) end)
            error("boom ws reconnect")
          end))",
       [this] { return PumpUntil([&] { return Heard() == "old 1;new 1;"; }); }, "old 1;new 1;",
       "boom ws reconnect"},
      {"http completion raises",
       R"(dravel.HttpManager.Get(URL_A, function(ok, data)
            hear("a " .. data.Text)
            dravel.HttpManager.Get(URL_B, function(ok2, next) hear("b " .. next.Text) end, 0, -1)
            error("boom http")
          end, 0, -1))",
       [this] { return PumpUntil([&] { return Heard() == "a A;b B;"; }); }, "a A;b B;",
       "boom http"},
      {"protobuf hook clears itself",
       R"(local generator = dravel.PbGenerateManager.instance
          generator:RegisterCallBack({__onGenerateCallBack__ = function(name, source, dest)
            hear("file " .. name)
            generator:ResetLuaEnv()
            error("boom pb cleared")
          end})
          pcall(function() generator:GeneratePbFilePath("Item", DIR) end))",
       [] { return true; }, "file Item;", "boom pb cleared"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reports.clear();
    handedOver = 0;
    // Saved before the script runs, because the script itself may connect.
    tcpAccepted = tcp.acceptedCount();
    // heard is emptied in the same chunk, ahead of the case's own code, so nothing it hears is
    // lost.
    lua.DoString(std::string("heard = \"\"\n") + c.script, c.name);
    // The protobuf case has nothing to wait for, as its script finishes inside DoString. The
    // folder holds two JSON files, yet one call is heard, because the function was cleared during
    // the first.
    EXPECT_TRUE(c.drive()) << Heard();
    EXPECT_EQ(Heard(), c.heard);
    EXPECT_TRUE(Reported(c.error)) << "the error reaches the hook";
    // A data callback's failure is the network manager's to catch, in the guard of the path
    // that handed the message over; the others go further.
    const std::string_view name = c.name;
    // For the other cases the prefix is empty and the check turns round: no error entry beginning
    // "EXCEPTION: " may carry their text.
    const std::string guard = name.starts_with("tcp data") ? "NetworkManager.Process: "
                              : name.starts_with("websocket data")
                                  ? "NetworkManager.onReceiveBytes: "
                                  : "";
    const auto entries = log.entries();
    const bool guarded = std::any_of(entries.begin(), entries.end(), [&](const auto& entry) {
      return entry.type == engine::LogType::Error &&
             entry.text.starts_with("EXCEPTION: " + guard) &&
             entry.text.find(c.error) != std::string::npos;
    });
    EXPECT_EQ(guarded, !guard.empty());
    // Ends this case's connection and data callback, so that neither can write into the next
    // case's heard.
    NetworkManager::instance()->Reset();
    NetworkManager::instance()->SetDataCallback(nullptr);
  }
}

// The response is shared with the script: kept past its completion, it reads the same on later
// frames and after a full collection. A failed request hands the script none.
TEST_F(ScriptCallbacksTest, HttpDataKeptByAScriptStillReadsOnLaterFrames) {
  lua.DoString(R"(
    dravel.HttpManager.Get(URL_A, function(ok, data) kept = data end, 0, -1)
    dravel.HttpManager.Get(URL_A .. "/missing", function(ok, data, err)
      failure = {ok = ok, none = data == nil, err = err}
    end, 0, -1)
  )",
               "keep");
  const auto global = [&](std::string_view key) { return lua.LuaEnv()->Global().RawGet(key); };
  // The two requests may finish in either order, so both globals must be set before going on.
  ASSERT_TRUE(PumpUntil([&] { return !global("kept").IsNil() && !global("failure").IsNil(); }));
  for (int frame = 0; frame < 3; ++frame) Pump();
  // After the extra frames, a full collection frees whatever nothing refers to; the response must
  // still be readable through the global kept.
  lua.LuaEnv()->CollectGarbage();
  Pump();
  // For the failed request, data is nil and err holds the HTTP status line.
  EXPECT_EQ(
      lua.DoString("return kept.Text, kept.Data, failure.ok, failure.none, failure.err", "read"),
      (std::vector<reflect::Value>{std::string("A"), std::string("A"), false, true,
                                   std::string("HTTP/1.1 404 Not Found")}));
  // Neither completion raised, so the hook must have stayed silent.
  EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace Mox::Dravel
