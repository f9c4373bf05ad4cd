#pragma once

namespace Mox::Dravel {

// The real-time remote log: here only what the entry object calls at quit; the connection and
// the log forwarding come with the diagnostics' issue. Main thread only.
class RealTimeLog {
 public:
  // Disconnects the instance when there is one; without one nothing happens.
  static void Close();
};

}  // namespace Mox::Dravel
