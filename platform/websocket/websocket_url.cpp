#include "platform/websocket/websocket_url.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace websocket {
namespace {

// The prefix must be in lower case, since just the text's characters are lowered before comparing.
// The size check comes first because std::equal would otherwise read past a shorter text.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char c) {
           return std::tolower(static_cast<unsigned char>(c)) == lower;
         });
}

// Unreserved and sub-delimiter characters, ':', '@', '/', '?', and '%' so that text that is
// already escaped stays as it is.
bool AllowedInTarget(unsigned char c) {
  if (std::isalnum(c)) return true;
  return std::string_view("-._~!$&'()*+,;=:@/?%").find(static_cast<char>(c)) !=
         std::string_view::npos;
}

std::string EncodeTarget(std::string_view raw) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string target;
  target.reserve(raw.size());
  for (char c : raw) {
    const auto byte = static_cast<unsigned char>(c);
    if (AllowedInTarget(byte)) {
      target.push_back(c);
      continue;
    }
    // Two hex digits, high half first: a space (0x20) becomes %20. Multi-byte characters are
    // escaped byte by byte.
    target.push_back('%');
    target.push_back(kHex[byte >> 4]);
    target.push_back(kHex[byte & 0xF]);
  }
  return target;
}

std::optional<std::uint16_t> ParsePort(std::string_view digits) {
  // At most five digits keeps the sum within 99999, so it cannot overflow; it also refuses a
  // longer form such as 000080.
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  std::uint32_t port = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    port = port * 10 + std::uint32_t(c - '0');
  }
  if (port == 0 || port > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

}  // namespace

std::optional<WebSocketUrl> WebSocketUrl::Parse(std::string_view url) {
  WebSocketUrl parsed;
  if (StartsWithNoCase(url, "wss://")) {
    parsed.secure = true;
    url.remove_prefix(6);
  } else if (StartsWithNoCase(url, "ws://")) {
    url.remove_prefix(5);
  } else {
    return std::nullopt;
  }
  // A WebSocket URL has no fragment.
  if (url.find('#') != std::string_view::npos) return std::nullopt;

  // npos is the largest size_t, so the minimum is whichever mark exists: "h:80?x=1" cuts at 4 into
  // "h:80" and "?x=1".
  const std::size_t authorityEnd = std::min(url.find('/'), url.find('?'));
  const std::string_view authority = url.substr(0, authorityEnd);
  const std::string_view rest =
      authorityEnd == std::string_view::npos ? std::string_view() : url.substr(authorityEnd);
  if (authority.find('@') != std::string_view::npos) return std::nullopt;

  std::string_view hostPart = authority;
  std::string_view portPart;
  bool hasPort = false;
  // The colons inside a bracketed literal are not port separators. For "[::1]:3010" close is 4,
  // the host is "::1" and the port text "3010".
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    parsed.host = std::string(authority.substr(1, close - 1));
    hostPart = authority.substr(0, close + 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return std::nullopt;
      portPart = after.substr(1);
      hasPort = true;
    }
  } else {
    const std::size_t colon = authority.find(':');
    if (colon != std::string_view::npos) {
      hostPart = authority.substr(0, colon);
      portPart = authority.substr(colon + 1);
      hasPort = true;
    }
    parsed.host = std::string(hostPart);
  }
  if (parsed.host.empty()) return std::nullopt;

  const std::uint16_t defaultPort = parsed.secure ? kDefaultSecurePort : kDefaultPort;
  parsed.port = defaultPort;
  // hasPort tells "h:" from "h": the first has an empty port and is refused, the second takes the
  // default.
  if (hasPort) {
    const std::optional<std::uint16_t> port = ParsePort(portPart);
    if (!port) return std::nullopt;
    parsed.port = *port;
  }
  // hostPart still has the IPv6 brackets that parsed.host lost, as the Host header needs them.
  parsed.hostHeader = std::string(hostPart);
  if (parsed.port != defaultPort) {
    parsed.hostHeader.append(":").append(std::to_string(parsed.port));
  }

  parsed.target = EncodeTarget(rest);
  if (parsed.target.empty() || parsed.target[0] == '?') parsed.target = "/" + parsed.target;
  return parsed;
}

WebSocketUrl WebSocketUrl::ParseOrThrow(std::string_view url) {
  std::optional<WebSocketUrl> parsed = Parse(url);
  if (!parsed) throw std::invalid_argument("not a WebSocket URL: " + std::string(url));
  return std::move(*parsed);
}

}  // namespace websocket
