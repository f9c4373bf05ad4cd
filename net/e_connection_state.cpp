/*
 * Maps a connection state to its enumerator's spelling; the result is a string literal, so callers
 * have nothing to free.
 */
#include "net/e_connection_state.h"

namespace Mox::Dravel {

const char* ConnectionStateName(EConnectionState state) {
  switch (state) {
    case EConnectionState::Default:
      return "Default";
    case EConnectionState::ConnectSuccess:
      return "ConnectSuccess";
    case EConnectionState::SocketIsNull:
      return "SocketIsNull";
    case EConnectionState::Disconnected:
      return "Disconnected";
    case EConnectionState::ConnectError:
      return "ConnectError";
    case EConnectionState::ReceiveError:
      return "ReceiveError";
    case EConnectionState::SendError:
      return "SendError";
    case EConnectionState::DataInvalid:
      return "DataInvalid";
  }
  // Reached by a value outside the enumerators, such as 8 cast from an integer.
  return "Unknown";
}

}  // namespace Mox::Dravel
