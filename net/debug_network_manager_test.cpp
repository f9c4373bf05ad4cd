/*
 * Runs the client against a real listening socket in the same process and compares the bytes on
 * the wire, the split of received texts and the ways a connection ends. The fixture connects the
 * tool and accepts it as the peer, after which each side can read what the other wrote. The
 * receive thread works in parallel, so results that depend on it are awaited through WaitUntil,
 * while reads on the peer simply block until data or the end arrives.
 */
#include "net/debug_network_manager.h"

// Boost 1.74's Asio uses std::exchange without including <utility> itself.
#include <utility>

#include <gtest/gtest.h>
#include <boost/asio.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/log.h"
#include "tests/peers/loopback_port.h"

namespace Mox::Dravel {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Bytes = std::vector<std::uint8_t>;

// Asks again until the condition holds or 20 seconds have passed, so a broken receive thread fails
// the test instead of hanging it.
bool WaitUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// A debugging peer listening on a loopback port of its own, and a tool connected to it.
class DebugNetworkManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Connecting before accepting works on one thread because the acceptor already listens: the
    // system completes the connection and queues it until accept takes it.
    tool.ConnectToServer();
    acceptor.accept(peer);
    ASSERT_TRUE(tool.IsConnected());
  }

  Bytes ReadFromPeer(std::size_t count) {
    // The vector's size sets how much is read: asio::read blocks until exactly that many bytes
    // have come.
    Bytes bytes(count);
    asio::read(peer, asio::buffer(bytes));
    return bytes;
  }

  engine::LogCapture log;
  asio::io_context context;
  // Port 0 lets the system pick a free port, which the tool then takes from the acceptor.
  tcp::acceptor acceptor{context, tcp::endpoint(asio::ip::address_v4::loopback(), 0)};
  tcp::socket peer{context};
  // Declared last, so it is destroyed first: its destructor joins the receive thread while the log
  // capture still exists.
  DebugNetworkManager tool{acceptor.local_endpoint().port()};
};

TEST(DebugNetworkManagerInstanceTest, InstanceIsOneToolForPort50000OnLoopback) {
  DebugNetworkManager& instance = DebugNetworkManager::Instance();
  EXPECT_EQ(&DebugNetworkManager::Instance(), &instance);
  EXPECT_EQ(instance.IpString(), "127.0.0.1");
  EXPECT_EQ(instance.Port(), 50000);
  EXPECT_FALSE(instance.IsConnected());
}

TEST(DebugNetworkManagerPackTest, MessageIsTheLittleEndianByteCountThenTheBytes) {
  struct Case {
    std::size_t length;
    std::uint8_t low;
    std::uint8_t high;
  };
  // The lengths are the empty text, one that needs both bytes (300 = 0x012C) and the largest that
  // 16 bits can hold.
  for (const Case c : {Case{0, 0x00, 0x00}, Case{300, 0x2C, 0x01}, Case{65535, 0xFF, 0xFF}}) {
    SCOPED_TRACE(c.length);
    const std::string text(c.length, 'x');
    const std::optional<Bytes> message = DebugNetworkManager::PackString(text);
    ASSERT_TRUE(message.has_value());
    ASSERT_EQ(message->size(), c.length + 2);
    EXPECT_EQ((*message)[0], c.low);
    EXPECT_EQ((*message)[1], c.high);
    EXPECT_TRUE(std::equal(text.begin(), text.end(), message->begin() + 2));
  }
  // One byte more than the largest length, 65536, would need a 17th bit.
  EXPECT_FALSE(DebugNetworkManager::PackString(std::string(65536, 'x')).has_value());
}

TEST_F(DebugNetworkManagerTest, SentTextArrivesAfterItsLittleEndianLength) {
  ASSERT_TRUE(tool.SendMessage("hi"));
  EXPECT_EQ(ReadFromPeer(4), (Bytes{0x02, 0x00, 0x68, 0x69}));
}

TEST_F(DebugNetworkManagerTest, TextTooLongForTheLengthIsRefusedNotTruncated) {
  EXPECT_FALSE(tool.SendMessage(std::string(65536, 'o')));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "65536 bytes"));
  // The refused text must not have put any byte on the wire, so the first thing the peer reads is
  // the prefix of "ok".
  ASSERT_TRUE(tool.SendMessage("ok"));
  EXPECT_EQ(ReadFromPeer(4), (Bytes{0x02, 0x00, 'o', 'k'}));
}

TEST_F(DebugNetworkManagerTest, ReceivedTextSplitsAtTheFirstColonAndTextWithoutOneIsIgnored) {
  asio::write(peer, asio::buffer(std::string("chat:hello:world")));
  // The parts are stored before the content is logged.
  ASSERT_TRUE(WaitUntil([&] { return log.Contains(engine::LogType::Log, "hello:world"); }));
  EXPECT_EQ(tool.LuaName(), "chat");
  EXPECT_EQ(tool.LuaString(), "hello:world");

  asio::write(peer, asio::buffer(std::string("no separator here")));
  // Closes the sending direction only. The bytes already written still arrive before the end of
  // file, so the text without a colon has been handled once the tool reports itself unconnected.
  peer.shutdown(tcp::socket::shutdown_send);
  // The peer's close ends the receive thread, after it has read what came before.
  ASSERT_TRUE(WaitUntil([&] { return !tool.IsConnected(); }));
  EXPECT_EQ(tool.LuaName(), "chat");
  EXPECT_EQ(tool.LuaString(), "hello:world");
  EXPECT_FALSE(log.Contains("no separator here"));
}

TEST_F(DebugNetworkManagerTest, CloseWakesTheBlockedReceiveAndShutsTheSocketDown) {
  tool.Close();
  EXPECT_FALSE(tool.IsConnected());
  // Refused by the connection flag, before the closed socket is touched.
  EXPECT_FALSE(tool.SendMessage("late"));
  std::array<std::uint8_t, 1> byte{};
  boost::system::error_code error;
  // Zero bytes with end of file means an orderly shutdown, and that neither the connection nor the
  // late text left data behind.
  EXPECT_EQ(peer.read_some(asio::buffer(byte), error), 0u);
  EXPECT_EQ(error, asio::error::eof);
}

TEST_F(DebugNetworkManagerTest, SecondConnectReplacesTheFirstConnection) {
  // The first connection is still open here. The new one waits in the acceptor's queue until the
  // accept below, while the old peer socket must see its end.
  tool.ConnectToServer();
  tcp::socket second(context);
  acceptor.accept(second);
  ASSERT_TRUE(tool.IsConnected());
  std::array<std::uint8_t, 1> byte{};
  boost::system::error_code error;
  EXPECT_EQ(peer.read_some(asio::buffer(byte), error), 0u);
  EXPECT_EQ(error, asio::error::eof);

  ASSERT_TRUE(tool.SendMessage("hi"));
  Bytes bytes(4);
  asio::read(second, asio::buffer(bytes));
  EXPECT_EQ(bytes, (Bytes{0x02, 0x00, 0x68, 0x69}));
}

TEST(DebugNetworkManagerConnectTest, FailedConnectLogsTheAddressAndTheErrorAndStaysUnconnected) {
  struct Case {
    std::string address;
    std::string errorPart;
  };
  const Case cases[] = {
      {"127.0.0.1", "refused"},
      {"not an address", "nvalid"},
  };
  // The first case fails in the connect itself, on a port with no listener; the second fails while
  // the address is parsed, before any connection attempt.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    engine::LogCapture log;
    DebugNetworkManager tool(peers::UnusedLoopbackPort());
    tool.SetIpAddress(c.address);
    tool.ConnectToServer();
    EXPECT_FALSE(tool.IsConnected());
    EXPECT_FALSE(tool.SendMessage("x"));
    const auto entries = log.entries();
    // Exactly the address and then the error: the SendMessage above returns false without logging,
    // as its text is short enough and the tool is merely unconnected.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].type, engine::LogType::Error);
    EXPECT_EQ(entries[0].text, c.address);
    EXPECT_EQ(entries[1].type, engine::LogType::Error);
    EXPECT_NE(entries[1].text.find(c.errorPart), std::string::npos) << entries[1].text;
  }
}

}  // namespace
}  // namespace Mox::Dravel
