/*
 * Exercises the connection over real loopback sockets: how the byte stream is cut back into
 * frames, how closes and failures turn into statuses, and what callbacks may do while they run.
 * Received data and statuses are queued in the background and reach the callbacks when Process
 * runs. The tests therefore choose between two waits: ProcessUntil keeps handing things over,
 * while WaitUntil leaves them queued, so that one later Process call meets a known backlog. Frames
 * carry a 28-byte header, which the sizes below count on.
 */
#include "net/network_manager.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "net/network_manager_test_fixture.h"
#include "tests/peers/loopback_port.h"

namespace Mox::Dravel {
namespace {

using peers::GameServer;

// One byte per character, without a terminator, so the size is that of the text.
std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

TEST_F(NetworkManagerPeerTest, FrameCutAtEveryByteArrivesOnceAndWhole) {
  ConnectToServer();
  const std::vector<std::uint8_t> frame = GameServer::Frame(77, 3, 4, 0, Bytes("hello world"));
  // The frame is 28 + 11 = 39 bytes, so the cuts run from 1 to 38, through the header, its end and
  // the payload. Each round adds one message, which makes the expected count equal to the cut.
  for (std::size_t cut = 1; cut < frame.size(); ++cut) {
    server.Send(frame, {cut});
    ASSERT_TRUE(ProcessUntil([&] { return messages.size() == cut; })) << cut;
    EXPECT_EQ(messages.back().payload, Bytes("hello world")) << cut;
  }
  // Two cuts inside the header, so it has to be put together from three pieces. This is message
  // 39, the size of the frame.
  server.Send(frame, {3, 20});
  ASSERT_TRUE(ProcessUntil([&] { return messages.size() == frame.size(); }));
  const ReceivedMessage& last = messages.back();
  EXPECT_EQ(last.protoId, 77u);
  EXPECT_EQ(last.cseq, 3u);
  EXPECT_EQ(last.sseq, 4u);
  EXPECT_EQ(last.flag, 0u);
}

TEST_F(NetworkManagerPeerTest, SeveralFramesInOneWriteArriveInOrder) {
  ConnectToServer();
  std::vector<std::uint8_t> stream;
  for (std::uint32_t id = 1; id <= 4; ++id) {
    const auto frame = GameServer::Frame(id, id, 0, 0, std::vector<std::uint8_t>(id * 10, 1));
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  // The fourth frame takes 28 + 40 = 68 bytes. The frames before it take 38, 48 and 58, so it
  // starts at 144 and the first write ends two bytes into its header.
  const std::size_t fourthStart = stream.size() - 68;
  server.Send(
      std::vector<std::uint8_t>(stream.begin(), stream.begin() + std::ptrdiff_t(fourthStart + 2)));
  // The three whole frames are handed over without waiting for the rest of the fourth.
  ASSERT_TRUE(ProcessUntil([&] { return messages.size() == 3; }));
  server.Send(
      std::vector<std::uint8_t>(stream.begin() + std::ptrdiff_t(fourthStart + 2), stream.end()));
  ASSERT_TRUE(ProcessUntil([&] { return messages.size() == 4; }));
  for (std::uint32_t id = 1; id <= 4; ++id) {
    EXPECT_EQ(messages[id - 1].protoId, id);
    EXPECT_EQ(messages[id - 1].payload->size(), id * 10);
  }
}

TEST_F(NetworkManagerPeerTest, LargestFrameBehindSmallerOnesArrivesWhole) {
  ConnectToServer();
  std::vector<std::uint8_t> stream;
  for (int i = 0; i < 20; ++i) {
    // 72 + 28 makes 100 bytes, so the big frame starts 2000 bytes into the stream and ends beyond
    // the 1048576 bytes that a single frame may have.
    const auto small = GameServer::Frame(5, 0, 0, 0, std::vector<std::uint8_t>(72, 2));
    stream.insert(stream.end(), small.begin(), small.end());
  }
  std::vector<std::uint8_t> payload(1048576 - 28);
  // A period of 253 does not divide the usual power-of-two block sizes, so a block that is lost or
  // moved shows up in the comparison.
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = std::uint8_t(i % 253);
  const auto big = GameServer::Frame(6, 0, 0, 0, payload);
  ASSERT_EQ(big.size(), 1048576u);
  stream.insert(stream.end(), big.begin(), big.end());
  server.Send(stream);
  ASSERT_TRUE(ProcessUntil([&] { return messages.size() == 21; }));
  EXPECT_EQ(messages.back().payload, payload);
  // A frame of exactly the largest length is still valid; one byte more is refused in the next
  // test.
  EXPECT_FALSE(HasStatus(EConnectionState::DataInvalid));
}

TEST_F(NetworkManagerPeerTest, LengthsOutsideTheLimitsCloseWithDataInvalid) {
  // Valid lengths run from 28, a bare header, to 1048576. The list takes both nearest values
  // outside, zero, and a value that would be -1 if read as signed.
  for (std::uint32_t length : {0u, 27u, 1048577u, 0xFFFFFFFFu}) {
    // Without this, the DataInvalid of the round before would end the wait below at once.
    statuses.clear();
    ConnectToServer();
    server.Send(GameServer::HeaderClaiming(length, 9));
    ASSERT_TRUE(ProcessUntil([&] { return HasStatus(EConnectionState::DataInvalid); })) << length;
    EXPECT_TRUE(log.Contains(
        engine::LogType::Error,
        "TcpSession.ReceiveCallback: Invalid message, msgLength = " + std::to_string(length)));
    EXPECT_FALSE(manager->isConnected());
  }
}

TEST_F(NetworkManagerPeerTest, ServerCloseReportsDisconnectedOnceAfterDeliveringEarlierFrames) {
  ConnectToServer();
  std::vector<std::uint8_t> stream;
  for (std::uint32_t cseq = 1; cseq <= 3; ++cseq) {
    const auto frame = GameServer::Frame(8, cseq, 0, 0, Bytes("x"));
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  server.Send(stream);
  server.Close();
  // Not processed until the close is known: the frames must survive it.
  ASSERT_TRUE(WaitUntil([&] { return log.Contains("_OnStatusChange:status = Disconnected"); }));
  ASSERT_TRUE(ProcessUntil([&] { return messages.size() == 3; }));
  ASSERT_TRUE(ProcessUntil([&] { return HasStatus(EConnectionState::Disconnected); }));
  // One more step, so that a second Disconnected, had one been queued, would be counted below.
  manager->Process();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 3), 1);
  EXPECT_FALSE(manager->isConnected());
}

TEST_F(NetworkManagerPeerTest, ServerResetReportsReceiveError) {
  ConnectToServer();
  // An aborted connection counts as an error, unlike the orderly close above, which gives
  // Disconnected.
  server.Reset();
  ASSERT_TRUE(ProcessUntil([&] { return HasStatus(EConnectionState::ReceiveError); }));
  EXPECT_FALSE(manager->isConnected());
}

TEST_F(NetworkManagerPeerTest, StatusesOfAFrameReachScriptsBeforeItsMessages) {
  std::vector<std::string> events;
  // Connects without the fixture's helper and does not process yet, so that the connect status is
  // still queued when the close arrives.
  manager->Connect("127.0.0.1", server.port(),
                   [&](int status) { events.push_back("status " + std::to_string(status)); });
  ASSERT_TRUE(WaitUntil([&] { return server.acceptedCount() == 1; }));
  onMessage = [&](const ReceivedMessage& message) {
    events.push_back("message " + std::to_string(message.protoId));
  };
  SendThenClose(2);
  // Counts the two messages and not the two statuses. The close came after both frames, yet its
  // status 3 is handed over before them.
  EXPECT_EQ(manager->Process(), 2);
  EXPECT_EQ(events, (std::vector<std::string>{"status 1", "status 3", "message 61", "message 62"}));
}

TEST_F(NetworkManagerPeerTest, DataCallbackThatClosesEndsProcessAfterThatMessage) {
  ConnectToServer();
  onMessage = [&](const ReceivedMessage&) { manager->CloseSocket(); };
  SendThenClose(3);
  // Three messages were waiting. Closing from the callback drops the other two, and the next
  // Process finds nothing.
  EXPECT_EQ(manager->Process(), 1);
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(manager->Process(), 0);
}

TEST_F(NetworkManagerPeerTest, ConnectToAClosedPortReportsConnectError) {
  manager->Connect("127.0.0.1", peers::UnusedLoopbackPort(), RecordStatus());
  ASSERT_TRUE(ProcessUntil([&] { return HasStatus(EConnectionState::ConnectError); }));
  // The failure is the whole report: no success comes before it and no Disconnected after it.
  EXPECT_EQ(statuses, std::vector<int>{4});
}

TEST_F(NetworkManagerPeerTest, FullRingHoldsFramesBackUntilProcessResumes) {
  ConnectToServer();
  std::vector<std::uint8_t> stream;
  for (std::uint32_t cseq = 1; cseq <= 1500; ++cseq) {
    const auto frame = GameServer::Frame(12, cseq, 0, 0, Bytes("m"));
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  server.Send(stream);
  const std::string warning = "TcpSession.ReceiveCallback: receive ring full, waiting for Process";
  // Nothing is processed during this wait, so the ring has to fill up: it holds fewer than the
  // 1500 messages sent.
  ASSERT_TRUE(WaitUntil([&] { return log.Contains(engine::LogType::Warning, warning); }));
  ASSERT_TRUE(ProcessUntil([&] { return messages.size() == 1500; }));
  // The frames held back arrive after those in the ring, with none lost, doubled or out of order.
  for (std::uint32_t i = 0; i < 1500; ++i) ASSERT_EQ(messages[i].cseq, i + 1);
  int warnings = 0;
  for (const auto& entry : log.entries()) warnings += entry.text == warning ? 1 : 0;
  // The wait is logged once and not again for each frame held back.
  EXPECT_EQ(warnings, 1);
}

// Also counts the folder's own descriptor and the two dot entries. They add the same to each
// result, so compare two counts and do not read one alone.
int OpenDescriptors() {
  int count = 0;
  DIR* folder = opendir("/proc/self/fd");
  while (readdir(folder) != nullptr) ++count;
  closedir(folder);
  return count;
}

TEST_F(NetworkManagerPeerTest, ConnectCloseCyclesLeaveNoDescriptorsBehind) {
  // One cycle runs before the count, so that descriptors which stay open after a first connection
  // belong to the baseline.
  ConnectToServer();
  manager->CloseSocket();
  const int before = OpenDescriptors();
  // With this many rounds, even one descriptor left per cycle would far exceed the single one
  // allowed below.
  for (int cycle = 0; cycle < 1000; ++cycle) {
    statuses.clear();
    ConnectToServer();
    manager->CloseSocket();
  }
  // The server lets its side go when it reads the close.
  EXPECT_TRUE(WaitUntil([&] { return OpenDescriptors() <= before + 1; }))
      << OpenDescriptors() << " open, " << before << " before";
}

TEST_F(NetworkManagerPeerTest, StatusesQueuedWithoutACallbackKeepTheirOrder) {
  manager->Connect("127.0.0.1", server.port(), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return log.Contains("_OnStatusChange:status = ConnectSuccess"); }));
  ASSERT_TRUE(WaitUntil([&] { return server.acceptedCount() == 1; }));
  // Without a callback this step has to leave the queued status where it is.
  manager->Process();
  server.Close();
  ASSERT_TRUE(WaitUntil([&] { return log.Contains("_OnStatusChange:status = Disconnected"); }));
  manager->Process();
  manager->Connect("127.0.0.1", server.port(), RecordStatus());
  ASSERT_TRUE(ProcessUntil([&] { return statuses.size() >= 3; }));
  // The new callback first hears the 1 and 3 left from the old connection, then its own 1. Connect
  // therefore keeps the queue, whereas Reset empties it.
  EXPECT_EQ(statuses, (std::vector<int>{1, 3, 1}));
}

TEST_F(NetworkManagerPeerTest, PayloadsOfOneIdAreExactAndAnEmptyOneIsNone) {
  ConnectToServer();
  server.Send(GameServer::Frame(40, 0, 0, 0, std::vector<std::uint8_t>(100, 9)));
  ASSERT_TRUE(ProcessUntil([&] { return messages.size() == 1; }));
  // Shorter than the payload before it under the same id, so leftover bytes or the old length
  // would show.
  server.Send(GameServer::Frame(40, 0, 0, 0, Bytes("abc")));
  ASSERT_TRUE(ProcessUntil([&] { return messages.size() == 2; }));
  server.Send(GameServer::Frame(40, 0, 0, 0, {}));
  ASSERT_TRUE(ProcessUntil([&] { return messages.size() == 3; }));
  EXPECT_EQ(messages[1].payload, Bytes("abc"));
  // An empty payload arrives as no value, not as a vector of size zero.
  EXPECT_FALSE(messages[2].payload.has_value());
}

TEST_F(NetworkManagerPeerTest, FailingDataCallbackIsLoggedAndLaterMessagesStillArrive) {
  ConnectToServer();
  onMessage = [](const ReceivedMessage& message) {
    if (message.protoId == 1) throw std::runtime_error("script failed");
  };
  auto stream = GameServer::Frame(1, 0, 0, 0, Bytes("a"));
  const auto second = GameServer::Frame(2, 0, 0, 0, Bytes("b"));
  stream.insert(stream.end(), second.begin(), second.end());
  server.Send(stream);
  // The failing message counts too, because the fixture records a message before it calls
  // onMessage.
  ASSERT_TRUE(ProcessUntil([&] { return messages.size() == 2; }));
  EXPECT_TRUE(
      log.Contains(engine::LogType::Error, "EXCEPTION: NetworkManager.Process: script failed"));
}

TEST_F(NetworkManagerPeerTest, CompressedPayloadReachesScriptsDecodedWithItsFlag) {
  ConnectToServer();
  const std::vector<std::uint8_t> raw(5000, 'z');
  server.Send(GameServer::Frame(50, 0, 0, 0, raw, true));
  ASSERT_TRUE(ProcessUntil([&] { return messages.size() == 1; }));
  EXPECT_EQ(messages[0].payload, raw);
  // The frame was built with flag 0, so the 1 is the mark of compression. It stays set although
  // the payload is already decoded.
  EXPECT_EQ(messages[0].flag, 1u);
}

TEST_F(NetworkManagerPeerTest, ReconnectNeedsAnEarlierConnectWithAPort) {
  EXPECT_FALSE(manager->Reconnect());
  // Port 0 is remembered like any other port, and Reconnect takes it as having nowhere to go.
  manager->Connect("127.0.0.1", 0, RecordStatus());
  EXPECT_FALSE(manager->Reconnect());
  manager->Connect("127.0.0.1", server.port(), RecordStatus());
  ASSERT_TRUE(ProcessUntil([&] { return HasStatus(EConnectionState::ConnectSuccess); }));
  // Forgets the first success, so that the wait after Reconnect needs a new one. It arrives
  // through the callback given to the last Connect.
  statuses.clear();
  EXPECT_TRUE(manager->Reconnect());
  ASSERT_TRUE(ProcessUntil([&] { return HasStatus(EConnectionState::ConnectSuccess); }));
  EXPECT_TRUE(manager->isConnected());
  // A second accept shows that Reconnect opened a new connection and did not keep the old one.
  EXPECT_TRUE(WaitUntil([&] { return server.acceptedCount() == 2; }));
}

TEST_F(NetworkManagerPeerTest, ResetSilencesTheOldConnectionAndKeepsTheDataCallback) {
  ConnectToServer();
  statuses.clear();
  manager->Reset();
  server.Close();
  EXPECT_EQ(manager->Process(), 0);
  EXPECT_TRUE(statuses.empty());
  // Nothing has been sent yet, so the sequence is 0 before the reset as well.
  EXPECT_TRUE(log.Contains("[ResetCSeq] reset cseq from 0 to 0"));
  ConnectToServer();
  server.Send(GameServer::Frame(3, 0, 0, 0, Bytes("after")));
  // No data callback was set after the reset, so this message arrives through the one installed
  // before it.
  ASSERT_TRUE(ProcessUntil([&] { return messages.size() == 1; }));
}

// The callback reads its own capture after replacing itself: the call must still run on the
// function it began with. Its failure reaches the guard of Process, and the rest goes to the new
// callback.
TEST_F(NetworkManagerPeerTest, DataCallbackThatReplacesItselfAndThrowsIsLoggedAndTheRestGoOn) {
  ConnectToServer();
  std::vector<std::uint32_t> later;
  const std::string failure = "replaced, then failed";
  manager->SetDataCallback([this, &later, failure](std::uint32_t, std::uint32_t, std::uint32_t,
                                                   const ProtoPayload&, std::uint32_t) {
    manager->SetDataCallback([&later](std::uint32_t protoId, std::uint32_t, std::uint32_t,
                                      const ProtoPayload&,
                                      std::uint32_t) { later.push_back(protoId); });
    throw std::runtime_error(failure);
  });
  std::vector<std::uint8_t> stream;
  for (std::uint32_t id = 1; id <= 3; ++id) {
    const auto frame = GameServer::Frame(id, 0, 0, 0, Bytes("x"));
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  server.Send(stream);
  // The new callback does not fill the fixture's messages, so the wait watches its own list. The
  // first frame went to the callback that threw, which leaves two.
  ASSERT_TRUE(ProcessUntil([&] { return later.size() == 2; }));
  EXPECT_EQ(later, (std::vector<std::uint32_t>{2, 3}));
  EXPECT_TRUE(log.Contains(engine::LogType::Error,
                           "EXCEPTION: NetworkManager.Process: replaced, then failed"));
}

// A connection callback's failure goes to the caller of Process; the callback it put in place by
// connecting again hears the new connection.
TEST_F(NetworkManagerPeerTest, ConnectionCallbackThatConnectsAgainAndThrowsRaisesOutOfProcess) {
  std::vector<int> next;
  const std::string failure = "reconnected, then failed";
  manager->Connect("127.0.0.1", server.port(), [this, &next, failure](int) {
    manager->Connect("127.0.0.1", server.port(), [&next](int status) { next.push_back(status); });
    throw std::runtime_error(failure);
  });
  std::string raised;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Steps by hand, because Process is expected to throw and the loop has to go on afterwards for
  // the second connection to report.
  while (next.empty() && std::chrono::steady_clock::now() < deadline) {
    try {
      manager->Process();
    } catch (const std::runtime_error& error) {
      raised = error.what();
    }
    std::this_thread::yield();
  }
  EXPECT_EQ(raised, failure);
  // Also ends the test here if the deadline passed, as front() needs an element.
  ASSERT_FALSE(next.empty());
  EXPECT_EQ(next.front(), static_cast<int>(EConnectionState::ConnectSuccess));
}

}  // namespace
}  // namespace Mox::Dravel
