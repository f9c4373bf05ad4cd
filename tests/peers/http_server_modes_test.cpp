/*
 * Checks cut, stalled, failing and redirecting answers by reading the raw bytes of the connection,
 * where a complete HTTP client would report a short body as an error. Each exchange opens its own
 * connection, sends one GET and splits off the header, leaving the body to be read in steps.
 */
#include "tests/peers/http_server.h"

// Boost 1.74's Asio uses std::exchange without including <utility> itself.
#include <utility>

#include <gtest/gtest.h>
#include <boost/asio.hpp>

#include <chrono>
#include <string>

namespace peers {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

// A GET sent by hand, so that a cut answer can be read as the bytes that came.
struct RawExchange {
  RawExchange(unsigned short port, const std::string& target) : socket(context) {
    socket.connect(tcp::endpoint(net::ip::address_v4::loopback(), port));
    net::write(socket, net::buffer("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    // read_until may take in bytes beyond the blank line. Only the header is consumed below, so
    // body bytes that came with it stay in the buffer.
    const std::size_t headerEnd = net::read_until(socket, received, "\r\n\r\n");
    const std::string all = Received();
    header = all.substr(0, headerEnd);
    received.consume(headerEnd);
  }
  std::string Received() const {
    return {net::buffers_begin(received.data()), net::buffers_end(received.data())};
  }
  // Reads until the body holds that many bytes, or to the end of the connection.
  std::string BodyUpTo(std::size_t bytes) {
    // The error is dropped on purpose of the check: a connection that ends early leaves the bytes
    // that did arrive. Nothing is consumed, so a later call returns the body from its start again.
    boost::system::error_code error;
    if (received.size() < bytes)
      net::read(socket, received, net::transfer_exactly(bytes - received.size()), error);
    return Received();
  }

  net::io_context context;
  tcp::socket socket;
  net::streambuf received;
  std::string header;
};

TEST(HttpServerModesTest, CutAnswersSendTheFirstBytesThenCloseOrStallUntilReleased) {
  HttpServer server;
  // Two different halves show which bytes arrived, not just how many.
  const std::string body = std::string(5000, 'x') + std::string(5000, 'y');
  server.Route("/closed", [&](const HttpRequestRecord&) {
    HttpReply reply{200, {}, body};
    reply.closeAfter = 5000;
    return reply;
  });
  server.Route("/stalled", [&](const HttpRequestRecord&) {
    HttpReply reply{200, {}, body, 60s};
    reply.holdAfter = 5000;
    return reply;
  });

  RawExchange closed(server.port(), "/closed");
  EXPECT_NE(closed.header.find("Content-Length: 10000"), std::string::npos) << closed.header;
  // Asks for all 10000 bytes, so the read ends only when the server closes after 5000.
  EXPECT_EQ(closed.BodyUpTo(body.size()), body.substr(0, 5000));

  RawExchange stalled(server.port(), "/stalled");
  EXPECT_NE(stalled.header.find("Content-Length: 10000"), std::string::npos) << stalled.header;
  EXPECT_EQ(stalled.BodyUpTo(5000), body.substr(0, 5000));
  server.Release();
  // The first 5000 bytes are still buffered, so this reads the other 5000, well before the
  // 60-second hold would run out.
  EXPECT_EQ(stalled.BodyUpTo(body.size()), body);
}

TEST(HttpServerModesTest, FailFirstAndRedirectAnswers) {
  HttpServer server;
  server.Route("/flaky", FailFirst(2, 503, [](const HttpRequestRecord&) {
                 return HttpReply{200, {}, "works now", {}};
               }));
  server.Route("/moved", [](const HttpRequestRecord&) { return Redirect(307, "/flaky"); });
  // Every exchange is a new connection, so the failures are counted across connections.
  for (const char* status : {"HTTP/1.1 503", "HTTP/1.1 503", "HTTP/1.1 200"}) {
    EXPECT_EQ(RawExchange(server.port(), "/flaky").header.substr(0, 12), status);
  }
  EXPECT_EQ(RawExchange(server.port(), "/flaky").BodyUpTo(9), "works now");

  RawExchange moved(server.port(), "/moved");
  EXPECT_EQ(moved.header.substr(0, 12), "HTTP/1.1 307");
  EXPECT_NE(moved.header.find("Location: /flaky\r\n"), std::string::npos) << moved.header;
}

}  // namespace
}  // namespace peers
