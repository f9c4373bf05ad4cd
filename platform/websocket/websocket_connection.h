#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/websocket/websocket_types.h"
#include "platform/websocket/websocket_url.h"

namespace websocket {

// The socket side of one WebSocket client, shared by both client styles: connects (TCP, then TLS
// with certificate and host-name checks and SNI for wss, then the opening handshake) within a
// time limit, reads whole messages up to a size cap, writes one message at a time in the order
// given, and closes with a code and reason. Its events go, in order, to the sink given at
// creation, on the socket thread. Any thread may call it; pending socket work keeps it alive.
//
// Events: Opened, or Error then Closed when the connect fails; afterwards Message for each
// message, and at the end Closed, preceded by Error when the connection failed rather than
// closed.
class WebSocketConnection {
 public:
  using EventSink = std::function<void(ConnectionEvent event)>;
  // Called on the socket thread: none once written, the failure otherwise.
  using SendCompletion = std::function<void(std::optional<WebSocketError> failure)>;

  static std::shared_ptr<WebSocketConnection> Create(WebSocketUrl url, WebSocketOptions options,
                                                     EventSink sink);

  WebSocketConnection(const WebSocketConnection&) = delete;
  WebSocketConnection& operator=(const WebSocketConnection&) = delete;
  virtual ~WebSocketConnection() = default;

  // Starts the connect; later calls do nothing.
  virtual void Connect() = 0;
  // Ends a connect still in progress with a Cancelled error; nothing once open.
  virtual void CancelConnect() = 0;
  // False, and the completion is never called, unless the connection is open. A send accepted
  // here may still fail (the completion says so) when the connection ends first.
  virtual bool Send(MessageKind kind, std::vector<std::uint8_t> bytes,
                    SendCompletion completion = {}) = 0;
  // The close handshake, once the sends already accepted are written; while connecting, the
  // same as CancelConnect. The peer gets closeTimeout to answer before the socket is dropped.
  virtual void Close(CloseStatus status) = 0;
  // No event reaches the sink after this returns.
  virtual void Detach() = 0;

  ReadyState readyState() const { return state_.load(); }

 protected:
  WebSocketConnection() = default;
  std::atomic<ReadyState> state_{ReadyState::Connecting};
};

}  // namespace websocket
