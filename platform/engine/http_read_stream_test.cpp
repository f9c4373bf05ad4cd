/*
 * Runs HttpReadStream against a local peers::HttpServer and checks how the body is split into
 * reads, which error texts come out, how redirects end, what a body that stops early does, and
 * cancellation. Each test registers its routes first, then opens a stream and either reads it or
 * expects an HttpStreamError. The table tests compare only the start of an error text, so a case
 * can name a fixed prefix and leave the rest open. Tests with held replies call server.Release()
 * once their streams are done.
 */
#include "platform/engine/http_read_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/http_transfer_rule.h"
#include "tests/peers/http_server.h"
#include "tests/peers/loopback_port.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

// Repeats the letters 'a' to 'w'. The period of 23 does not divide the buffer size used below
// (69632 = 23 * 3027 + 11), so a lost or repeated buffer shifts the letters and shows up in the
// comparison.
std::string Pattern(std::size_t size) {
  std::string body(size, '\0');
  for (std::size_t i = 0; i < size; ++i) body[i] = char('a' + i % 23);
  return body;
}

TEST(HttpReadStreamTest, ReadsFillTheBufferUntilTheBodyEndsWithAZeroRead) {
  peers::HttpServer server;
  // Two full buffers and 5 bytes over, 139269 in all, so the last read that carries data has to
  // return a short count.
  const std::string body = Pattern(2 * 69632 + 5);
  server.Route("/file", [&](const peers::HttpRequestRecord&) {
    return peers::HttpReply{200, {}, body};
  });
  HttpReadStream stream(server.Url("/file"), 5s);
  stream.Open();
  EXPECT_EQ(stream.responseCode(), 200);
  std::vector<std::uint8_t> chunk(69632);
  std::vector<std::size_t> counts;
  std::string received;
  while (std::size_t count = stream.Read(chunk)) {
    counts.push_back(count);
    received.append(chunk.begin(), chunk.begin() + std::ptrdiff_t(count));
  }
  EXPECT_EQ(counts, (std::vector<std::size_t>{69632, 69632, 5}));
  EXPECT_EQ(received, body);
  // The end is lasting: a further read gives 0 again instead of blocking or throwing.
  EXPECT_EQ(stream.Read(chunk), 0u);
}

TEST(HttpReadStreamTest, FailuresThrowWithTheirText) {
  peers::HttpServer server;
  server.Route("/slow", [](const peers::HttpRequestRecord&) {
    // Held for 10 s, far past the 300 ms its case allows, so the time limit decides the outcome.
    return peers::HttpReply{200, {}, "late", std::chrono::milliseconds(10s)};
  });
  // Only the held answer needs the short limit; the others answer at once, and a short limit
  // there would turn a slow, loaded machine into a timeout.
  struct Case {
    std::string url;
    std::string error;
    std::chrono::milliseconds timeout;
  };
  const Case cases[] = {
      {server.Url("/missing"), "The remote server returned an error: (404).", 10s},
      {server.Url("/slow"), std::string(HttpReadStream::kTimeoutError), 300ms},
      {"http://127.0.0.1:" + std::to_string(peers::UnusedLoopbackPort()) + "/x",
       "HttpReadStream: ", 10s},
  };
  for (const Case& test : cases) {
    HttpReadStream stream(test.url, test.timeout);
    try {
      stream.Open();
      ADD_FAILURE() << test.url << " opened";
    } catch (const HttpStreamError& error) {
      // Cuts the message to the length of the expected text, so "HttpReadStream: " matches
      // whatever detail follows it.
      EXPECT_EQ(std::string(error.what()).substr(0, test.error.size()), test.error) << test.url;
    }
  }
  server.Release();
}

TEST(HttpReadStreamTest, RedirectsAreFollowedAFewHopsAndAnyOtherFinalStatusFails) {
  peers::HttpServer server;
  // "/hop/N" sends the client on N more times before the content answers.
  server.RoutePrefix("/hop/", [&](const peers::HttpRequestRecord& request) {
    // Drops the five characters of "/hop/", so "/hop/6" gives 6.
    const int left = std::stoi(request.Path().substr(5));
    if (left == 0) return peers::HttpReply{200, {}, "arrived", {}};
    return peers::Redirect(302, server.Url("/hop/" + std::to_string(left - 1)));
  });
  server.Route("/to-file", [](const peers::HttpRequestRecord&) {
    // Redirects may lead only to http and https, so the transfer itself fails here. That is why
    // the case expects the general prefix and not a status.
    return peers::Redirect(302, "file:///etc/hostname");
  });
  server.Route("/nowhere", [](const peers::HttpRequestRecord&) {
    // A 302 without a Location header leaves nothing to follow, so it is the final status and
    // fails as one.
    return peers::HttpReply{302, {}, "moved page", {}};
  });
  server.Route("/created", [](const peers::HttpRequestRecord&) {
    return peers::HttpReply{201, {}, "made", {}};
  });
  struct Case {
    std::string target;
    std::string body;   // when it opens
    std::string error;  // the start of its text when it does not
  };
  // With a limit of 5 this is "/hop/6": five redirects lead to "/hop/1", whose own 302 is one too
  // many and becomes the reported status.
  const std::string tooFar = "/hop/" + std::to_string(HttpTransferRule::kMaxRedirects + 1);
  const Case cases[] = {
      {"/hop/" + std::to_string(HttpTransferRule::kMaxRedirects), "arrived", ""},
      {"/created", "made", ""},
      {tooFar, "", "The remote server returned an error: (302)."},
      {"/nowhere", "", "The remote server returned an error: (302)."},
      {"/to-file", "", "HttpReadStream: "},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.target);
    HttpReadStream stream(server.Url(test.target), 5s);
    try {
      stream.Open();
      std::vector<std::uint8_t> chunk(64);
      const std::size_t count = stream.Read(chunk);
      EXPECT_EQ(std::string(chunk.begin(), chunk.begin() + std::ptrdiff_t(count)), test.body);
      // Reached only when nothing threw, so a case that expects an error fails here; the catch
      // block checks the opposite mistake.
      EXPECT_EQ(test.error, "");
    } catch (const HttpStreamError& error) {
      EXPECT_NE(test.error, "") << error.what();
      EXPECT_EQ(std::string(error.what()).substr(0, test.error.size()), test.error);
    }
  }
}

TEST(HttpReadStreamTest, BodyCutShortFailsTheRead) {
  peers::HttpServer server;
  const std::string body = Pattern(4 * 69632);
  server.Route("/closed", [&](const peers::HttpRequestRecord&) {
    peers::HttpReply reply{200, {}, body};
    // The reply stops after 69642 of its 278528 bytes: one full buffer can be delivered, the
    // second cannot be filled.
    reply.closeAfter = 69632 + 10;
    return reply;
  });
  server.Route("/stalled", [&](const peers::HttpRequestRecord&) {
    peers::HttpReply reply{200, {}, body, std::chrono::milliseconds(30s)};
    // Stops at the same byte but stays silent instead of closing, so the stream's 300 ms limit has
    // to end the read.
    reply.holdAfter = 69632 + 10;
    return reply;
  });
  struct Case {
    std::string target;
    std::string error;
  };
  const Case cases[] = {
      {"/closed", "HttpReadStream: "},
      {"/stalled", std::string(HttpReadStream::kTimeoutError)},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.target);
    HttpReadStream stream(server.Url(test.target), 300ms);
    std::vector<std::uint8_t> chunk(69632);
    std::size_t received = 0;
    try {
      stream.Open();
      while (std::size_t count = stream.Read(chunk)) received += count;
      // Reached if a zero count ended the loop, which would pass a truncated body off as complete.
      ADD_FAILURE() << "the cut body was read as whole";
    } catch (const HttpStreamError& error) {
      // An upper bound, not an exact count: bytes that arrived but were not yet returned by Read
      // when it threw are not in the sum.
      EXPECT_LE(received, 69632u + 10);
      EXPECT_EQ(std::string(error.what()).substr(0, test.error.size()), test.error);
    }
  }
  server.Release();
}

TEST(HttpReadStreamTest, CancelFromAnotherThreadEndsABlockedOpen) {
  peers::HttpServer server;
  server.Route("/held", [](const peers::HttpRequestRecord&) {
    return peers::HttpReply{200, {}, "never", std::chrono::milliseconds(30s)};
  });
  HttpReadStream stream(server.Url("/held"), 30s);
  // Waits until the server has counted the request, so the cancellation meets an Open that is
  // already under way. The 30 s limit on the stream keeps a timeout from being the cause.
  std::thread canceller([&] {
    while (server.RequestCount() == 0) std::this_thread::yield();
    stream.Cancel();
  });
  EXPECT_THROW(
      {
        try {
          stream.Open();
        } catch (const HttpStreamError& error) {
          // One side is a string_view, so this compares the characters and not two pointers.
          EXPECT_EQ(error.what(), HttpReadStream::kCancelledError);
          // Thrown again so that EXPECT_THROW still sees the exception after its text was checked.
          throw;
        }
      },
      HttpStreamError);
  // The thread uses the stream and the server by reference, so it must end before either is
  // destroyed.
  canceller.join();
  server.Release();
}

}  // namespace
}  // namespace engine
