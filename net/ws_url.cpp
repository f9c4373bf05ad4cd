#include "net/ws_url.h"

namespace Mox::Dravel {

std::string GameServerWebSocketUrl(const std::string& host, int port) {
  std::string url = host;
  if (port > 0) url.append(":").append(std::to_string(port));
  url += host.starts_with("wss://") ? "/game" : "/ws";
  return url;
}

}  // namespace Mox::Dravel
