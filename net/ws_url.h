#pragma once

#include <string>

namespace Mox::Dravel {

// The game server's WebSocket URL for a "ws://" or "wss://" host: the host, ":" and the port
// when the port is above 0, then "/game" for "wss://" and "/ws" for "ws://".
std::string GameServerWebSocketUrl(const std::string& host, int port);

}  // namespace Mox::Dravel
