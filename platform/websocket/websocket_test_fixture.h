#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/trust_store.h"
#include "tests/peers/ws_game_server.h"

namespace websocket {

// An engine to step, and the URL of a loopback peer.
class WebSocketPeerTest : public ::testing::Test {
 protected:
  ~WebSocketPeerTest() override { engine::TrustStore::Reset(); }

  // Steps frames until the condition holds; false after the deadline.
  bool StepUntil(const std::function<bool()>& done,
                 std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      engine.Step(1.0 / 60);
      if (done()) return true;
      std::this_thread::yield();
    }
    return false;
  }

  static std::string Url(const peers::WsGameServer& server, bool secure = false,
                         const std::string& host = "127.0.0.1", const std::string& path = "/") {
    return std::string(secure ? "wss://" : "ws://") + host + ":" + std::to_string(server.port()) +
           path;
  }

  engine::LogCapture log;
  engine::Engine engine;
};

}  // namespace websocket
