#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/websocket/websocket_operation.h"
#include "platform/websocket/websocket_types.h"
#include "platform/websocket/websocket_url.h"

namespace websocket {

class MainThreadMailbox;
class WebSocketConnection;

// A WebSocket client for frame-stepped routines: each call starts an operation that the routine
// co_awaits, and that completes on the main thread, in the engine's per-frame step. Main thread
// only, with an engine running; the sends may be started from any thread (their operations
// still complete on the main thread).
//
//   auto opened = socket.ConnectAsync();
//   co_await opened;
//   if (!opened->succeeded()) co_return;
//   auto message = socket.ReceiveAsync();
//   co_await message;
class AwaitableWebSocket {
 public:
  using Operation = WebSocketOperation<>;
  using ReceiveOperation = WebSocketOperation<Message>;
  using CloseOperation = WebSocketOperation<CloseStatus>;

  // Raises std::invalid_argument for anything but a ws:// or wss:// URL.
  explicit AwaitableWebSocket(const std::string& url, WebSocketOptions options = {});
  AwaitableWebSocket(const AwaitableWebSocket&) = delete;
  AwaitableWebSocket& operator=(const AwaitableWebSocket&) = delete;
  // Fails what still waits with Closed and closes an open connection normally.
  ~AwaitableWebSocket();

  // Done once open; fails with Timeout after the options' limit, Cancelled after CancelConnect
  // or a close, or Failure. One connect per client: a second one fails at once.
  std::shared_ptr<Operation> ConnectAsync();
  void CancelConnect();
  // The next whole message, in arrival order; fails once the connection is over, with the
  // failure that ended it, or with Closed.
  std::shared_ptr<ReceiveOperation> ReceiveAsync();
  // Any thread. Fails with NotOpen unless the client is open; messages go out one at a time, in
  // the order the calls were made.
  std::shared_ptr<Operation> SendAsync(MessageKind kind, std::vector<std::uint8_t> bytes);
  std::shared_ptr<Operation> SendTextAsync(const std::string& text);
  // The close handshake; done with the status the peer answered with (1006 when it did not).
  std::shared_ptr<CloseOperation> CloseAsync(std::uint16_t code = kNormalClosure,
                                             std::string reason = {});

  ReadyState readyState() const;
  const WebSocketUrl& url() const { return url_; }

 private:
  void OnEvent(ConnectionEvent& event);
  void OnClosed(const CloseStatus& status);
  void CompleteSend(std::uint64_t id, std::optional<WebSocketError> failure);

  WebSocketUrl url_;
  std::shared_ptr<MainThreadMailbox> mailbox_;
  std::shared_ptr<WebSocketConnection> connection_;

  std::shared_ptr<Operation> connect_;
  std::deque<Message> inbox_;
  std::deque<std::shared_ptr<ReceiveOperation>> receives_;
  std::vector<std::shared_ptr<CloseOperation>> closes_;
  std::optional<WebSocketError> failure_;
  std::optional<CloseStatus> closed_;

  // Sends may start on any thread.
  std::mutex sendsLock_;
  std::uint64_t nextSend_ = 1;
  std::map<std::uint64_t, std::shared_ptr<Operation>> sends_;
};

}  // namespace websocket
