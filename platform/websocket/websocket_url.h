#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace websocket {

// A ws:// or wss:// URL taken apart for the connect. The request target keeps the path and the
// query, with every character that a URL does not allow percent-encoded, so callers may put raw
// text (JSON, for one) into a query.
struct WebSocketUrl {
  static constexpr std::uint16_t kDefaultPort = 80;
  static constexpr std::uint16_t kDefaultSecurePort = 443;

  bool secure = false;
  std::string host;  // IPv6 literals without their brackets
  std::uint16_t port = kDefaultPort;
  std::string hostHeader;  // the Host header: the port only when it is not the scheme's default
  std::string target;      // "/" when the URL has no path

  // None for anything but a ws:// or wss:// URL with a host, a port from 1 to 65535 when one is
  // given, no user part and no fragment.
  static std::optional<WebSocketUrl> Parse(std::string_view url);
  // The same, raising std::invalid_argument where Parse gives none.
  static WebSocketUrl ParseOrThrow(std::string_view url);
};

}  // namespace websocket
