#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/websocket/websocket_types.h"
#include "platform/websocket/websocket_url.h"

namespace websocket {

class MainThreadMailbox;
class WebSocketConnection;

// A WebSocket client that raises its events on the main thread: the socket thread queues them
// under a lock, and the engine's per-frame step raises them, in order, through the handlers
// below. Every handler gets the client that raised the event. Main thread only, with an engine
// running.
//
// A connect ends in OnOpen, or in OnError then OnClose; an open connection ends in OnClose,
// preceded by OnError when it failed rather than closed. Dropping the client (also from inside
// one of its handlers) raises nothing more and closes an open connection normally.
class EventWebSocket {
 public:
  using OpenHandler = std::function<void(EventWebSocket& sender)>;
  using MessageHandler = std::function<void(EventWebSocket& sender, const Message& message)>;
  using ErrorHandler = std::function<void(EventWebSocket& sender, const WebSocketError& error)>;
  using CloseHandler = std::function<void(EventWebSocket& sender, const CloseStatus& status)>;

  // Raises std::invalid_argument for anything but a ws:// or wss:// URL.
  explicit EventWebSocket(const std::string& url, WebSocketOptions options = {});
  EventWebSocket(const EventWebSocket&) = delete;
  EventWebSocket& operator=(const EventWebSocket&) = delete;
  ~EventWebSocket();

  OpenHandler OnOpen;
  MessageHandler OnMessage;
  ErrorHandler OnError;
  CloseHandler OnClose;

  // Starts the connect, within the options' time limit; later calls do nothing.
  void Connect();
  // One binary or text message each; false, and nothing is sent, unless the client is open.
  // Messages go out one at a time, in the order given.
  bool Send(std::vector<std::uint8_t> bytes);
  bool SendText(std::string text);
  void Close(std::uint16_t code = kNormalClosure, std::string reason = {});

  ReadyState readyState() const;
  const WebSocketUrl& url() const { return url_; }

 private:
  void Raise(const ConnectionEvent& event);

  WebSocketUrl url_;
  std::shared_ptr<MainThreadMailbox> mailbox_;
  std::shared_ptr<WebSocketConnection> connection_;
};

}  // namespace websocket
