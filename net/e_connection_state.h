#pragma once

#include <cstdint>
#include <functional>

namespace Mox::Dravel {

// Connection statuses as scripts receive them (integers 0 to 7).
enum class EConnectionState : std::int32_t {
  Default = 0,
  ConnectSuccess = 1,
  SocketIsNull = 2,
  Disconnected = 3,
  ConnectError = 4,
  ReceiveError = 5,
  SendError = 6,
  DataInvalid = 7,
};

const char* ConnectionStateName(EConnectionState state);

// The session's status sink; called on socket completion threads.
using SocketStatusChange = std::function<void(EConnectionState state)>;

}  // namespace Mox::Dravel
