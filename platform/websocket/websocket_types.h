#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace websocket {

// The ready states as the platform reports them; 1 means open.
enum class ReadyState : int { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };

enum class MessageKind { Binary, Text };

enum class ErrorKind {
  Failure,    // the socket, TLS or the WebSocket protocol failed
  Timeout,    // the connect did not finish within its limit
  Cancelled,  // the connect was cancelled, or the client closed while still connecting
  NotOpen,    // a send or receive on a connection that is not (or no longer) open
  Closed,     // the connection closed while the operation waited
};

struct WebSocketError {
  ErrorKind kind = ErrorKind::Failure;
  std::string message;
};

inline constexpr std::uint16_t kNormalClosure = 1000;
inline constexpr std::uint16_t kNoStatusReceived = 1005;
inline constexpr std::uint16_t kAbnormalClosure = 1006;

// A close code and reason, as sent or as received.
struct CloseStatus {
  std::uint16_t code = kNoStatusReceived;
  std::string reason;
  friend bool operator==(const CloseStatus&, const CloseStatus&) = default;
};

// One whole received message.
struct Message {
  MessageKind kind = MessageKind::Binary;
  std::vector<std::uint8_t> bytes;

  std::string_view text() const {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  }
};

struct WebSocketOptions {
  // From the start of the connect to the end of the opening handshake.
  std::chrono::milliseconds connectTimeout{10000};
  // How long a close waits for the peer's answer before the socket is torn down.
  std::chrono::milliseconds closeTimeout{5000};
  // A received message above this size fails the connection.
  std::size_t maxMessageSize = 16 * 1024 * 1024;
};

// What a connection reports, in order, from its socket thread.
struct OpenedEvent {};
struct MessageEvent {
  Message message;
};
struct ErrorEvent {
  WebSocketError error;
};
struct ClosedEvent {
  CloseStatus status;
};
using ConnectionEvent = std::variant<OpenedEvent, MessageEvent, ErrorEvent, ClosedEvent>;

}  // namespace websocket
