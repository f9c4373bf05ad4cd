#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Mox::Dravel {

// A dormant developer tool: a plain TCP client to a debugging peer on the same device or host,
// sending length-prefixed texts and receiving "name:content" texts on a thread of its own.
// Nothing in the client creates it. Connect, send and close from one thread at a time (not from
// the receive thread); the received parts may be read from any thread.
class DebugNetworkManager {
 public:
  static constexpr std::uint16_t port = 50000;
  static constexpr std::string_view kLoopbackAddress = "127.0.0.1";
  static constexpr std::size_t kReceiveSize = 1024;
  // The length prefix has 16 bits: a longer text is refused, not cut down to what they hold.
  static constexpr std::size_t kLongestText = 0xFFFF;
  static constexpr const char* kTooLongError =
      "Debug network: a text of {0} bytes is longer than a message can carry";

  // Created on the first read; it talks to `port`.
  static DebugNetworkManager& Instance();

  // A client of the peer's port; tests give one of their own instead of `port`.
  explicit DebugNetworkManager(std::uint16_t peerPort = port);
  DebugNetworkManager(const DebugNetworkManager&) = delete;
  DebugNetworkManager& operator=(const DebugNetworkManager&) = delete;
  ~DebugNetworkManager();

  // Logs the peer address as an error line, then connects at once and starts the receive
  // thread; a socket error is logged with its text and leaves the tool unconnected. A
  // connection already open is closed first.
  void ConnectToServer();
  // One message: the text's 16-bit little-endian byte count, then its bytes. False when it was
  // not sent: unconnected, longer than kLongestText (logged), or a socket error (logged).
  bool SendMessage(const std::string& text);
  void SetIpAddress(std::string text) { ipString = std::move(text); }
  // Ends the connection: the socket is shut down, which wakes a blocked receive, and the receive
  // thread is joined before the socket closes.
  void Close();

  // The bytes of one message, or none for a text longer than kLongestText.
  static std::optional<std::vector<std::uint8_t>> PackString(std::string_view text);

  const std::string& IpString() const { return ipString; }
  std::uint16_t Port() const { return peerPort_; }
  // True from a connect until Close, or until the peer closes or a receive fails.
  bool IsConnected() const { return isConnected; }
  // The two parts of the last received text that held a ":".
  std::string LuaName() const;
  std::string LuaString() const;

 private:
  struct Socket;  // the Asio side, kept out of this header

  void ReceiveLoop();

  const std::uint16_t peerPort_;
  std::string ipString{kLoopbackAddress};
  std::unique_ptr<Socket> socket;
  std::thread t;
  std::atomic<bool> isConnected = false;
  std::array<std::uint8_t, kReceiveSize> data{};

  // Written by the receive thread while others may read them.
  mutable std::mutex receivedMutex_;
  std::string luaName;
  std::string luaString;
};

}  // namespace Mox::Dravel
