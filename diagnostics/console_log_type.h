#pragma once

namespace Mox::Dravel {

// What the remote log service asks the client to report, as bits of one setting.
enum class ConsoleLogType : int { Log = 1, UI = 2, Proto = 4, Caches = 8 };

}  // namespace Mox::Dravel
