#pragma once

namespace peers {

// A loopback port nobody listens on right now (bound once by the system, then closed), for tests
// of refused connections.
unsigned short UnusedLoopbackPort();

}  // namespace peers
