/*
 * Checks Parse with two tables: URLs with every field expected from them, and texts that must give
 * no result. Each failure prints the URL, which identifies the row.
 */
#include "platform/websocket/websocket_url.h"

#include <gtest/gtest.h>

#include <string>

namespace websocket {
namespace {

struct UrlCase {
  std::string url;
  bool secure;
  std::string host;
  std::uint16_t port;
  std::string hostHeader;
  std::string target;
};

TEST(WebSocketUrlTest, TakesUrlsApartForTheConnect) {
  // Ports equal to the scheme's default drop out of the Host header, even when written out. In the
  // last row %41 stays as it is, neither decoded nor escaped again to %2541.
  const UrlCase cases[] = {
      {"ws://h", false, "h", 80, "h", "/"},
      {"wss://h/game", true, "h", 443, "h", "/game"},
      {"ws://10.0.0.1:9000/ws", false, "10.0.0.1", 9000, "10.0.0.1:9000", "/ws"},
      {"WSS://Example.test:443/a/b", true, "Example.test", 443, "Example.test", "/a/b"},
      {"ws://h:80?x=1", false, "h", 80, "h", "/?x=1"},
      {"ws://[::1]:3010/ssr", false, "::1", 3010, "[::1]:3010", "/ssr"},
      {"wss://h/ssr?token=7&param={\"name\":\"a b\"}", true, "h", 443, "h",
       "/ssr?token=7&param=%7B%22name%22:%22a%20b%22%7D"},
      {"ws://h/%41already", false, "h", 80, "h", "/%41already"},
  };
  for (const UrlCase& expected : cases) {
    const std::optional<WebSocketUrl> url = WebSocketUrl::Parse(expected.url);
    // An assertion rather than an expectation, because the lines below dereference the optional.
    ASSERT_TRUE(url.has_value()) << expected.url;
    EXPECT_EQ(url->secure, expected.secure) << expected.url;
    EXPECT_EQ(url->host, expected.host) << expected.url;
    EXPECT_EQ(url->port, expected.port) << expected.url;
    EXPECT_EQ(url->hostHeader, expected.hostHeader) << expected.url;
    EXPECT_EQ(url->target, expected.target) << expected.url;
  }
}

TEST(WebSocketUrlTest, RefusesWhatIsNotAWebSocketUrl) {
  for (const char* url :
       {"", "h", "http://h/", "ws://", "ws:///path", "ws://h:0", "ws://h:65536",
        "ws://h:", "ws://h:8x", "ws://user@h", "ws://h/#part", "ws://[::1", "ws://[::1]x"}) {
    EXPECT_FALSE(WebSocketUrl::Parse(url).has_value()) << url;
  }
}

}  // namespace
}  // namespace websocket
