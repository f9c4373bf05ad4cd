/*
 * Turns the callbacks of a WebSocketConnection into operations that settle on the main thread. A
 * call stores its operation in connect_, receives_, closes_ or sends_; events and send results are
 * posted to the mailbox, from which OnEvent, OnClosed and CompleteSend settle what is stored. A
 * message that finds no waiting receive goes to inbox_, so inbox_ and receives_ do not both hold
 * entries. failure_ and closed_ remember how the connection ended for later calls. The send table
 * alone has a lock, because sends may start on other threads.
 */
#include "platform/websocket/awaitable_websocket.h"

#include <utility>
#include <variant>

#include "platform/websocket/main_thread_mailbox.h"
#include "platform/websocket/websocket_connection.h"

namespace websocket {
namespace {

const WebSocketError kDestroyed{ErrorKind::Closed, "the client was destroyed"};

}  // namespace

// A URL that does not parse throws here, before any mailbox or connection exists.
AwaitableWebSocket::AwaitableWebSocket(const std::string& url, WebSocketOptions options)
    : url_(WebSocketUrl::ParseOrThrow(url)), mailbox_(MainThreadMailbox::Create()) {
  // Everything reaches this client through the mailbox, which it closes before it goes.
  connection_ =
      WebSocketConnection::Create(url_, options, [mailbox = mailbox_, this](ConnectionEvent event) {
        // The callback holds the mailbox itself, so it can still post when the client is gone;
        // `this` is used only inside the posted task.
        mailbox->Post([this, event = std::move(event)]() mutable { OnEvent(event); });
      });
}

AwaitableWebSocket::~AwaitableWebSocket() {
  // Closed before the connection is, so the events that closing brings about have no way back into
  // a client being destroyed.
  mailbox_->Close();
  connection_->Detach();
  connection_->Close({kNormalClosure, {}});
  // Taken out first: a continuation must not find this client's lists half-failed.
  std::shared_ptr<Operation> connect = std::move(connect_);
  std::deque<std::shared_ptr<ReceiveOperation>> receives = std::move(receives_);
  std::vector<std::shared_ptr<CloseOperation>> closes = std::move(closes_);
  std::map<std::uint64_t, std::shared_ptr<Operation>> sends;
  {
    std::lock_guard lock(sendsLock_);
    // Only the swap happens under the lock. Failing the sends runs continuations, and one that
    // touched the lock again would deadlock.
    sends.swap(sends_);
  }
  if (connect) connect->Fail(kDestroyed);
  for (auto& receive : receives) receive->Fail(kDestroyed);
  for (auto& close : closes) close->Fail(kDestroyed);
  for (auto& [id, send] : sends) send->Fail(kDestroyed);
}

std::shared_ptr<AwaitableWebSocket::Operation> AwaitableWebSocket::ConnectAsync() {
  auto operation = std::make_shared<Operation>();
  // connect_ stays set after the connect has finished or failed, so a failed attempt also uses up
  // the one connect.
  if (connect_) {
    operation->Fail({ErrorKind::Failure, "the client connects only once"});
    return operation;
  }
  connect_ = operation;
  connection_->Connect();
  return operation;
}

void AwaitableWebSocket::CancelConnect() {
  connection_->CancelConnect();
}

std::shared_ptr<AwaitableWebSocket::ReceiveOperation> AwaitableWebSocket::ReceiveAsync() {
  auto operation = std::make_shared<ReceiveOperation>();
  // Messages that arrived before the end are still handed out after it: with two in the inbox of a
  // closed client, two receives succeed and the third fails.
  if (!inbox_.empty()) {
    operation->Complete(std::move(inbox_.front()));
    inbox_.pop_front();
  } else if (closed_) {
    operation->Fail(failure_.value_or(WebSocketError{ErrorKind::Closed, "the connection closed"}));
  } else {
    receives_.push_back(operation);
  }
  return operation;
}

std::shared_ptr<AwaitableWebSocket::Operation> AwaitableWebSocket::SendAsync(
    MessageKind kind, std::vector<std::uint8_t> bytes) {
  auto operation = std::make_shared<Operation>();
  std::uint64_t id = 0;
  {
    std::lock_guard lock(sendsLock_);
    id = nextSend_++;
    // Entered before Send is called, so the outcome finds its operation however soon it comes.
    // Taking the id under the same lock keeps ids unique across threads.
    sends_.emplace(id, operation);
  }
  // The outcome always comes through the mailbox: a sender on another thread must not complete
  // an operation that the main thread may be reading.
  const bool accepted =
      connection_->Send(kind, std::move(bytes),
                        [mailbox = mailbox_, this, id](std::optional<WebSocketError> failure) {
                          mailbox->Post([this, id, failure = std::move(failure)]() mutable {
                            CompleteSend(id, std::move(failure));
                          });
                        });
  if (!accepted) {
    mailbox_->Post([this, id] {
      CompleteSend(id, WebSocketError{ErrorKind::NotOpen, "the connection is not open"});
    });
  }
  return operation;
}

std::shared_ptr<AwaitableWebSocket::Operation> AwaitableWebSocket::SendTextAsync(
    const std::string& text) {
  return SendAsync(MessageKind::Text, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::shared_ptr<AwaitableWebSocket::CloseOperation> AwaitableWebSocket::CloseAsync(
    std::uint16_t code, std::string reason) {
  auto operation = std::make_shared<CloseOperation>();
  if (closed_) {
    operation->Complete(*closed_);
    return operation;
  }
  // Several closes may wait together; all get the status the connection ended with, whatever code
  // each one asked for.
  closes_.push_back(operation);
  connection_->Close({code, std::move(reason)});
  return operation;
}

ReadyState AwaitableWebSocket::readyState() const {
  return connection_->readyState();
}

void AwaitableWebSocket::OnEvent(ConnectionEvent& event) {
  if (std::holds_alternative<OpenedEvent>(event)) {
    if (connect_) connect_->Complete({});
  } else if (auto* message = std::get_if<MessageEvent>(&event)) {
    if (receives_.empty()) {
      inbox_.push_back(std::move(message->message));
      return;
    }
    std::shared_ptr<ReceiveOperation> receive = std::move(receives_.front());
    // Taken off the queue before it completes, because its continuation may call ReceiveAsync and
    // must find only the receives that still wait.
    receives_.pop_front();
    receive->Complete(std::move(message->message));
  } else if (auto* error = std::get_if<ErrorEvent>(&event)) {
    // Waiting receives are not failed yet. The error is kept until the ClosedEvent, where OnClosed
    // prefers it to a plain Closed.
    failure_ = error->error;
    if (connect_) connect_->Fail(error->error);
  } else {
    OnClosed(std::get<ClosedEvent>(event).status);
  }
}

void AwaitableWebSocket::OnClosed(const CloseStatus& status) {
  // Set before any continuation runs, so a receive or close started from one finishes at once and
  // does not join a list that nothing would settle again.
  closed_ = status;
  // Without an earlier error the text names the status, such as "the connection closed with 4003
  // bye".
  const WebSocketError ended = failure_.value_or(WebSocketError{
      ErrorKind::Closed,
      "the connection closed with " + std::to_string(status.code) + " " + status.reason});
  if (connect_) connect_->Fail(ended);
  // Continuations may start new operations on this client: work on what waits now.
  std::deque<std::shared_ptr<ReceiveOperation>> receives = std::move(receives_);
  // A moved-from container is valid but its content is unspecified; clearing it makes sure it is
  // empty before continuations run.
  receives_.clear();
  for (auto& receive : receives) receive->Fail(ended);
  std::vector<std::shared_ptr<CloseOperation>> closes = std::move(closes_);
  closes_.clear();
  for (auto& close : closes) close->Complete(status);
}

void AwaitableWebSocket::CompleteSend(std::uint64_t id, std::optional<WebSocketError> failure) {
  std::shared_ptr<Operation> operation;
  {
    // Covers only the lookup and removal. The operation is settled after the lock is released,
    // since its continuation may send again and need it.
    std::lock_guard lock(sendsLock_);
    auto found = sends_.find(id);
    // An id that is no longer in the table has been settled already, so a second outcome for it is
    // ignored.
    if (found == sends_.end()) return;
    operation = std::move(found->second);
    sends_.erase(found);
  }
  if (failure) {
    operation->Fail(std::move(*failure));
  } else {
    operation->Complete({});
  }
}

}  // namespace websocket
