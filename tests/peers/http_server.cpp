/*
 * Accepts connections and runs all their work on one thread, turning each parsed request into a
 * reply through the registered routes. A connection goes from reading to Answer, then through an
 * optional hold or cut to the write, and reads again while keep-alive lasts. Its pending operation
 * owns the session, so an error or a last response frees it. Routes and recorded requests are
 * shared with callers under the mutex, while the release flag and the held timers stay on the
 * server's thread and are reached from outside by posting to it.
 */
#include "tests/peers/http_server.h"

// Boost 1.74's Asio uses std::exchange without including <utility> itself.
#include <utility>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>
#include <type_traits>

namespace peers {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using TlsStream = net::ssl::stream<tcp::socket>;

namespace {

// Large enough for any upload a test makes; the parser's default (1 MiB) is not.
constexpr std::uint64_t kBodyLimit = 64 * 1024 * 1024;

HttpReply NotFound() {
  return {404, {{"Content-Type", "text/plain"}}, "not found", {}};
}

// Each %XX becomes one byte, with hex digits of either case: "%2e" gives 2 * 16 + 14 = 46, a dot.
// A plus sign stays as it is. A percent sign without two hex digits after it makes the whole text
// invalid.
std::optional<std::string> PercentDecode(std::string_view text) {
  auto hexValue = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    int high = hexValue(text[i + 1]);
    int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// Served paths come from the client, so anything that could leave the folder is refused.
bool IsSafeRelativePath(std::string_view relative) {
  // The explicit length of 2 keeps the NUL in the searched set, where a plain literal would end
  // before it.
  if (relative.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) return false;
  while (true) {
    auto slash = relative.find('/');
    std::string_view segment = relative.substr(0, slash);
    // An empty segment means an empty path, a doubled slash, or one at either end. A leading slash
    // matters most: joining an absolute path to a folder replaces the folder.
    if (segment.empty() || segment == "..") return false;
    if (slash == std::string_view::npos) return true;
    relative.remove_prefix(slash + 1);
  }
}

}  // namespace

HttpReply Redirect(unsigned status, std::string location) {
  return {status,
          {{"Location", std::move(location)}, {"Content-Type", "text/html"}},
          "<html>moved</html>",
          {}};
}

HttpHandler FailFirst(int count, unsigned status, HttpHandler handler) {
  // Only the server's thread calls a handler, so the count needs no lock.
  auto left = std::make_shared<int>(count);
  // Answer copies the handler for every request, so the count sits behind a shared pointer that
  // all copies use. With a count of 2, the third request is the first to reach the handler.
  return [left, status, handler = std::move(handler)](const HttpRequestRecord& request) {
    if (*left <= 0) return handler(request);
    --*left;
    return HttpReply{status, {{"Content-Type", "text/plain"}}, "failing on purpose", {}};
  };
}

std::optional<std::string> HttpRequestRecord::Header(std::string_view name) const {
  auto found = std::ranges::find_if(headers, [&](const auto& h) {
    return beast::iequals(h.first, beast::string_view(name.data(), name.size()));
  });
  if (found == headers.end()) return std::nullopt;
  return found->second;
}

struct HttpServer::Io {
  // Before the context: sessions still pending when the context goes use it.
  std::optional<net::ssl::context> tls;
  net::io_context context;
  // Has to follow the context, which must exist before the acceptor and outlive it.
  tcp::acceptor acceptor{context};
  // Both touched on the server's thread only.
  bool released = false;
  // Weak because the sessions own their timers; an entry whose timer is gone just fails to lock.
  std::vector<std::weak_ptr<net::steady_timer>> heldAnswers;
};

// One connection, plain or TLS: reads requests one after another and answers each in turn.
template <class Stream>
class HttpServer::Session : public std::enable_shared_from_this<Session<Stream>> {
 public:
  Session(HttpServer& server, Stream socket) : server_(server), socket_(std::move(socket)) {}

  // The session must already belong to a shared_ptr, because the first operation captures one. A
  // failed handshake starts nothing further, which frees the session and its socket.
  void Begin() {
    if constexpr (std::is_same_v<Stream, TlsStream>) {
      socket_.async_handshake(net::ssl::stream_base::server,
                              [self = this->shared_from_this()](beast::error_code error) {
                                if (!error) self->ReadRequest();
                              });
    } else {
      ReadRequest();
    }
  }

 private:
  using std::enable_shared_from_this<Session<Stream>>::shared_from_this;

  void ReadRequest() {
    // A parser takes a single message, so each request gets a new one. The buffer is kept, as it
    // may already hold the start of the next request.
    parser_.emplace();
    parser_->body_limit(kBodyLimit);
    http::async_read(socket_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code error, std::size_t) {
                       if (!error) self->OnRequest();
                     });
  }

  void OnRequest() {
    auto& request = parser_->get();
    HttpRequestRecord record{std::string(request.method_string()),
                             std::string(request.target()),
                             {},
                             std::move(request.body())};
    for (const auto& field : request) {
      record.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    keepAlive_ = request.keep_alive();

    HttpReply reply = server_.Answer(record);
    response_ = {};
    response_.version(11);
    response_.result(reply.status);
    for (const auto& [name, value] : reply.headers) response_.insert(name, value);
    response_.body() = std::move(reply.body);
    response_.keep_alive(keepAlive_);
    // Sets Content-Length from the body, so it comes after the body is in place and before any
    // cut: 10000 bytes cut at 5000 still announce 10000.
    response_.prepare_payload();

    auto self = shared_from_this();
    const bool holding = reply.hold.count() > 0 && !server_.io_->released;
    // A close wins over a hold when a reply asks for both. Without an active hold, holdAfter has
    // no effect and the answer goes out whole.
    if (reply.closeAfter) {
      WritePart(*reply.closeAfter, [self] { self->Close(); });
      return;
    }
    if (holding && reply.holdAfter) {
      WritePart(*reply.holdAfter,
                [self, hold = reply.hold] { self->Hold(hold, [self] { self->WriteRest(); }); });
      return;
    }
    if (holding) {
      Hold(reply.hold, [self] { self->WriteResponse(); });
      return;
    }
    WriteResponse();
  }

  void Hold(std::chrono::milliseconds hold, std::function<void()> then) {
    holdTimer_ = std::make_shared<net::steady_timer>(socket_.get_executor(), hold);
    auto& held = server_.io_->heldAnswers;
    // Drops the entries of timers that no longer exist, so the list does not grow with every hold.
    std::erase_if(held, [](const auto& timer) { return timer.expired(); });
    held.push_back(holdTimer_);
    // Runs when the hold runs out and when Release cancels it: either way the answer goes on.
    holdTimer_->async_wait([then = std::move(then)](beast::error_code) { then(); });
  }

  void WriteResponse() {
    http::async_write(socket_, response_,
                      [self = shared_from_this()](beast::error_code error, std::size_t) {
                        if (!error) self->AfterResponse();
                      });
  }

  // The headers, then the first bytes of the body as they are: the announced length stays that
  // of the whole body.
  void WritePart(std::size_t bytes, std::function<void()> then) {
    // The cap keeps the subtraction in WriteRest from wrapping: with a body of 10 bytes and 50
    // asked for, sent_ is 10 and the rest is empty.
    sent_ = std::min(bytes, response_.body().size());
    serializer_.emplace(response_);
    http::async_write_header(
        socket_, *serializer_,
        [self = shared_from_this(), then = std::move(then)](beast::error_code error, std::size_t) {
          if (error) return;
          // This write captures only the continuation, so the continuation itself must hold a
          // reference to the session, as those of both callers do.
          net::async_write(self->socket_, net::buffer(self->response_.body().data(), self->sent_),
                           [then](beast::error_code written, std::size_t) {
                             if (!written) then();
                           });
        });
  }

  void WriteRest() {
    const std::string& body = response_.body();
    net::async_write(socket_, net::buffer(body.data() + sent_, body.size() - sent_),
                     [self = shared_from_this()](beast::error_code error, std::size_t) {
                       if (!error) self->AfterResponse();
                     });
  }

  void AfterResponse() {
    if (keepAlive_) {
      ReadRequest();
      return;
    }
    beast::error_code ignored;
    // Ends the sending side only. No operation follows, so the socket closes when the session is
    // freed.
    beast::get_lowest_layer(socket_).shutdown(tcp::socket::shutdown_send, ignored);
  }

  void Close() {
    beast::error_code ignored;
    beast::get_lowest_layer(socket_).shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(socket_).close(ignored);
  }

  HttpServer& server_;
  Stream socket_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::string_body> response_;
  std::optional<http::response_serializer<http::string_body>> serializer_;
  std::size_t sent_ = 0;  // body bytes a partial answer has sent
  std::shared_ptr<net::steady_timer> holdTimer_;
  bool keepAlive_ = false;
};

HttpServer::HttpServer(std::optional<TlsIdentity> identity) : io_(std::make_unique<Io>()) {
  if (identity) {
    auto& tls = io_->tls.emplace(net::ssl::context::tls_server);
    tls.use_certificate_chain(net::buffer(identity->certificatePem));
    tls.use_private_key(net::buffer(identity->privateKeyPem), net::ssl::context::pem);
  }
  // Port 0 lets the system choose a free port, which can be read back only after the bind.
  tcp::endpoint endpoint(net::ip::address_v4::loopback(), 0);
  io_->acceptor.open(endpoint.protocol());
  io_->acceptor.set_option(net::socket_base::reuse_address(true));
  io_->acceptor.bind(endpoint);
  io_->acceptor.listen();
  port_ = io_->acceptor.local_endpoint().port();
  // Queued before the thread starts, since run() returns at once when it has no work.
  Accept();
  thread_ = std::thread([this] { io_->context.run(); });
}

HttpServer::~HttpServer() {
  // Stopping drops every pending operation, held answers included, so this never waits on one.
  io_->context.stop();
  // A handler already running finishes first. The thread must be gone before the routes, the mutex
  // and the Asio state are destroyed.
  thread_.join();
}

std::string HttpServer::Url(std::string_view target) const {
  const char* scheme = io_->tls ? "https" : "http";
  return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + std::string(target);
}

void HttpServer::Route(std::string path, HttpHandler handler) {
  std::lock_guard lock(mutex_);
  exactRoutes_.emplace_back(std::move(path), std::move(handler));
}

void HttpServer::RoutePrefix(std::string prefix, HttpHandler handler) {
  std::lock_guard lock(mutex_);
  prefixRoutes_.emplace_back(std::move(prefix), std::move(handler));
}

// The prefix needs its trailing slash: "/files/" leaves "a/b" of "/files/a/b", while "/files"
// would leave "/a/b", which is refused for its empty first segment.
void HttpServer::ServeFolder(std::string prefix, std::filesystem::path folder) {
  auto serve = [prefix, folder = std::move(folder)](const HttpRequestRecord& request) {
    if (request.method != "GET") return HttpReply{405, {}, "method not allowed", {}};
    auto relative = PercentDecode(std::string_view(request.Path()).substr(prefix.size()));
    // Checked after decoding, so that "%2e%2e/x" is judged as "../x".
    if (!relative || !IsSafeRelativePath(*relative)) return NotFound();
    std::filesystem::path file = folder / *relative;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return NotFound();
    std::ifstream in(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that cannot be opened sets the fail bit without the end-of-file bit, and is answered
    // with 404.
    if (!in.good() && !in.eof()) return NotFound();
    return HttpReply{200, {{"Content-Type", "application/octet-stream"}}, std::move(bytes), {}};
  };
  RoutePrefix(std::move(prefix), std::move(serve));
}

void HttpServer::Release() {
  // Returns before the posted work has run. Cancelling a timer completes its wait early, which
  // sends the answer on.
  net::post(io_->context, [this] {
    io_->released = true;
    for (const auto& held : std::exchange(io_->heldAnswers, {})) {
      if (auto timer = held.lock()) timer->cancel();
    }
  });
}

std::vector<HttpRequestRecord> HttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t HttpServer::RequestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

void HttpServer::Accept() {
  io_->acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
    // Any error other than an abort skips that connection and goes on accepting.
    if (error == net::error::operation_aborted) return;
    if (!error && io_->tls) {
      std::make_shared<Session<TlsStream>>(*this, TlsStream(std::move(socket), *io_->tls))->Begin();
    } else if (!error) {
      std::make_shared<Session<tcp::socket>>(*this, std::move(socket))->Begin();
    }
    Accept();
  });
}

HttpReply HttpServer::Answer(const HttpRequestRecord& request) {
  // A copy, because a route added during the call could move the stored handlers.
  HttpHandler handler;
  {
    std::lock_guard lock(mutex_);
    // Recorded before the handler runs, so held, failing and unrouted requests count too.
    requests_.push_back(request);
    std::string path = request.Path();
    auto exact = std::ranges::find_if(exactRoutes_, [&](const auto& r) { return r.first == path; });
    if (exact != exactRoutes_.end()) {
      handler = exact->second;
    } else {
      std::size_t longest = 0;
      for (const auto& [prefix, prefixHandler] : prefixRoutes_) {
        // Testing for no handler yet lets even an empty prefix match. "/x/deeper/other" takes
        // "/x/deeper/" (10 characters) over "/x/" (3); of two equal prefixes the first registered
        // wins.
        if (path.starts_with(prefix) && (!handler || prefix.size() > longest)) {
          handler = prefixHandler;
          longest = prefix.size();
        }
      }
    }
  }
  if (!handler) return NotFound();
  // Called without the lock: a handler may look at the server itself.
  try {
    return handler(request);
  } catch (const std::exception& e) {
    return {500, {{"Content-Type", "text/plain"}}, e.what(), {}};
  }
}

}  // namespace peers
