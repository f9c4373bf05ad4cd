#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/peers/game_server.h"
#include "tests/peers/ws_test_authority.h"

namespace peers {

// One message as the WebSocket server received it.
struct WsMessage {
  bool text = false;
  std::vector<std::uint8_t> bytes;
};

// A close code and reason that a client sent.
struct WsClose {
  std::uint16_t code = 0;
  std::string reason;
};

// A loopback WebSocket game server for tests: listens on 127.0.0.1 at an ephemeral port, on its
// own thread, over ws or, given a TLS identity, wss. It records each connection's handshake
// target, the messages it receives and the client's close; it sends binary and text messages,
// closes with a code and reason, and aborts connections on request. Connections are numbered
// from 0 in the order their opening requests arrived; calls without a number act on the latest.
// Any thread may call it; the sending calls return once the bytes are written.
class WsGameServer {
 public:
  static constexpr int kLatest = -1;

  explicit WsGameServer(std::optional<TlsIdentity> identity = std::nullopt);
  WsGameServer(const WsGameServer&) = delete;
  WsGameServer& operator=(const WsGameServer&) = delete;
  ~WsGameServer();

  unsigned short port() const;
  int acceptedCount() const;
  // The request target ("/ws", "/game?x=1") of the connection's handshake.
  std::string target(int connection = kLatest) const;
  // The server name the client sent in the TLS handshake (SNI); empty for none and for ws.
  std::string serverName(int connection = kLatest) const;

  void SendBinary(const std::vector<std::uint8_t>& message, int connection = kLatest);
  void SendText(const std::string& text, int connection = kLatest);
  // Starts the close handshake; the client's answer is not awaited.
  void Close(std::uint16_t code, const std::string& reason, int connection = kLatest);
  // Aborts the TCP connection, without a close handshake.
  void Reset(int connection = kLatest);
  // With echo on, every received message goes straight back, as the same kind.
  void SetEcho(bool echo);

  // Every connection's messages, in arrival order.
  std::vector<WsMessage> Received() const;
  // The binary messages read as game frames, several per message where they came so.
  std::vector<GameFrame> ReceivedFrames() const;
  // The client's close, once it reached the server.
  std::optional<WsClose> closeReceived(int connection = kLatest) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace peers
