#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tests/peers/ws_test_authority.h"

namespace peers {

using HttpFields = std::vector<std::pair<std::string, std::string>>;

// One request as the server received it.
struct HttpRequestRecord {
  std::string method;
  std::string target;  // path and query, as sent
  HttpFields headers;  // in the order received
  std::string body;

  std::string Path() const { return target.substr(0, target.find('?')); }
  // Case-insensitive look-up of the first header of that name.
  std::optional<std::string> Header(std::string_view name) const;
};

// What a route answers. With a hold, the answer waits until the server is released or the hold
// runs out, whichever comes first. The headers always announce the whole body, so the two cuts
// below look to the client like a peer failing in the middle of a body.
struct HttpReply {
  unsigned status = 200;
  HttpFields headers;
  std::string body;
  std::chrono::milliseconds hold{0};
  // With a hold: the headers and this many bytes of the body go at once, and the hold comes
  // before the rest (a stall in the middle of the body).
  std::optional<std::size_t> holdAfter = std::nullopt;
  // The headers and this many bytes of the body go, then the connection closes.
  std::optional<std::size_t> closeAfter = std::nullopt;
};

// Runs on the server's thread.
using HttpHandler = std::function<HttpReply(const HttpRequestRecord&)>;

// An answer that sends the client on to the location: status 301, 302, 303, 307 or 308.
HttpReply Redirect(unsigned status, std::string location);
// Answers the first `count` requests it is given with the status, and every later one through the
// handler: a peer that fails before it works.
HttpHandler FailFirst(int count, unsigned status, HttpHandler handler);

// A loopback HTTP/1.1 server for tests: listens on 127.0.0.1 at an ephemeral port from its
// construction to its destruction, on its own thread, answering from routes and recording every
// request. Requests without a route get 404. With an identity it speaks HTTPS only. Any thread may
// call it.
class HttpServer {
 public:
  explicit HttpServer(std::optional<TlsIdentity> identity = std::nullopt);
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;
  ~HttpServer();

  unsigned short port() const { return port_; }
  // "http://127.0.0.1:<port>" (https with an identity) followed by the target.
  std::string Url(std::string_view target) const;

  // Answers requests whose path is exactly this one.
  void Route(std::string path, HttpHandler handler);
  // Answers requests whose path starts with the prefix; the longest matching prefix wins, and an
  // exact route comes before any prefix.
  void RoutePrefix(std::string prefix, HttpHandler handler);
  // GET under the prefix reads the file of the same relative path below the folder: 200 with its
  // bytes, 404 when it is missing or the path would leave the folder.
  void ServeFolder(std::string prefix, std::filesystem::path folder);

  // Lets every held answer go, now and from then on.
  void Release();

  std::vector<HttpRequestRecord> Requests() const;
  std::size_t RequestCount() const;

 private:
  template <class Stream>
  class Session;
  struct Io;  // the Asio side, kept out of this header

  void Accept();
  // Records the request and finds its answer; runs on the server's thread.
  HttpReply Answer(const HttpRequestRecord& request);

  std::unique_ptr<Io> io_;
  unsigned short port_ = 0;

  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, HttpHandler>> exactRoutes_;
  std::vector<std::pair<std::string, HttpHandler>> prefixRoutes_;
  std::vector<HttpRequestRecord> requests_;

  std::thread thread_;
};

}  // namespace peers
