/*
 * Drives the game-server connection from Lua against a loopback server, to pin down how values
 * cross between scripts and C++. A script installs its callbacks and connects; the test then steps
 * Process by hand and reads the outcome back from Lua globals. The engine and its root object come
 * up before Lua starts, and the Lua environment is destroyed while the engine still stands.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "launcher/global_lua_env.h"
#include "net/network_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_table.h"
#include "platform/reflect/value.h"
#include "tests/peers/game_server.h"

namespace Mox::Dravel {
namespace {

using namespace std::chrono_literals;

// Scripts connect, receive payloads as byte strings (nil for none) and send byte strings.
TEST(NetworkManagerScriptsTest, ScriptsConnectReceiveAndSendThroughTheInstance) {
  engine::LogCapture log;
  engine::Engine engine;
  peers::GameServer server;
  engine::GameObject::Create("PersistRoot");

  GlobalLuaEnv& lua = GlobalLuaEnv::Instance();
  lua.Initialize();
  // Set before the script runs, since its Connect call reads PORT at once.
  lua.LuaEnv()->Global().Set("PORT", reflect::Value(int(server.port())));
  lua.DoString(R"(
    local net = host.Mox.Dravel.NetworkManager.instance
    statuses, payloads = "", {}
    net:SetDataCallback(function(id, cseq, sseq, payload, flag)
      payloads[#payloads + 1] = tostring(id) .. ":" .. tostring(payload) .. ":" .. flag
      if payload == "ping" then sent = net:Send(7, "pong\0!") end
    end)
    net:Connect("127.0.0.1", PORT, function(status) statuses = statuses .. status end)
  )",
               "test");
  const auto global = [&](std::string_view key) { return lua.LuaEnv()->Global().RawGet(key); };
  const auto stepUntil = [&](const auto& done) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      NetworkManager::instance()->Process();
      std::this_thread::yield();
    }
    // Asked once more after the loop, so a condition met by the last step before the deadline
    // still counts.
    return done();
  };
  // The client may see the connection before the server has accepted it, and the server needs its
  // client before it can send.
  ASSERT_TRUE(
      stepUntil([&] { return global("statuses").AsString() == "1" && server.hasClient(); }));
  EXPECT_TRUE(NetworkManager::instance()->isConnected());

  std::vector<std::uint8_t> stream = peers::GameServer::Frame(40, 0, 9, 4, {'p', 'i', 'n', 'g'});
  const auto empty = peers::GameServer::Frame(41, 0, 9, 0, {});
  stream.insert(stream.end(), empty.begin(), empty.end());
  server.Send(stream);
  ASSERT_TRUE(stepUntil([&] { return !global("sent").IsNil(); }));
  ASSERT_TRUE(stepUntil([&] { return server.Received().size() == 1; }));
  // The zero byte does not end the payload: six bytes arrive.
  EXPECT_EQ(server.Received()[0].payload, (std::vector<std::uint8_t>{'p', 'o', 'n', 'g', 0, '!'}));
  // The reply is sent from inside the data callback, so the 9 of the frame being handed over was
  // recorded before the callback ran.
  EXPECT_EQ(server.Received()[0].sseq, 9u);
  EXPECT_EQ(global("sent").AsInt(), 1);
  ASSERT_TRUE(
      stepUntil([&] { return lua.DoString("return #payloads", "count").at(0).AsInt() == 2; }));
  EXPECT_EQ(lua.DoString("return payloads[1] .. ' ' .. payloads[2]", "read").at(0).AsString(),
            "40:ping:4 41:nil:0");

  NetworkManager::instance()->Reset();
  lua.Destroy();
}

TEST(NetworkManagerScriptsTest, ScriptsSetTheUserIdButReadNil) {
  engine::LogCapture log;
  engine::Engine engine;
  engine::GameObject::Create("PersistRoot");
  GlobalLuaEnv& lua = GlobalLuaEnv::Instance();
  lua.Initialize();
  lua.DoString(
      "local net = host.Mox.Dravel.NetworkManager.instance\n"
      "net.userId = 42\n"
      "read = net.userId",
      "test");
  EXPECT_EQ(NetworkManager::instance()->userId(), 42);
  EXPECT_TRUE(lua.LuaEnv()->Global().RawGet("read").IsNil()) << "write-only";
  // Back to the initial id, so 42 does not outlast this test.
  NetworkManager::instance()->SetUserId(0);
  lua.Destroy();
}

}  // namespace
}  // namespace Mox::Dravel
