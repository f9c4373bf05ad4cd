#include "platform/websocket/event_websocket.h"

#include <type_traits>
#include <utility>
#include <variant>

#include "platform/websocket/main_thread_mailbox.h"
#include "platform/websocket/websocket_connection.h"

namespace websocket {

EventWebSocket::EventWebSocket(const std::string& url, WebSocketOptions options)
    : url_(WebSocketUrl::ParseOrThrow(url)), mailbox_(MainThreadMailbox::Create()) {
  // The connection reaches the client only through the mailbox, which this client closes
  // before it goes: a queued event never finds the client gone.
  connection_ =
      WebSocketConnection::Create(url_, options, [mailbox = mailbox_, this](ConnectionEvent event) {
        mailbox->Post([this, event = std::move(event)] { Raise(event); });
      });
}

EventWebSocket::~EventWebSocket() {
  mailbox_->Close();
  connection_->Detach();
  connection_->Close({kNormalClosure, {}});
}

void EventWebSocket::Connect() {
  connection_->Connect();
}

bool EventWebSocket::Send(std::vector<std::uint8_t> bytes) {
  return connection_->Send(MessageKind::Binary, std::move(bytes));
}

bool EventWebSocket::SendText(std::string text) {
  return connection_->Send(MessageKind::Text, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void EventWebSocket::Close(std::uint16_t code, std::string reason) {
  connection_->Close({code, std::move(reason)});
}

ReadyState EventWebSocket::readyState() const {
  return connection_->readyState();
}

void EventWebSocket::Raise(const ConnectionEvent& event) {
  // Handlers are copied before the call: one may clear them, or drop this client.
  std::visit(
      [this](const auto& happened) {
        using Event = std::decay_t<decltype(happened)>;
        if constexpr (std::is_same_v<Event, OpenedEvent>) {
          if (OpenHandler handler = OnOpen) handler(*this);
        } else if constexpr (std::is_same_v<Event, MessageEvent>) {
          if (MessageHandler handler = OnMessage) handler(*this, happened.message);
        } else if constexpr (std::is_same_v<Event, ErrorEvent>) {
          if (ErrorHandler handler = OnError) handler(*this, happened.error);
        } else {
          if (CloseHandler handler = OnClose) handler(*this, happened.status);
        }
      },
      event);
}

}  // namespace websocket
