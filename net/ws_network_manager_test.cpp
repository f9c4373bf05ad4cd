/*
 * Drives a NetworkManager against real WebSocket servers on the loopback interface and checks the
 * statuses, messages and log lines that result. The data callback and RecordStatus fill messages
 * and statuses, while StepUntil and StepFrames move the engine and the manager forward. Nothing
 * arrives between those calls, so a test sends first, then steps until a condition holds. Checks
 * that something does not happen step a few more frames before they look. Statuses are compared as
 * plain numbers, where 1 is ConnectSuccess and 7 is DataInvalid.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "net/network_manager.h"
#include "net/network_manager_test_fixture.h"
#include "net/ws_url.h"
#include "platform/engine/trust_store.h"
#include "tests/peers/loopback_port.h"
#include "tests/peers/ws_game_server.h"
#include "tests/peers/ws_test_authority.h"

namespace Mox::Dravel {
namespace {

using peers::GameServer;
using peers::WsGameServer;

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

std::vector<std::uint8_t> Joined(const std::vector<std::vector<std::uint8_t>>& parts) {
  std::vector<std::uint8_t> joined;
  for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t from,
                                std::size_t to) {
  return {bytes.begin() + std::ptrdiff_t(from), bytes.begin() + std::ptrdiff_t(to)};
}

// A manager on "PersistRoot" in WebSocket mode against a loopback WebSocket game server. The
// engine's frame raises the WebSocket's events; Process hands the statuses over.
class WsNetworkManagerTest : public ::testing::Test {
 protected:
  // The message is recorded before onMessage runs, so a test whose callback throws, closes or
  // reconnects still finds the message that set it off.
  WsNetworkManagerTest() {
    manager = engine::GameObject::Create("PersistRoot")->AddComponent<NetworkManager>();
    manager->SetDataCallback([this](std::uint32_t protoId, std::uint32_t cseq, std::uint32_t sseq,
                                    const ProtoPayload& payload, std::uint32_t flag) {
      messages.push_back({protoId, cseq, sseq, payload, flag});
      if (onMessage) onMessage(messages.back());
    });
  }
  // The trust store is reached through static calls, not through the fixture, so an authority
  // added by one test has to be taken out here before the next one runs.
  ~WsNetworkManagerTest() override { engine::TrustStore::Reset(); }

  // Steps the engine before Process, because the engine frame raises the socket events and Process
  // then hands over the statuses; the condition is tested after both. The 20 seconds are
  // wall-clock time, while each round advances the engine by a sixtieth of a second however long
  // it took. Returns false on timeout, so callers wrap it in an assertion.
  bool StepUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      engine.Step(1.0 / 60);
      manager->Process();
      if (done()) return true;
      std::this_thread::yield();
    }
    return false;
  }
  NetworkManager::ConnectCallback RecordStatus() {
    return [this](int status) { statuses.push_back(status); };
  }
  std::ptrdiff_t StatusCount(EConnectionState state) const {
    return std::ranges::count(statuses, static_cast<int>(state));
  }
  std::vector<std::uint32_t> ReceivedIds() const {
    std::vector<std::uint32_t> ids;
    for (const ReceivedMessage& message : messages) ids.push_back(message.protoId);
    return ids;
  }
  // Connects to the server over ws and returns once the scripts have the ConnectSuccess.
  void ConnectTo(const WsGameServer& server) {
    // Counting from the number before the call lets a test connect again without clearing
    // statuses: with one success already recorded, the wait ends at the second. ASSERT_TRUE
    // requires this helper to return void.
    const std::ptrdiff_t before = StatusCount(EConnectionState::ConnectSuccess);
    manager->Connect("ws://127.0.0.1", server.port(), RecordStatus());
    ASSERT_TRUE(StepUntil([&] { return StatusCount(EConnectionState::ConnectSuccess) > before; }));
  }
  // Steps a few frames, for checks that something did not happen.
  void StepFrames(int count) {
    for (int frame = 0; frame < count; ++frame) {
      engine.Step(1.0 / 60);
      manager->Process();
    }
  }

  // Members are built in this order and destroyed in reverse, so the log capture is in place
  // before the engine starts and outlives both engine and server.
  engine::LogCapture log;
  engine::Engine engine;
  WsGameServer server;
  NetworkManager* manager = nullptr;
  std::vector<int> statuses;
  std::vector<ReceivedMessage> messages;
  std::function<void(const ReceivedMessage&)> onMessage;
};

TEST(GameServerWebSocketUrlTest, AddsThePortWhenAboveZeroAndThePathOfTheScheme) {
  struct Case {
    std::string host;
    int port;
    std::string url;
  };
  // A port of 443 is written out even though it is the default for wss, and -1 counts as no port,
  // just like 0.
  for (const Case& expected :
       {Case{"wss://h", 0, "wss://h/game"}, Case{"ws://h", 9000, "ws://h:9000/ws"},
        Case{"wss://h", 443, "wss://h:443/game"}, Case{"ws://h", -1, "ws://h/ws"}}) {
    EXPECT_EQ(GameServerWebSocketUrl(expected.host, expected.port), expected.url);
  }
}

TEST_F(WsNetworkManagerTest, ConnectsOverWsAndWssToTheirPathsAndReportsConnectSuccess) {
  peers::WsTestAuthority authority;
  // The authority has to be known before the wss connect, or the certificate that secure presents
  // would not be accepted. That certificate names both localhost and 127.0.0.1.
  engine::TrustStore::AddAuthority(authority.certificatePem());
  WsGameServer secure(authority.Issue({"DNS:localhost", "IP:127.0.0.1"}));
  struct Case {
    std::string host;
    const WsGameServer* peer;
    std::string path;
  };
  for (const Case& expected :
       {Case{"ws://127.0.0.1", &server, "/ws"}, Case{"wss://localhost", &secure, "/game"}}) {
    statuses.clear();
    const int port = expected.peer->port();
    // The second round connects while the first connection is still open. Its statuses must be a
    // single 1, so replacing a connection reports nothing for the old one.
    manager->Connect(expected.host, port, RecordStatus());
    EXPECT_TRUE(log.Contains("Connect: url = " + expected.host + ":" + std::to_string(port) +
                             expected.path));
    // Connect only starts the opening; the manager counts as connected once later engine steps
    // have completed it.
    EXPECT_FALSE(manager->isConnected());
    ASSERT_TRUE(StepUntil([&] { return !statuses.empty(); })) << expected.host;
    EXPECT_EQ(statuses, std::vector<int>{1}) << expected.host;
    EXPECT_TRUE(manager->isConnected());
    EXPECT_EQ(expected.peer->target(), expected.path);
  }
}

TEST_F(WsNetworkManagerTest, SeveralFramesInOneMessageAreHandedOverInOrderAsTheyArrive) {
  ConnectTo(server);
  const std::vector<std::uint8_t> raw(5000, 'z');
  // The fourth argument is the flag, as frame 4 shows. Frame 3 passes 0 there but sets the last
  // argument to true, and it must arrive with flag 1 and its 5000 bytes unchanged. Frame 2 has an
  // empty payload, which arrives as no value rather than as an empty one.
  server.SendBinary(
      Joined({GameServer::Frame(1, 11, 21, 0, Bytes("one")), GameServer::Frame(2, 12, 22, 0, {}),
              GameServer::Frame(3, 13, 23, 0, raw, true),
              GameServer::Frame(4, 14, 24, 4, Bytes("four"))}));
  ASSERT_TRUE(StepUntil([&] { return messages.size() == 4; }));
  EXPECT_EQ(ReceivedIds(), (std::vector<std::uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(messages[0].payload, Bytes("one"));
  EXPECT_EQ(messages[0].cseq, 11u);
  EXPECT_EQ(messages[0].sseq, 21u);
  EXPECT_FALSE(messages[1].payload.has_value());
  EXPECT_EQ(messages[2].payload, raw);
  EXPECT_EQ(messages[2].flag, 1u);
  EXPECT_EQ(messages[3].flag, 4u);
  // Handed over as they arrive: Process has no ring to drain in WebSocket mode.
  EXPECT_EQ(manager->Process(), 0);
}

TEST_F(WsNetworkManagerTest, FrameSplitAcrossMessagesIsHandedOverWithItsLastByte) {
  ConnectTo(server);
  const std::vector<std::uint8_t> split = GameServer::Frame(7, 0, 0, 0, Bytes("split payload"));
  // The split frame has 28 + 13 = 41 bytes. Its first 2 come behind a whole frame, the next
  // message ends 2 bytes into the payload, and the third stops at byte 40, so a single byte is
  // missing.
  server.SendBinary(Joined({GameServer::Frame(6, 0, 0, 0, Bytes("before")), Slice(split, 0, 2)}));
  ASSERT_TRUE(StepUntil([&] { return messages.size() == 1; }));
  server.SendBinary(Slice(split, 2, 30));
  server.SendBinary(Slice(split, 30, split.size() - 1));
  // Five frames give the 40 bytes time to arrive; the count must stay at 1 until the last byte is
  // sent.
  StepFrames(5);
  EXPECT_EQ(messages.size(), 1u);
  server.SendBinary(Slice(split, split.size() - 1, split.size()));
  ASSERT_TRUE(StepUntil([&] { return messages.size() == 2; }));
  EXPECT_EQ(messages[1].protoId, 7u);
  EXPECT_EQ(messages[1].payload, Bytes("split payload"));
}

TEST_F(WsNetworkManagerTest, TwoLargestFramesInOneMessageBehindPendingBytesArriveWhole) {
  ConnectTo(server);
  std::vector<std::uint8_t> first(1048576 - 28);
  std::vector<std::uint8_t> second(1048576 - 28);
  // The periods 253 and 241 differ, so bytes of one frame that end up in the other show in the
  // comparison.
  for (std::size_t i = 0; i < first.size(); ++i) {
    first[i] = std::uint8_t(i % 253);
    second[i] = std::uint8_t(i % 241);
  }
  const std::vector<std::uint8_t> big = GameServer::Frame(8, 1, 0, 0, first);
  server.SendBinary(Joined({GameServer::Frame(5, 0, 0, 0, Bytes("small")), Slice(big, 0, 100)}));
  // The first message leaves 100 bytes of the big frame pending behind the 33-byte small one. This
  // one then carries the other 1048476 bytes plus a whole frame of 1048576, about twice the
  // largest frame.
  server.SendBinary(Joined({Slice(big, 100, big.size()), GameServer::Frame(9, 2, 0, 0, second)}));
  ASSERT_TRUE(StepUntil([&] { return messages.size() == 3; }));
  EXPECT_EQ(messages[1].payload, first);
  EXPECT_EQ(messages[2].payload, second);
  EXPECT_EQ(StatusCount(EConnectionState::DataInvalid), 0);
  EXPECT_TRUE(manager->isConnected());
}

TEST_F(WsNetworkManagerTest, LengthsOutsideTheLimitsCloseWithDataInvalid) {
  for (std::uint32_t length : {0u, 27u, 1048577u, 0xFFFFFFFFu}) {
    statuses.clear();
    messages.clear();
    // The bad length of the round before closed the connection, so each length needs a new one.
    // The good frame ahead of the bad header must still be handed over.
    ConnectTo(server);
    server.SendBinary(Joined(
        {GameServer::Frame(1, 0, 0, 0, Bytes("ok")), GameServer::HeaderClaiming(length, 9)}));
    ASSERT_TRUE(StepUntil([&] { return StatusCount(EConnectionState::DataInvalid) == 1; }))
        << length;
    // The warning carries the TcpSession text in WebSocket mode too.
    EXPECT_TRUE(log.Contains(
        engine::LogType::Warning,
        "TcpSession.ReceiveCallback: Invalid message, msgLength = " + std::to_string(length)));
    EXPECT_EQ(ReceivedIds(), std::vector<std::uint32_t>{1}) << length;
    EXPECT_FALSE(manager->isConnected());
    ASSERT_TRUE(StepUntil([&] { return server.closeReceived().has_value(); })) << length;
    // Closing because of bad data reports 7 alone; no Disconnected follows, even after the server
    // has received the close.
    EXPECT_EQ(statuses, (std::vector<int>{1, 7})) << length;
  }
}

TEST_F(WsNetworkManagerTest, ServerCloseReportsDisconnectedAndAFailureConnectError) {
  struct Case {
    std::string name;
    std::function<void()> end;
    EConnectionState status;
  };
  const Case cases[] = {
      {"close", [&] { server.Close(1000, "bye"); }, EConnectionState::Disconnected},
      {"reset", [&] { server.Reset(); }, EConnectionState::ConnectError},
  };
  for (const Case& expected : cases) {
    statuses.clear();
    ConnectTo(server);
    expected.end();
    ASSERT_TRUE(StepUntil([&] { return statuses.size() == 2; })) << expected.name;
    EXPECT_EQ(statuses[1], static_cast<int>(expected.status)) << expected.name;
    // The warning belongs to an orderly close and must be absent after a reset. This is why the
    // log is cleared after each case: the line left by the first would make the second fail.
    EXPECT_EQ(log.Contains(engine::LogType::Warning, "NetManager.OnWSClosed"),
              expected.status == EConnectionState::Disconnected)
        << expected.name;
    EXPECT_FALSE(manager->isConnected());
    log.Clear();
  }
  statuses.clear();
  // Nothing listens on this port, so the connect fails before any success. It must report one
  // status, and the three extra frames would show a second.
  manager->Connect("ws://127.0.0.1", peers::UnusedLoopbackPort(), RecordStatus());
  ASSERT_TRUE(StepUntil([&] { return !statuses.empty(); }));
  StepFrames(3);
  EXPECT_EQ(statuses, std::vector<int>{4});
}

TEST_F(WsNetworkManagerTest, StaleSocketEventsAreIgnoredAfterAReconnect) {
  ConnectTo(server);
  // The data callback reconnects on the first frame: the rest of that message, and everything
  // the old socket does afterwards, belongs to a connection that is gone.
  onMessage = [&](const ReceivedMessage& message) {
    if (message.protoId == 1) manager->Reconnect();
  };
  server.SendBinary(Joined(
      {GameServer::Frame(1, 0, 0, 0, Bytes("a")), GameServer::Frame(2, 0, 0, 0, Bytes("b"))}));
  // Waits for the second accept and the second success, so the sends below find both connections
  // in place.
  ASSERT_TRUE(StepUntil([&] { return server.acceptedCount() == 2 && statuses.size() == 2; }));
  // The last argument picks the connection by order of acceptance: 0 is the replaced one, 1 the
  // new one. The old frame and close are sent first, so they have their chance to interfere before
  // frame 4 ends the wait.
  server.SendBinary(GameServer::Frame(3, 0, 0, 0, Bytes("old")), 0);
  server.Close(1000, "old socket", 0);
  server.SendBinary(GameServer::Frame(4, 0, 0, 0, Bytes("new")), 1);
  ASSERT_TRUE(StepUntil([&] { return messages.size() == 2; }));
  StepFrames(10);
  EXPECT_EQ(ReceivedIds(), (std::vector<std::uint32_t>{1, 4}));
  EXPECT_EQ(statuses, (std::vector<int>{1, 1}));
  EXPECT_FALSE(log.Contains("NetManager.OnWSClosed"));
  EXPECT_TRUE(manager->isConnected());
}

TEST_F(WsNetworkManagerTest, DataCallbackThatClosesDropsTheRestOfThatMessage) {
  ConnectTo(server);
  onMessage = [&](const ReceivedMessage&) { manager->CloseSocket(); };
  server.SendBinary(Joined({GameServer::Frame(1, 0, 0, 0, {}), GameServer::Frame(2, 0, 0, 0, {}),
                            GameServer::Frame(3, 0, 0, 0, {})}));
  ASSERT_TRUE(StepUntil([&] { return !messages.empty(); }));
  ASSERT_TRUE(StepUntil([&] { return server.closeReceived().has_value(); }));
  EXPECT_EQ(ReceivedIds(), std::vector<std::uint32_t>{1});
  // A close the client asked for reports no status: the list still holds just the 1 from
  // connecting.
  EXPECT_EQ(statuses, std::vector<int>{1});
  EXPECT_FALSE(manager->isConnected());
}

TEST_F(WsNetworkManagerTest, FailingDataCallbackIsLoggedAndTheNextFrameStillArrives) {
  ConnectTo(server);
  // An exception is not a request to stop. It is logged, and frame 2 of the same message still
  // comes through on the open connection.
  onMessage = [](const ReceivedMessage& message) {
    if (message.protoId == 1) throw std::runtime_error("script failed");
  };
  server.SendBinary(Joined(
      {GameServer::Frame(1, 0, 0, 0, Bytes("a")), GameServer::Frame(2, 0, 0, 0, Bytes("b"))}));
  ASSERT_TRUE(StepUntil([&] { return messages.size() == 2; }));
  EXPECT_TRUE(log.Contains(engine::LogType::Error,
                           "EXCEPTION: NetworkManager.onReceiveBytes: script failed"));
  EXPECT_TRUE(manager->isConnected());
}

TEST_F(WsNetworkManagerTest, EachSendIsOneBinaryMessageAndNothingGoesOutBeforeOpen) {
  manager->Connect("ws://127.0.0.1", server.port(), RecordStatus());
  std::vector<std::uint8_t> early = Bytes("early");
  // Send returns the sequence number it used, and a dropped message uses one up. The early send
  // takes 1, so the first frame the server sees has cseq 2.
  EXPECT_EQ(manager->Send(50, &early), 1u);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning,
                           "NetworkManager.Send: WebSocket not open, proto 50 dropped"));
  ASSERT_TRUE(StepUntil([&] { return !statuses.empty(); }));
  std::vector<std::uint8_t> first = Bytes("first");
  std::vector<std::uint8_t> second = Bytes("second");
  EXPECT_EQ(manager->Send(51, &first), 2u);
  EXPECT_EQ(manager->Send(52, &second), 3u);
  ASSERT_TRUE(StepUntil([&] { return server.Received().size() == 2; }));
  const std::vector<peers::GameFrame> frames = server.ReceivedFrames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].proto, 51u);
  EXPECT_EQ(frames[0].cseq, 2u);
  EXPECT_EQ(frames[0].payload, Bytes("first"));
  EXPECT_EQ(frames[1].proto, 52u);
  EXPECT_FALSE(server.Received()[0].text);
}

TEST_F(WsNetworkManagerTest, ReconnectOpensANewWebSocketUnlessThePortWasZero) {
  ConnectTo(server);
  // The server accepts a second connection and the same callback gets a second 1, with no
  // Disconnected in between.
  EXPECT_TRUE(manager->Reconnect());
  ASSERT_TRUE(StepUntil([&] { return statuses.size() == 2; }));
  EXPECT_EQ(statuses, (std::vector<int>{1, 1}));
  EXPECT_EQ(server.acceptedCount(), 2);
  // The old one was closed normally, not left to time out.
  ASSERT_TRUE(StepUntil([&] { return server.closeReceived(0).has_value(); }));
  EXPECT_EQ(server.closeReceived(0)->code, 1000);

  // The log line and the refusal to reconnect are there without any stepping, so no server has to
  // answer at this address.
  manager->Connect("wss://127.0.0.1", 0, RecordStatus());
  EXPECT_TRUE(log.Contains("Connect: url = wss://127.0.0.1/game"));
  EXPECT_FALSE(manager->Reconnect());
}

TEST_F(WsNetworkManagerTest, ResetSilencesTheWebSocket) {
  ConnectTo(server);
  // Drops the 1 from connecting, so whatever is in the list at the end was reported after Reset.
  statuses.clear();
  manager->Reset();
  server.Close(1000, "late");
  server.SendBinary(GameServer::Frame(1, 0, 0, 0, {}));
  StepFrames(10);
  EXPECT_TRUE(statuses.empty());
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(manager->isConnected());
}

TEST_F(WsNetworkManagerTest, AWebSocketHostWithoutANameIsLoggedAndReportsNothing) {
  manager->Connect("ws://", 9000, RecordStatus());
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "EXCEPTION: NetworkManager.Connect:"));
  StepFrames(3);
  EXPECT_TRUE(statuses.empty());
  EXPECT_FALSE(manager->isConnected());
}

}  // namespace
}  // namespace Mox::Dravel
