#include "net/tcp_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/msg_recv_queue.h"
#include "net/network_manager_test_fixture.h"
#include "net/proto_header.h"

namespace Mox::Dravel {
namespace {

using peers::GameServer;

// The session under the manager that drains it, against a loopback game server.
class TcpSessionPeerTest : public NetworkManagerPeerTest {
 protected:
  std::ptrdiff_t LogCount(engine::LogType type, std::string_view text) const {
    return std::ranges::count_if(log.entries(), [&](const engine::LogCapture::Entry& entry) {
      return entry.type == type && entry.text.find(text) != std::string::npos;
    });
  }
  std::ptrdiff_t Pauses() const {
    return LogCount(engine::LogType::Warning,
                    "TcpSession.ReceiveCallback: receive ring full, waiting for Process");
  }
};

TEST_F(TcpSessionPeerTest, FloodDrainedWhileItArrivesLosesNothingAndNeverStalls) {
  ConnectToServer();
  constexpr std::size_t kFrames = 60000;
  // More than the ring holds, so that the worker keeps refilling it while Process drains.
  constexpr std::size_t kDrainPerRound = 3 * MsgRecvQueue::MaxMsgNum;
  std::vector<std::uint8_t> stream;
  for (std::size_t i = 0; i < kFrames; ++i) {
    // A thousand ids: a frame's id comes back only after its object was handed over, so the
    // cached objects are reused and nothing is logged per message.
    const auto frame = GameServer::Frame(std::uint32_t(1000 + i % 1000), std::uint32_t(i + 1), 0, 0,
                                         {std::uint8_t(i)});
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  server.SendInBackground(std::move(stream));

  std::ptrdiff_t pausesBeforeDrain = 0;
  while (messages.size() < kFrames) {
    // Holding Process back fills the ring, so every round goes through a pause and its resume;
    // a pause the drain already took counts too.
    if (kFrames - messages.size() > std::size_t{MsgRecvQueue::MaxMsgNum}) {
      ASSERT_TRUE(WaitUntil([&] { return Pauses() > pausesBeforeDrain; }))
          << "no pause with " << messages.size() << " messages handed over";
    }
    pausesBeforeDrain = Pauses();
    const std::size_t target = std::min(kFrames, messages.size() + kDrainPerRound);
    ASSERT_TRUE(ProcessUntil([&] { return messages.size() >= target; }))
        << "receiving stalled after " << messages.size() << " messages";
  }
  ASSERT_EQ(messages.size(), kFrames);
  for (std::size_t i = 0; i < kFrames; ++i) {
    ASSERT_EQ(messages[i].cseq, i + 1) << i;
    ASSERT_EQ(messages[i].protoId, 1000 + i % 1000) << i;
    ASSERT_EQ(messages[i].payload, std::vector<std::uint8_t>{std::uint8_t(i)}) << i;
  }
  EXPECT_EQ(statuses, std::vector<int>{1});
}

constexpr std::string_view kOverLimit = "would pass the limit of";

TEST_F(TcpSessionPeerTest, ServerThatNeverReadsEndsInSendErrorAtThePendingLimit) {
  server.SetReading(false);
  ConnectToServer();
  const std::vector<std::uint8_t> payload(64 * 1024, 7);
  // Far past the limit and the kernel's socket buffers together.
  const std::size_t budget = 8 * TcpSession::kMaxPendingSendBytes;
  std::size_t sent = 0;
  while (sent < budget && !HasStatus(EConnectionState::SendError)) {
    std::vector<std::uint8_t> data = payload;
    manager->Send(50, &data);
    sent += ProtoHeader::kHeaderLength + data.size();
    manager->Process();
  }
  ASSERT_TRUE(HasStatus(EConnectionState::SendError)) << sent << " bytes sent without a status";
  EXPECT_FALSE(manager->isConnected());
  // The connection is gone: a later send finds no socket and the limit is not logged again.
  std::vector<std::uint8_t> data = payload;
  manager->Send(50, &data);
  manager->Process();
  EXPECT_EQ(statuses, (std::vector<int>{1, 6, 2}));
  EXPECT_EQ(LogCount(engine::LogType::Error, kOverLimit), 1);
}

TEST_F(TcpSessionPeerTest, BytesTheServerReadLeaveThePendingCount) {
  ConnectToServer();
  const std::vector<std::uint8_t> payload(256 * 1024, 3);
  const std::size_t frameLength = ProtoHeader::kHeaderLength + payload.size();
  // Each round stays below the limit; all rounds together send nearly three times the limit.
  const std::size_t perRound = TcpSession::kMaxPendingSendBytes / 2 / frameLength;
  const std::size_t rounds = 3 * TcpSession::kMaxPendingSendBytes / (perRound * frameLength);
  for (std::size_t round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < perRound; ++i) {
      std::vector<std::uint8_t> data = payload;
      manager->Send(51, &data);
    }
    ASSERT_TRUE(ProcessUntil([&] { return server.ReceivedCount() == (round + 1) * perRound; }))
        << round;
  }
  manager->Process();
  EXPECT_EQ(statuses, std::vector<int>{1});
  EXPECT_TRUE(manager->isConnected());
  EXPECT_EQ(LogCount(engine::LogType::Error, kOverLimit), 0);
}

}  // namespace
}  // namespace Mox::Dravel
