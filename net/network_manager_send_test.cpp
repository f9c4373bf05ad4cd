/*
 * Checks what Send writes into a frame, by sending to a loopback server and reading back what it
 * recorded: both sequence numbers, the user id, the flag and the payload. Scrambling a payload
 * needs a loaded key table and a switch message from the server, and that switch must be processed
 * before the send it should affect. The special ids and the random source outlive a single
 * manager, so the fixture puts them back after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "net/network_manager.h"
#include "net/network_manager_test_fixture.h"
#include "platform/engine/random.h"
#include "platform/engine/text_asset.h"

namespace Mox::Dravel {
namespace {

using peers::GameServer;

constexpr std::uint32_t kLogin = 100;
constexpr std::uint32_t kCreate = 101;
constexpr std::uint32_t kPing = 102;

// The key table asset: 66 unread bytes, the key count, then length-prefixed keys.
std::vector<std::uint8_t> KeyTable(const std::vector<std::vector<std::uint8_t>>& keys) {
  std::vector<std::uint8_t> bytes(66, 0xEE);
  // Count and lengths take one byte each, so neither may pass 255: keys {5, 6} and {9} become 2,
  // 2, 5, 6, 1, 9.
  bytes.push_back(std::uint8_t(keys.size()));
  for (const auto& key : keys) {
    bytes.push_back(std::uint8_t(key.size()));
    bytes.insert(bytes.end(), key.begin(), key.end());
  }
  return bytes;
}

class NetworkManagerSendTest : public NetworkManagerPeerTest {
 protected:
  NetworkManagerSendTest() { NetworkManager::UpdateSpecialProtoId(kLogin, kCreate, kPing); }
  ~NetworkManagerSendTest() override {
    NetworkManager::UpdateSpecialProtoId(0, 0, 0);
    engine::Random::Reset();
  }

  // Takes the payload by value: Send may scramble it in place, and callers use their own vector
  // again for later sends and comparisons.
  std::uint32_t SendBytes(std::uint32_t msgId, std::vector<std::uint8_t> payload) {
    return manager->Send(msgId, &payload);
  }
  // Waits until the server has recorded this many frames.
  std::vector<peers::GameFrame> ServerReceived(std::size_t count) {
    EXPECT_TRUE(WaitUntil([&] { return server.Received().size() >= count; }));
    std::vector<peers::GameFrame> frames = server.Received();
    // Callers index the frames they waited for.
    frames.resize(std::max(frames.size(), count));
    return frames;
  }
  // Returns once the message has reached the data callback, so a sequence or scramble switch it
  // carries holds for the next send. Counting from the messages already there keeps an earlier one
  // from ending the wait.
  void ServerSends(std::uint32_t proto, std::uint32_t sseq, std::uint32_t flag) {
    const std::size_t before = messages.size();
    server.Send(GameServer::Frame(proto, 0, sseq, flag, {1}));
    ASSERT_TRUE(ProcessUntil([&] { return messages.size() > before; }));
  }
  void LoadKeys(const std::vector<std::vector<std::uint8_t>>& keys) {
    manager->initProtoxs(engine.CreateObject<engine::TextAsset>("keys", KeyTable(keys)));
  }
};

// One send and its expected effect: the number written into the frame and the counter afterwards.
// The two differ for the create id, which writes 1 and leaves the counter alone.
struct SequenceCase {
  std::uint32_t msgId;
  std::uint32_t written;
  std::uint32_t after;
};

TEST_F(NetworkManagerSendTest, ClientSequenceFollowsTheRoleOfEachId) {
  ConnectToServer();
  manager->ResetCSeq(5);
  // Before any server sequence: login takes the next number like any other id.
  const SequenceCase beforeServer[] = {
      {7, 6, 6}, {kCreate, 1, 6}, {kPing, 6, 6}, {kLogin, 7, 7}, {8, 8, 8}};
  for (const SequenceCase& test : beforeServer) {
    EXPECT_EQ(SendBytes(test.msgId, {0x01}), test.written) << test.msgId;
    EXPECT_EQ(manager->cseq(), test.after) << test.msgId;
  }
  // Once a server sequence has arrived, login repeats the current number, 8, instead of taking 9.
  ServerSends(9, 3, 0);
  EXPECT_EQ(SendBytes(kLogin, {}), 8u);
  EXPECT_EQ(manager->cseq(), 8u);

  const auto frames = ServerReceived(6);
  const std::uint32_t written[] = {6, 1, 6, 7, 8, 8};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(frames[i].cseq, written[i]) << i;
}

TEST_F(NetworkManagerSendTest, SentServerSequenceIsTheUnsignedMaximumReceived) {
  ConnectToServer();
  // Compared as signed numbers, 0xFFFFFFF0 would be -16 and the 5 after it would win.
  ServerSends(9, 0xFFFFFFF0u, 0);
  ServerSends(9, 5, 0);
  SendBytes(7, {0x02});
  // A reset drops what is still being written: let the first frame arrive before it.
  ServerReceived(1);
  manager->Reset();
  ConnectToServer();
  SendBytes(7, {0x03});
  const auto frames = ServerReceived(2);
  EXPECT_EQ(frames[0].sseq, 0xFFFFFFF0u);
  // Reset starts the client sequence over, so this frame is number 1 again, but it keeps the
  // highest server sequence.
  EXPECT_EQ(frames[1].sseq, 0xFFFFFFF0u);
  EXPECT_EQ(frames[1].cseq, 1u);
}

TEST_F(NetworkManagerSendTest, ScrambledSendsAreDecodedByTheServer) {
  const std::vector<std::vector<std::uint8_t>> keys{
      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0x55, 0x66, 0x77}, {0xA0, 0xB0, 0xC0, 0xD0, 0xE0}};
  LoadKeys(keys);
  manager->SetUserId(0x0102030405060708);
  ConnectToServer();
  ServerSends(NetworkManager::kScrambleSwitchProto, 0, 2);

  const std::vector<std::uint8_t> payload{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
  // (r1, r2) pairs: the middle key at offset 1, then the last key (r1 exactly 1) at offset 4.
  engine::Random::Script({0.5f, 0.5f, 1.0f, 1.0f});
  SendBytes(30, payload);
  SendBytes(31, payload);
  SendBytes(10104, payload);
  SendBytes(32, {});

  const auto frames = ServerReceived(4);
  // Key index in the top byte, key offset in the next, the scrambled mark 2 at the bottom: index 1
  // and offset 1 give 0x01010002.
  EXPECT_EQ(frames[0].flag, (1u << 24) | (1u << 16) | 2u);
  EXPECT_EQ(frames[1].flag, (2u << 24) | (4u << 16) | 2u);
  // 10104 is one of the ignored ids, which go out unscrambled and unmarked even while scrambling
  // is on.
  EXPECT_EQ(frames[2].flag, 0u);
  // An empty payload records no key or offset but still carries the mark.
  EXPECT_EQ(frames[3].flag, 2u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(GameServer::Descramble(frames[std::size_t(i)], keys), payload) << i;
  }
  EXPECT_NE(frames[0].payload, payload);
  EXPECT_EQ(frames[0].userId, 0x0102030405060708);

  ServerSends(NetworkManager::kScrambleSwitchProto, 0, 0);
  SendBytes(33, payload);
  const auto later = ServerReceived(5);
  EXPECT_EQ(later[4].flag, 0u);
  EXPECT_EQ(later[4].payload, payload);
}

TEST_F(NetworkManagerSendTest, KeyOfLengthTenAtOffsetThreeWithSequenceTwelve) {
  std::vector<std::uint8_t> key(10);
  for (std::size_t i = 0; i < key.size(); ++i)
    key[i] = std::uint8_t(1u << (i % 8)) + std::uint8_t(i);
  // Both keys are equal, so the choice of key cannot affect the result.
  LoadKeys({key, key});
  ConnectToServer();
  ServerSends(NetworkManager::kScrambleSwitchProto, 0, 2);
  manager->ResetCSeq(11);
  // floor(r2 * 9) = 3.
  engine::Random::Script({0.0f, 0.34f});
  std::vector<std::uint8_t> payload(8, 0);
  EXPECT_EQ(manager->Send(40, &payload), 12u);
  // A zero byte comes out as the key byte used on it. Sequence plus offset gives the start, 12 + 3
  // = 15, so byte 0 takes key[15 % 10] = key[5] and byte 6 takes key[21 % 10] = key[1].
  EXPECT_EQ(payload[0], key[5]);
  EXPECT_EQ(payload[6], key[1]);
}

TEST_F(NetworkManagerSendTest, SendRefusesAMissingPayloadAndScramblingWithoutKeys) {
  ConnectToServer();
  // Refused before a number is taken, so the two sends below take 1 and 2.
  EXPECT_THROW(manager->Send(7, nullptr), std::invalid_argument);
  ServerSends(NetworkManager::kScrambleSwitchProto, 0, 2);
  EXPECT_THROW(SendBytes(7, {1}), std::logic_error);
  // The refused send still took its number, as the sequence comes first.
  EXPECT_EQ(SendBytes(7, {}), 2u);
  const auto frames = ServerReceived(1);
  EXPECT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].flag, 2u);
}

TEST_F(NetworkManagerSendTest, DamagedKeyTablesLeaveTheLoadedOneInPlace) {
  LoadKeys({{9, 9, 9}});
  std::vector<std::uint8_t> cut = KeyTable({{1, 2, 3}});
  cut.pop_back();
  // A table that ends before its count byte, one whose last key is a byte short, and one with a
  // key of length zero.
  const std::vector<std::vector<std::uint8_t>> damaged[] = {
      {std::vector<std::uint8_t>(66, 0)}, {cut}, {KeyTable({{1}, {}})}};
  for (const auto& bytes : damaged) {
    EXPECT_THROW(manager->initProtoxs(engine.CreateObject<engine::TextAsset>("bad", bytes[0])),
                 std::invalid_argument);
  }
  ConnectToServer();
  ServerSends(NetworkManager::kScrambleSwitchProto, 0, 2);
  SendBytes(7, {0, 0, 0});
  const auto frames = ServerReceived(1);
  // With a single key of equal bytes, neither the random offset nor the sequence matters: nines
  // prove that the first table is still in use.
  EXPECT_EQ(frames[0].payload, (std::vector<std::uint8_t>{9, 9, 9}));
}

}  // namespace
}  // namespace Mox::Dravel
