#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "net/network_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "tests/peers/game_server.h"

namespace Mox::Dravel {

// One message as the data callback received it.
struct ReceivedMessage {
  std::uint32_t protoId;
  std::uint32_t cseq;
  std::uint32_t sseq;
  ProtoPayload payload;
  std::uint32_t flag;
};

// A manager on "PersistRoot", a loopback game server, and the statuses and messages the
// scripts' callbacks would see.
class NetworkManagerPeerTest : public ::testing::Test {
 protected:
  NetworkManagerPeerTest() {
    manager = engine::GameObject::Create("PersistRoot")->AddComponent<NetworkManager>();
    manager->SetDataCallback([this](std::uint32_t protoId, std::uint32_t cseq, std::uint32_t sseq,
                                    const ProtoPayload& payload, std::uint32_t flag) {
      messages.push_back({protoId, cseq, sseq, payload, flag});
      if (onMessage) onMessage(messages.back());
    });
  }

  NetworkManager::ConnectCallback RecordStatus() {
    return [this](int status) { statuses.push_back(status); };
  }

  // Calls Process until the condition holds; false after the deadline.
  bool ProcessUntil(const std::function<bool()>& done,
                    std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      manager->Process();
      if (done()) return true;
      std::this_thread::yield();
    }
    return false;
  }
  // Waits without Process, for what completion threads do on their own.
  static bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      std::this_thread::yield();
    }
    return false;
  }

  bool HasStatus(EConnectionState state) const { return StatusCount(state) > 0; }
  std::ptrdiff_t StatusCount(EConnectionState state) const {
    return std::ranges::count(statuses, static_cast<int>(state));
  }

  // Returns once both ends have seen this connection: the server may accept before the
  // client's own completion has run.
  void ConnectToServer() {
    const int accepted = server.acceptedCount();
    const std::ptrdiff_t successes = StatusCount(EConnectionState::ConnectSuccess);
    manager->Connect("127.0.0.1", server.port(), RecordStatus());
    ASSERT_TRUE(ProcessUntil([&] {
      return StatusCount(EConnectionState::ConnectSuccess) > successes &&
             server.acceptedCount() > accepted;
    }));
  }

  // Frames followed by a FIN, so that all of them are in the ring once the close is logged.
  void SendThenClose(int frames) {
    std::vector<std::uint8_t> stream;
    for (int i = 1; i <= frames; ++i) {
      const auto frame = peers::GameServer::Frame(std::uint32_t(60 + i), 0, 0, 0, {'p'});
      stream.insert(stream.end(), frame.begin(), frame.end());
    }
    server.Send(stream);
    server.Close();
    ASSERT_TRUE(WaitUntil([&] { return log.Contains("_OnStatusChange:status = Disconnected"); }));
  }

  engine::LogCapture log;
  engine::Engine engine;
  peers::GameServer server;
  NetworkManager* manager = nullptr;
  std::vector<int> statuses;
  std::vector<ReceivedMessage> messages;
  std::function<void(const ReceivedMessage&)> onMessage;
};

}  // namespace Mox::Dravel
