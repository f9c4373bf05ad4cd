/*
 * Drives one WebSocket connection from name lookup to close on a strand of the shared IoThread.
 * Public calls post their work to that strand, where the connect runs as a chain of callbacks:
 * resolve, TCP, TLS for wss, then the WebSocket handshake. After that a read loop and one write at
 * a time share the stream. Failed connects and ended connections meet in Finish, which reports the
 * outcome once. Pending operations hold a shared pointer to the connection, so it outlives an
 * owner that has let go.
 */
#include "platform/websocket/websocket_connection.h"

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "platform/engine/trust_store.h"
#include "platform/websocket/io_thread.h"

namespace websocket {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = boost::asio::ssl;
namespace ws = boost::beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;

// The protocol's limit for a close reason, in bytes.
constexpr std::size_t kMaxCloseReason = 123;

// Cut to the protocol's limit, never inside a UTF-8 sequence.
void TrimCloseReason(std::string& reason) {
  if (reason.size() <= kMaxCloseReason) return;
  // The byte at cut is the first one dropped, so it must begin a character. For 100 two-byte
  // characters (200 bytes) cut starts at 123, a second byte, and steps back to 122, which keeps 61
  // whole characters.
  std::size_t cut = kMaxCloseReason;
  while (cut > 0 && (static_cast<unsigned char>(reason[cut]) & 0xC0) == 0x80) --cut;
  reason.resize(cut);
}

std::unique_ptr<ssl::context> MakeTlsContext() {
  // Built in the connection's constructor, so an authority added to the trust store later does not
  // reach a connection that already exists.
  auto context = std::make_unique<ssl::context>(ssl::context::tls_client);
  // A machine without a system store still trusts the authorities added to the trust store.
  error_code noSystemStore;
  context->set_default_verify_paths(noSystemStore);
  for (const std::string& pem : engine::TrustStore::AddedAuthorities()) {
    context->add_certificate_authority(asio::buffer(pem));
  }
  context->set_verify_mode(ssl::verify_peer);
  SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION);
  return context;
}

// Secure picks the layer under the WebSocket stream at compile time; the rest is shared by plain
// and TLS connections. Instances must be owned by a shared_ptr, since posts and callbacks use
// shared_from_this.
template <bool Secure>
class BasicConnection final : public WebSocketConnection,
                              public std::enable_shared_from_this<BasicConnection<Secure>> {
  using NextLayer =
      std::conditional_t<Secure, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

 public:
  BasicConnection(WebSocketUrl url, WebSocketOptions options, EventSink sink)
      : url_(std::move(url)),
        options_(options),
        sink_(std::move(sink)),
        strand_(asio::make_strand(IoThread::Instance().context())),
        resolver_(strand_),
        deadline_(strand_) {
    // Stream, resolver and timer take the strand as their executor, so their callbacks run on it
    // without being bound one by one.
    if constexpr (Secure) {
      tls_ = MakeTlsContext();
      stream_.emplace(strand_, *tls_);
    } else {
      stream_.emplace(strand_);
    }
  }

  void Connect() override {
    // The first call wins for good: a connection is used once, and a call after it has closed does
    // nothing either.
    if (connectCalled_.exchange(true)) return;
    asio::post(strand_, [self = this->shared_from_this()] { self->StartConnect(); });
  }

  void CancelConnect() override {
    // Posted behind an earlier Connect, so it finds that connect under way; with none under way,
    // StopConnecting ignores it.
    asio::post(strand_,
               [self = this->shared_from_this()] { self->StopConnecting(ErrorKind::Cancelled); });
  }

  bool Send(MessageKind kind, std::vector<std::uint8_t> bytes, SendCompletion completion) override {
    // A refused send never calls completion; an accepted one reports its outcome there, on the
    // socket thread. The state can change before the post runs, so EnqueueWrite checks again.
    if (state_.load() != ReadyState::Open) return false;
    asio::post(strand_,
               [self = this->shared_from_this(),
                write = PendingWrite{kind, std::move(bytes), std::move(completion)}]() mutable {
                 self->EnqueueWrite(std::move(write));
               });
    return true;
  }

  void Close(CloseStatus status) override {
    // Closing at once, not when the socket thread gets to it: no send may slip in behind.
    ReadyState open = ReadyState::Open;
    // Moves Open to Closing and nothing else: Connecting is left for RequestClose to settle on the
    // strand, and Closed must not turn back into Closing.
    state_.compare_exchange_strong(open, ReadyState::Closing);
    TrimCloseReason(status.reason);
    asio::post(strand_, [self = this->shared_from_this(), status = std::move(status)]() mutable {
      self->RequestClose(std::move(status));
    });
  }

  void Detach() override {
    // Emit calls the sink under this lock, so Detach waits for a call in progress and none starts
    // after it returns. The sink itself must not call Detach: the mutex is not recursive.
    std::lock_guard lock(sinkLock_);
    sink_ = nullptr;
  }

 private:
  struct PendingWrite {
    MessageKind kind;
    std::vector<std::uint8_t> bytes;
    SendCompletion completion;
  };

  // Everything below runs on the strand.

  void StartConnect() {
    // A Close that reached the strand before the connect has already ended the connection.
    if (finished_) return;
    connecting_ = true;
    deadline_.expires_after(options_.connectTimeout);
    // One deadline spans all the connect steps. Cancelling the timer also calls this, with an
    // error, and must not count as a timeout.
    deadline_.async_wait([self = this->shared_from_this()](const error_code& error) {
      if (!error) self->StopConnecting(ErrorKind::Timeout);
    });
    resolver_.async_resolve(
        url_.host, std::to_string(url_.port),
        [self = this->shared_from_this()](const error_code& error,
                                          const tcp::resolver::results_type& endpoints) {
          self->OnResolved(error, endpoints);
        });
  }

  // The step in flight fails once the socket is gone; its handler reports why.
  void StopConnecting(ErrorKind reason) {
    // The first reason stays: a timeout after a cancel still reports Cancelled. Testing
    // connecting_ also turns away a timer callback that was already queued when the handshake
    // succeeded.
    if (!connecting_ || stopReason_) return;
    stopReason_ = reason;
    // Both calls are needed: the cancel ends a lookup, while closing the socket ends a TCP connect
    // or a handshake.
    resolver_.cancel();
    error_code ignored;
    beast::get_lowest_layer(*stream_).socket().close(ignored);
  }

  // A step that completed after a stop still counts as stopped.
  bool ConnectStepFailed(const error_code& error) {
    if (!error && !stopReason_) return false;
    FailConnect(error);
    return true;
  }

  void OnResolved(const error_code& error, const tcp::resolver::results_type& endpoints) {
    if (ConnectStepFailed(error)) return;
    beast::get_lowest_layer(*stream_).async_connect(
        endpoints,
        [self = this->shared_from_this()](const error_code& failure, const tcp::endpoint&) {
          self->OnTcpConnected(failure);
        });
  }

  void OnTcpConnected(const error_code& error) {
    if (ConnectStepFailed(error)) return;
    if constexpr (Secure) {
      auto& tls = stream_->next_layer();
      // Server names only: an address never goes into SNI.
      error_code notAnAddress;
      asio::ip::make_address(url_.host, notAnAddress);
      if (notAnAddress && SSL_set_tlsext_host_name(tls.native_handle(), url_.host.c_str()) != 1) {
        FailConnect(error_code(static_cast<int>(ERR_get_error()), asio::error::get_ssl_category()));
        return;
      }
      tls.set_verify_mode(ssl::verify_peer);
      // Checking the chain alone would accept a certificate issued to some other host; this ties
      // it to the host in the URL. It must be set before the handshake that runs it.
      tls.set_verify_callback(ssl::host_name_verification(url_.host));
      tls.async_handshake(ssl::stream_base::client,
                          [self = this->shared_from_this()](const error_code& failure) {
                            if (!self->ConnectStepFailed(failure)) self->StartHandshake();
                          });
    } else {
      StartHandshake();
    }
  }

  void StartHandshake() {
    // The limit is for a whole incoming message; a larger one fails the read and ends the
    // connection through EndAfterRead.
    stream_->read_message_max(options_.maxMessageSize);
    // The connect deadline and the close deadline are this connection's own timers.
    stream_->set_option(
        ws::stream_base::timeout{ws::stream_base::none(), ws::stream_base::none(), false});
    stream_->async_handshake(
        url_.hostHeader, url_.target,
        [self = this->shared_from_this()](const error_code& error) { self->OnHandshake(error); });
  }

  void OnHandshake(const error_code& error) {
    if (ConnectStepFailed(error)) return;
    deadline_.cancel();
    connecting_ = false;
    opened_ = true;
    // Set before the event goes out, so a send made in answer to it is accepted.
    state_ = ReadyState::Open;
    Emit(OpenedEvent{});
    StartRead();
  }

  void FailConnect(const error_code& error) {
    WebSocketError failure{ErrorKind::Failure, error.message()};
    // A stopped step fails with whatever error the closed socket gave it, so the recorded reason
    // replaces that message.
    if (stopReason_ == ErrorKind::Timeout) {
      failure = {ErrorKind::Timeout, "the connect timed out after " +
                                         std::to_string(options_.connectTimeout.count()) + " ms"};
    } else if (stopReason_ == ErrorKind::Cancelled) {
      failure = {ErrorKind::Cancelled, "the connect was cancelled"};
    }
    Finish(std::move(failure), {kAbnormalClosure, {}});
  }

  void StartRead() {
    // A read stays pending while the connection is open, even with the sink detached: Beast
    // handles the peer's ping and close frames in the course of reading.
    stream_->async_read(readBuffer_,
                        [self = this->shared_from_this()](const error_code& error, std::size_t) {
                          self->OnRead(error);
                        });
  }

  void OnRead(const error_code& error) {
    if (error) {
      EndAfterRead(error);
      return;
    }
    Message message;
    message.kind = stream_->got_text() ? MessageKind::Text : MessageKind::Binary;
    const auto data = readBuffer_.cdata();
    const auto* bytes = static_cast<const std::uint8_t*>(data.data());
    message.bytes.assign(bytes, bytes + data.size());
    // Beast appends to this buffer, so bytes left here would lead the next message.
    readBuffer_.consume(readBuffer_.size());
    Emit(MessageEvent{std::move(message)});
    StartRead();
  }

  // The peer's close code and reason, once its close frame came.
  CloseStatus PeerClose() const {
    const ws::close_reason& reason = stream_->reason();
    const auto code = static_cast<std::uint16_t>(reason.code);
    // Beast gives code 0 for a close frame that carries no status.
    return {code == 0 ? kNoStatusReceived : code,
            std::string(reason.reason.data(), reason.reason.size())};
  }

  void EndAfterRead(const error_code& error) {
    if (error == ws::error::closed) {
      Finish(std::nullopt, PeerClose());
      return;
    }
    // A read that a close of ours ended: the close's completion knows how it went.
    if (closeStarted_ && !closeDone_) {
      // Read and close can end in either order, and the later one calls Finish. Here the read came
      // first, and OnCloseDone finds this flag.
      readEnded_ = true;
      return;
    }
    // Once a close was asked for, an end without the peer's answer is a close, not a failure.
    if (closeRequested_) {
      Finish(std::nullopt, closeAnswered_ ? PeerClose() : CloseStatus{kAbnormalClosure, {}});
      return;
    }
    Finish(WebSocketError{ErrorKind::Failure, error.message()}, {kAbnormalClosure, {}});
  }

  void EnqueueWrite(PendingWrite write) {
    // Send saw Open, but a close or a failure reached the strand first. A write taken now could
    // follow the close frame.
    if (finished_ || closeRequested_) {
      Complete(write, WebSocketError{ErrorKind::NotOpen, "the connection is not open"});
      return;
    }
    queuedWrites_.push_back(std::move(write));
    if (!inFlight_) StartWrite();
  }

  // One write at a time: the protocol cannot interleave two messages' frames.
  void StartWrite() {
    // async_write does not copy the bytes, so they stay in inFlight_ until OnWritten.
    inFlight_.emplace(std::move(queuedWrites_.front()));
    queuedWrites_.pop_front();
    stream_->binary(inFlight_->kind == MessageKind::Binary);
    stream_->async_write(asio::buffer(inFlight_->bytes),
                         [self = this->shared_from_this()](const error_code& error, std::size_t) {
                           self->OnWritten(error);
                         });
  }

  void OnWritten(const error_code& error) {
    PendingWrite written = std::move(*inFlight_);
    inFlight_.reset();
    if (error) {
      Complete(written, WebSocketError{ErrorKind::Failure, error.message()});
      std::optional<WebSocketError> failure;
      // After a close was asked for, a broken write raises no error event; the write's own
      // completion still gets the failure.
      if (!closeRequested_) failure = WebSocketError{ErrorKind::Failure, error.message()};
      Finish(std::move(failure), {kAbnormalClosure, {}});
      return;
    }
    Complete(written, std::nullopt);
    if (!queuedWrites_.empty()) {
      StartWrite();
    } else if (closeRequested_ && !closeStarted_ && !finished_) {
      // RequestClose left the close to this point, so that messages accepted earlier go out ahead
      // of the close frame.
      StartClose();
    }
  }

  static void Complete(PendingWrite& write, std::optional<WebSocketError> failure) {
    if (write.completion) write.completion(std::move(failure));
  }

  void RequestClose(CloseStatus status) {
    if (finished_ || closeRequested_) return;
    // A connect under way is cancelled and ends in error and close events; one never started goes
    // straight to Closed with no event.
    if (!opened_) {
      if (connecting_) {
        StopConnecting(ErrorKind::Cancelled);
      } else {
        finished_ = true;
        state_ = ReadyState::Closed;
      }
      return;
    }
    closeRequested_ = true;
    state_ = ReadyState::Closing;
    closeStatus_ = std::move(status);
    deadline_.expires_after(options_.closeTimeout);
    // Bounds the whole close, including writes still queued ahead of the close frame. On expiry
    // the socket is closed, and the callbacks that then fail lead to Finish.
    deadline_.async_wait([self = this->shared_from_this()](const error_code& error) {
      if (!error) self->DropSocket();
    });
    if (!inFlight_) StartClose();
  }

  void StartClose() {
    closeStarted_ = true;
    ws::close_reason reason(closeStatus_.code);
    // The reason fits because Close has trimmed it: Beast's reason_string holds at most 123 bytes.
    reason.reason = ws::reason_string(closeStatus_.reason.data(), closeStatus_.reason.size());
    stream_->async_close(reason, [self = this->shared_from_this()](const error_code& error) {
      self->OnCloseDone(error);
    });
  }

  void OnCloseDone(const error_code& error) {
    closeDone_ = true;
    closeAnswered_ = !error;
    // Closing the socket makes a read that is still pending fail, and that read then calls Finish.
    if (error) DropSocket();
    if (readEnded_) {
      Finish(std::nullopt, closeAnswered_ ? PeerClose() : CloseStatus{kAbnormalClosure, {}});
    }
  }

  void DropSocket() {
    if (finished_) return;
    error_code ignored;
    beast::get_lowest_layer(*stream_).socket().close(ignored);
  }

  void Finish(std::optional<WebSocketError> failure, CloseStatus status) {
    // One broken socket can fail several callbacks; the first to get here decides what is
    // reported.
    if (finished_) return;
    finished_ = true;
    connecting_ = false;
    deadline_.cancel();
    error_code ignored;
    beast::get_lowest_layer(*stream_).socket().close(ignored);
    // The write in flight still owns its bytes; it fails with the socket and completes then.
    for (PendingWrite& write : queuedWrites_) {
      Complete(write, WebSocketError{ErrorKind::NotOpen, "the connection closed"});
    }
    queuedWrites_.clear();
    // Set before the events, so a handler that asks for the state gets Closed.
    state_ = ReadyState::Closed;
    if (failure) Emit(ErrorEvent{std::move(*failure)});
    Emit(ClosedEvent{std::move(status)});
  }

  void Emit(ConnectionEvent event) {
    std::lock_guard lock(sinkLock_);
    if (sink_) sink_(std::move(event));
  }

  const WebSocketUrl url_;
  const WebSocketOptions options_;
  std::mutex sinkLock_;
  EventSink sink_;
  // Declared ahead of resolver_ and deadline_, which are constructed from it.
  asio::strand<asio::io_context::executor_type> strand_;
  std::unique_ptr<ssl::context> tls_;  // wss only; outlives the stream that uses it
  std::optional<ws::stream<NextLayer>> stream_;
  tcp::resolver resolver_;
  asio::steady_timer deadline_;
  beast::flat_buffer readBuffer_;
  std::optional<PendingWrite> inFlight_;
  std::deque<PendingWrite> queuedWrites_;
  std::atomic<bool> connectCalled_{false};
  // The plain flags from here on are touched on the strand alone and need no lock.
  bool connecting_ = false;
  bool opened_ = false;
  bool closeRequested_ = false;
  bool closeStarted_ = false;
  bool closeDone_ = false;
  bool closeAnswered_ = false;
  bool readEnded_ = false;
  bool finished_ = false;
  // Empty unless a timeout or a cancel stopped the connect.
  std::optional<ErrorKind> stopReason_;
  CloseStatus closeStatus_;
};

}  // namespace

std::shared_ptr<WebSocketConnection> WebSocketConnection::Create(WebSocketUrl url,
                                                                 WebSocketOptions options,
                                                                 EventSink sink) {
  // The scheme is settled here once; callers hold the base class and need not know which layer is
  // in use.
  if (url.secure) {
    return std::make_shared<BasicConnection<true>>(std::move(url), options, std::move(sink));
  }
  return std::make_shared<BasicConnection<false>>(std::move(url), options, std::move(sink));
}

}  // namespace websocket
