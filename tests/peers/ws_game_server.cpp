/*
 * Accepts WebSocket clients on a loopback port, over TLS when given an identity, and lets a test
 * send, close, reset and inspect connections from its own thread. One server thread runs the
 * socket work: a connection goes from the TLS handshake, if there is one, to reading the upgrade
 * request, to the answer, to a read loop. Calls that act on a connection are posted to that thread
 * and block until run, so they must not be made from it. What tests read back, such as messages
 * and close codes, is shared under the state's mutex.
 */
#include "tests/peers/ws_game_server.h"

#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

#include <openssl/ssl.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>

namespace peers {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace ssl = boost::asio::ssl;
namespace ws = boost::beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// One client connection, the same for ws and wss. Runs on the server's thread only.
class Session {
 public:
  virtual ~Session() = default;
  virtual void Write(bool text, const std::vector<std::uint8_t>& bytes) = 0;
  virtual void StartClose(std::uint16_t code, const std::string& reason) = 0;
  virtual void Abort() = 0;

  // Runs the action once the opening handshake is answered, at once when it is: before that a
  // write would not go out as a server's frame, and would cut into the answer.
  void WhenOpen(std::function<void()> action) {
    if (settled_) {
      action();
    } else {
      waiting_.push_back(std::move(action));
    }
  }
  // Also called with false when the handshake fails, so that queued actions still run and their
  // callers stop waiting; Write and StartClose then do nothing. settled_ is set first so that an
  // action calling WhenOpen runs at once instead of growing the list being walked.
  void Settle(bool open) {
    open_ = open;
    settled_ = true;
    for (std::function<void()>& action : waiting_) action();
    waiting_.clear();
  }

  // The target and server name are written before the session is listed and not after, so test
  // threads may read them without the mutex.
  std::string target;
  std::string serverName;
  // Written after the session is listed, so it is guarded by the state's mutex.
  std::optional<WsClose> close;

 protected:
  bool open_ = false;

 private:
  bool settled_ = false;
  std::vector<std::function<void()>> waiting_;
};

}  // namespace

// Handlers reach the state by plain pointer: the state outlives the server thread, and handlers
// left in the context when it stops are destroyed with it.
struct WsGameServer::State {
  asio::io_context context;
  // Port 0 lets the system pick a free one. The acceptor listens from here on, so port() is valid
  // as soon as the state exists.
  tcp::acceptor acceptor{context, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
  std::unique_ptr<ssl::context> tls;
  std::thread thread;

  // Guards sessions, received, echo and the close of each session.
  mutable std::mutex mutex;
  std::vector<std::shared_ptr<Session>> sessions;
  std::vector<WsMessage> received;
  bool echo = false;

  template <class Stream>
  class StreamSession;

  void Accept();
  // A connection's index is the order in which its upgrade request was read, not that of the TCP
  // accept. Sessions are not removed, so an index stays valid.
  void Opened(std::shared_ptr<Session> session) {
    std::lock_guard lock(mutex);
    sessions.push_back(std::move(session));
  }
  // Records the message; true when it must be echoed.
  bool Record(bool text, std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(mutex);
    received.push_back({text, std::move(bytes)});
    return echo;
  }
  std::shared_ptr<Session> At(int connection) const {
    std::lock_guard lock(mutex);
    if (sessions.empty()) return nullptr;
    // Tested before the range check, so kLatest need not be a valid index.
    if (connection == kLatest) return sessions.back();
    if (connection < 0 || std::size_t(connection) >= sessions.size()) return nullptr;
    return sessions[std::size_t(connection)];
  }

  // Runs the action on the server's thread, once the connection is open, and waits for it.
  template <class Action>
  void RunOnSession(int connection, Action action) {
    // The lambdas may refer to these locals because this call waits for them. The connection is
    // looked up on the server's thread; when there is none, the call returns without running the
    // action.
    std::promise<void> done;
    asio::post(context, [&] {
      std::shared_ptr<Session> session = At(connection);
      if (!session) {
        done.set_value();
        return;
      }
      session->WhenOpen([&, session] {
        action(*session);
        done.set_value();
      });
    });
    done.get_future().wait();
  }
};

template <class Stream>
class WsGameServer::State::StreamSession
    : public Session,
      public std::enable_shared_from_this<StreamSession<Stream>> {
 public:
  template <class... Args>
  explicit StreamSession(State* server, Args&&... args)
      : server_(server), stream_(std::forward<Args>(args)...) {}

  // Separate from the constructor because shared_from_this works only once a shared_ptr owns the
  // session. The handlers keep that pointer, so the session lives while an operation is pending.
  void Start() {
    if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
      ReadRequest();
    } else {
      stream_.next_layer().async_handshake(
          ssl::stream_base::server, [self = this->shared_from_this()](const error_code& error) {
            if (error) return;
            // Known only after the handshake, and null when the client sent no name.
            const char* name = SSL_get_servername(self->stream_.next_layer().native_handle(),
                                                  TLSEXT_NAMETYPE_host_name);
            self->serverName = name != nullptr ? name : "";
            self->ReadRequest();
          });
    }
  }

  void Write(bool text, const std::vector<std::uint8_t>& bytes) override {
    if (!open_) return;
    error_code ignored;
    // Sets the kind of the next message, so it must precede the write, which blocks the server's
    // thread until the message is written or has failed.
    stream_.text(text);
    stream_.write(asio::buffer(bytes), ignored);
  }

  void StartClose(std::uint16_t code, const std::string& reason) override {
    if (!open_) return;
    ws::close_reason close(code);
    // The reason must fit in 123 bytes, since a control frame carries 125 and the code takes two.
    close.reason = ws::reason_string(reason.data(), reason.size());
    // Only starts the close: the caller goes on before the client's answer arrives.
    stream_.async_close(close, [self = this->shared_from_this()](const error_code&) {});
  }

  void Abort() override {
    error_code ignored;
    auto& socket = beast::get_lowest_layer(stream_).socket();
    // A zero linger turns the close into a reset.
    socket.set_option(asio::socket_base::linger(true, 0), ignored);
    // Closing cancels a pending read, whose handler then gets an error and ends the read loop.
    socket.close(ignored);
  }

 private:
  void ReadRequest() {
    http::async_read(stream_.next_layer(), buffer_, request_,
                     [self = this->shared_from_this()](const error_code& error, std::size_t) {
                       if (!error) self->Accept();
                     });
  }

  void Accept() {
    target = std::string(request_.target().data(), request_.target().size());
    // Counted before the answer goes out: once the client is open, the server knows it.
    server_->Opened(this->shared_from_this());
    stream_.async_accept(request_, [self = this->shared_from_this()](const error_code& error) {
      self->Settle(!error);
      if (!error) self->Read();
    });
  }

  void Read() {
    stream_.async_read(buffer_, [self = this->shared_from_this()](
                                    const error_code& error, std::size_t) { self->OnRead(error); });
  }

  void OnRead(const error_code& error) {
    if (error) {
      // Only a close frame fills in close; a reset or lost connection leaves it empty.
      if (error == ws::error::closed) {
        std::lock_guard lock(server_->mutex);
        const ws::close_reason& reason = stream_.reason();
        close = WsClose{static_cast<std::uint16_t>(reason.code),
                        std::string(reason.reason.data(), reason.reason.size())};
      }
      return;
    }
    const auto data = buffer_.cdata();
    const auto* bytes = static_cast<const std::uint8_t*>(data.data());
    std::vector<std::uint8_t> message(bytes, bytes + data.size());
    // Consumed after the copy and before the next read, which would otherwise append to this
    // message.
    buffer_.consume(buffer_.size());
    const bool text = stream_.got_text();
    // The echo is written before the next read starts, so echoes keep the order of the messages.
    if (server_->Record(text, message)) Write(text, message);
    Read();
  }

  State* server_;
  ws::stream<Stream> stream_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
};

void WsGameServer::State::Accept() {
  acceptor.async_accept([self = this](const error_code& error, tcp::socket socket) {
    if (error) return;
    socket.set_option(tcp::no_delay(true));
    if (self->tls) {
      using Tls = beast::ssl_stream<beast::tcp_stream>;
      auto session = std::make_shared<StreamSession<Tls>>(self, std::move(socket), *self->tls);
      session->Start();
    } else {
      auto session = std::make_shared<StreamSession<beast::tcp_stream>>(self, std::move(socket));
      session->Start();
    }
    // One accept takes one connection, so the next is queued here while the new session goes on by
    // itself.
    self->Accept();
  });
}

WsGameServer::WsGameServer(std::optional<TlsIdentity> identity)
    : state_(std::make_unique<State>()) {
  if (identity) {
    state_->tls = std::make_unique<ssl::context>(ssl::context::tls_server);
    state_->tls->use_certificate_chain(asio::buffer(identity->certificatePem));
    state_->tls->use_private_key(asio::buffer(identity->privateKeyPem), ssl::context::pem);
  }
  // The order matters: tls is set before an accept handler can read it, and an accept is queued
  // before run(), which would return at once without work.
  state_->Accept();
  state_->thread = std::thread([state = state_.get()] { state->context.run(); });
}

WsGameServer::~WsGameServer() {
  // Posted so that the sockets are touched on the server's thread. Abort does not lock the mutex,
  // so it can be called with it held. stop() makes run() return, which lets the join finish.
  asio::post(state_->context, [state = state_.get()] {
    error_code ignored;
    state->acceptor.close(ignored);
    std::lock_guard lock(state->mutex);
    for (auto& session : state->sessions) session->Abort();
    state->context.stop();
  });
  state_->thread.join();
}

unsigned short WsGameServer::port() const {
  return state_->acceptor.local_endpoint().port();
}

// Counts the upgrade requests read, including those whose connection has since ended; a failed TLS
// handshake is not counted.
int WsGameServer::acceptedCount() const {
  std::lock_guard lock(state_->mutex);
  return static_cast<int>(state_->sessions.size());
}

std::string WsGameServer::target(int connection) const {
  std::shared_ptr<Session> session = state_->At(connection);
  return session ? session->target : std::string();
}

std::string WsGameServer::serverName(int connection) const {
  std::shared_ptr<Session> session = state_->At(connection);
  return session ? session->serverName : std::string();
}

void WsGameServer::SendBinary(const std::vector<std::uint8_t>& message, int connection) {
  state_->RunOnSession(connection, [&](Session& session) { session.Write(false, message); });
}

void WsGameServer::SendText(const std::string& text, int connection) {
  state_->RunOnSession(connection, [&](Session& session) {
    session.Write(true, std::vector<std::uint8_t>(text.begin(), text.end()));
  });
}

void WsGameServer::Close(std::uint16_t code, const std::string& reason, int connection) {
  state_->RunOnSession(connection, [&](Session& session) { session.StartClose(code, reason); });
}

void WsGameServer::Reset(int connection) {
  state_->RunOnSession(connection, [](Session& session) { session.Abort(); });
}

void WsGameServer::SetEcho(bool echo) {
  std::lock_guard lock(state_->mutex);
  state_->echo = echo;
}

std::vector<WsMessage> WsGameServer::Received() const {
  std::lock_guard lock(state_->mutex);
  return state_->received;
}

std::vector<GameFrame> WsGameServer::ReceivedFrames() const {
  std::vector<GameFrame> frames;
  // Received returns a copy, so the parsing runs without the mutex. Text messages are skipped.
  for (const WsMessage& message : Received()) {
    if (!message.text) ParseGameFrames(message.bytes, frames);
  }
  return frames;
}

std::optional<WsClose> WsGameServer::closeReceived(int connection) const {
  std::shared_ptr<Session> session = state_->At(connection);
  if (!session) return std::nullopt;
  // Taken only after At has returned, since At locks the same non-recursive mutex.
  std::lock_guard lock(state_->mutex);
  return session->close;
}

}  // namespace peers
