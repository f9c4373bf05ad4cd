/*
 * Runs a blocking TCP client whose receiving side lives on its own thread. ConnectToServer opens
 * the socket and starts ReceiveLoop, SendMessage writes from the caller's thread, and Close brings
 * the thread home. The atomic isConnected is the signal between the two sides, while the mutex
 * guards just the two received strings.
 */
#include "net/debug_network_manager.h"

// Boost 1.74's Asio uses std::exchange without including <utility> itself.
#include <utility>

#include <boost/asio.hpp>

#include "net/http_data.h"
#include "platform/engine/log.h"

namespace Mox::Dravel {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

struct DebugNetworkManager::Socket {
  asio::io_context context;
  tcp::socket stream{context};
};

DebugNetworkManager& DebugNetworkManager::Instance() {
  static DebugNetworkManager instance;
  return instance;
}

DebugNetworkManager::DebugNetworkManager(std::uint16_t peerPort)
    : peerPort_(peerPort), socket(std::make_unique<Socket>()) {}

DebugNetworkManager::~DebugNetworkManager() {
  Close();
}

void DebugNetworkManager::ConnectToServer() {
  // Also joins the earlier receive thread, even one that ended by itself: assigning to a
  // std::thread that is still joinable terminates the program.
  Close();
  engine::Debug::LogError(ipString);
  try {
    // An address that does not parse throws the same exception type as a failed connect, so both
    // end in the handler below.
    const tcp::endpoint peer(asio::ip::make_address_v4(ipString), peerPort_);
    socket->stream.connect(peer);
  } catch (const boost::system::system_error& error) {
    engine::Debug::LogError(error.what());
    boost::system::error_code ignored;
    socket->stream.close(ignored);
    return;
  }
  // Set before the thread starts, since ReceiveLoop tests it first and would otherwise end at
  // once.
  isConnected = true;
  t = std::thread(&DebugNetworkManager::ReceiveLoop, this);
}

bool DebugNetworkManager::SendMessage(const std::string& text) {
  // Packed before the connection check, so an overlong text is logged even when unconnected.
  std::optional<std::vector<std::uint8_t>> message = PackString(text);
  if (!message) {
    engine::Debug::LogFormat(engine::LogType::Error, kTooLongError, text.size());
    return false;
  }
  if (!isConnected) return false;
  boost::system::error_code error;
  asio::write(socket->stream, asio::buffer(*message), error);
  if (error) {
    engine::Debug::LogError(error.message());
    return false;
  }
  return true;
}

void DebugNetworkManager::Close() {
  isConnected = false;
  boost::system::error_code ignored;
  if (socket->stream.is_open()) socket->stream.shutdown(tcp::socket::shutdown_both, ignored);
  // Joined before the close: the thread may still be inside a receive on this socket.
  if (t.joinable()) t.join();
  socket->stream.close(ignored);
}

std::optional<std::vector<std::uint8_t>> DebugNetworkManager::PackString(std::string_view text) {
  if (text.size() > kLongestText) return std::nullopt;
  std::vector<std::uint8_t> message;
  message.reserve(2 + text.size());
  // Low byte first: 300 is 0x012C and gives 2C, then 01.
  message.push_back(static_cast<std::uint8_t>(text.size() & 0xFF));
  message.push_back(static_cast<std::uint8_t>(text.size() >> 8));
  message.insert(message.end(), text.begin(), text.end());
  return message;
}

std::string DebugNetworkManager::LuaName() const {
  std::lock_guard lock(receivedMutex_);
  return luaName;
}

std::string DebugNetworkManager::LuaString() const {
  std::lock_guard lock(receivedMutex_);
  return luaString;
}

void DebugNetworkManager::ReceiveLoop() {
  while (isConnected) {
    boost::system::error_code error;
    const std::size_t received = socket->stream.read_some(asio::buffer(data), error);
    // The peer's close reads as end of file; a shutdown from Close ends the receive the same way.
    if (error || received == 0) break;
    const std::string text = DecodeUtf8(std::span<const std::uint8_t>(data.data(), received));
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) continue;
    // Splits at the first colon, so "chat:hello:world" gives "chat" and "hello:world".
    std::string content = text.substr(colon + 1);
    {
      std::lock_guard lock(receivedMutex_);
      luaName = text.substr(0, colon);
      luaString = content;
    }
    engine::Debug::Log(content);
  }
  // Covers an end that did not come from Close. The thread stays joinable until Close runs.
  isConnected = false;
}

}  // namespace Mox::Dravel
