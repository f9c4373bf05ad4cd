/*
 * Tests routing, recording, folder serving and held answers over real loopback connections. Fetch
 * makes one blocking exchange and throws when the connection fails. The tests with a held answer
 * run it on a second thread and use PollUntil to wait for the request to be recorded before they
 * release or destroy the server.
 */
#include "tests/peers/http_server.h"

// Boost 1.74's Asio uses std::exchange without including <utility> itself.
#include <utility>

#include <gtest/gtest.h>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <thread>

namespace peers {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

struct Fetched {
  unsigned status = 0;
  std::string body;
};

// One blocking HTTP exchange with the server, on a connection of its own.
Fetched Fetch(unsigned short port, std::string target, http::verb method = http::verb::get,
              std::string body = {}) {
  net::io_context context;
  tcp::socket socket(context);
  socket.connect(tcp::endpoint(net::ip::address_v4::loopback(), port));
  http::request<http::string_body> request{method, target, 11};
  request.set(http::field::host, "127.0.0.1");
  request.set("X-Probe", "yes");
  request.body() = std::move(body);
  // Sets the Content-Length for the body, without which the server could not tell where the
  // payload ends.
  request.prepare_payload();
  http::write(socket, request);
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  // Throws boost::system::system_error if the connection ends before a whole response, which the
  // destruction test relies on.
  http::read(socket, buffer, response);
  return {response.result_int(), response.body()};
}

// Gives up after 20 seconds and returns false, so a condition that never comes true fails the test
// instead of hanging it. The condition is tried at least once.
bool PollUntil(const std::function<bool()>& condition) {
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(HttpServerTest, ExactRouteWinsThenTheLongestPrefixAndEveryRequestIsRecorded) {
  HttpServer server;
  auto answer = [](std::string text) {
    return [text](const HttpRequestRecord&) { return HttpReply{200, {}, text, {}}; };
  };
  // The shorter prefix is registered first, so a server that took the first match would fail the
  // "/x/deeper/other" case.
  server.RoutePrefix("/x/", answer("prefix"));
  server.RoutePrefix("/x/deeper/", answer("deeper"));
  server.Route("/x/deeper/exact", answer("exact"));
  server.Route("/fails", [](const HttpRequestRecord&) -> HttpReply {
    throw std::runtime_error("handler broke");
  });

  struct Case {
    std::string target;
    unsigned status;
    std::string body;
  };
  // The first target carries a query, which must not count in the match. The last two cover a path
  // without a route and a handler that throws, whose message becomes the body.
  const Case cases[] = {
      {"/x/deeper/exact?q=1", 200, "exact"}, {"/x/deeper/other", 200, "deeper"},
      {"/x/other", 200, "prefix"},           {"/elsewhere", 404, "not found"},
      {"/fails", 500, "handler broke"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    Fetched fetched = Fetch(server.port(), c.target, http::verb::post, "payload");
    EXPECT_EQ(fetched.status, c.status);
    EXPECT_EQ(fetched.body, c.body);
  }

  auto requests = server.Requests();
  // Fetch returns only after its answer, so the records stand in the order of the cases, the 404
  // and the 500 among them.
  ASSERT_EQ(requests.size(), std::size(cases));
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/x/deeper/exact?q=1");
  EXPECT_EQ(requests[0].Path(), "/x/deeper/exact");
  EXPECT_EQ(requests[0].body, "payload");
  // Sent as "X-Probe", so this also checks that case is ignored.
  EXPECT_EQ(requests[0].Header("x-probe"), "yes");
  EXPECT_EQ(requests[0].Header("X-Absent"), std::nullopt);
}

TEST(HttpServerTest, ServedFolderGivesItsFilesAndNothingOutsideIt) {
  auto root = std::filesystem::path(::testing::TempDir()) / "http_server_served";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "content/a");
  // The length of 3 keeps the NUL inside the string, which shows that files are served as binary
  // data.
  std::ofstream(root / "content/a/b.bytes", std::ios::binary) << std::string("b\0b", 3);
  std::ofstream(root / "content/with space.txt") << "spaced";
  // Lies beside the served folder, one level above its files, as the target for the paths that try
  // to climb out.
  std::ofstream(root / "secret.txt") << "secret";

  HttpServer server;
  server.ServeFolder("/files/", root / "content");
  struct Case {
    std::string target;
    unsigned status;
    std::string body;
  };
  // The refused targets cover a missing file, a directory, encoded climbs, an empty segment, a
  // backslash, a NUL and a malformed escape. For instance, "a/..%2f..%2fsecret.txt" decodes to
  // "a/../../secret.txt", which would reach the secret file if it were not refused.
  const Case cases[] = {
      {"/files/a/b.bytes", 200, std::string("b\0b", 3)},
      {"/files/with%20space.txt", 200, "spaced"},
      {"/files/a/missing", 404, "not found"},
      {"/files/a", 404, "not found"},
      {"/files/%2e%2e/secret.txt", 404, "not found"},
      {"/files/a/..%2f..%2fsecret.txt", 404, "not found"},
      {"/files/a//b.bytes", 404, "not found"},
      {"/files/a%5cb.bytes", 404, "not found"},
      {"/files/a/b.bytes%00", 404, "not found"},
      {"/files/bad%zz", 404, "not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    Fetched fetched = Fetch(server.port(), c.target);
    EXPECT_EQ(fetched.status, c.status);
    EXPECT_TRUE(fetched.body == c.body);
  }
  std::filesystem::remove_all(root);
}

TEST(HttpServerTest, HeldAnswerGoesOutOnRelease) {
  HttpServer server;
  server.Route("/held", [](const HttpRequestRecord&) { return HttpReply{200, {}, "late", 60s}; });
  // Runs on its own thread because the fetch blocks until the answer is released.
  auto answer = std::async(std::launch::async, [&] { return Fetch(server.port(), "/held"); });
  ASSERT_TRUE(PollUntil([&] { return server.RequestCount() == 1; }));
  EXPECT_EQ(answer.wait_for(0s), std::future_status::timeout);

  // The request is recorded in the same callback that starts the hold, and the release is posted
  // to that same thread, so it cannot run before the timer is listed.
  server.Release();
  Fetched fetched = answer.get();
  EXPECT_EQ(fetched.status, 200u);
  EXPECT_EQ(fetched.body, "late");
  // Released is for good: a later hold does not wait either.
  EXPECT_EQ(Fetch(server.port(), "/held").body, "late");
}

TEST(HttpServerTest, DestructionDropsAHeldAnswer) {
  auto server = std::make_unique<HttpServer>();
  server->Route("/held", [](const HttpRequestRecord&) { return HttpReply{200, {}, "late", 60s}; });
  // Takes the port by value, since the server is destroyed while this is still running.
  auto answer = std::async(std::launch::async, [port = server->port()] {
    try {
      return Fetch(port, "/held").status;
    } catch (const boost::system::system_error&) {
      // Zero is no HTTP status, so it stands for a connection that ended without an answer.
      return 0u;
    }
  });
  // Makes sure the request has reached the server, so that the destruction below meets a held
  // answer and not a connection still being set up.
  ASSERT_TRUE(PollUntil([&] { return server->RequestCount() == 1; }));
  server.reset();
  EXPECT_EQ(answer.get(), 0u);
}

}  // namespace
}  // namespace peers
