#include "diagnostics/real_time_log.h"

namespace Mox::Dravel {

// No instance exists before the scripts connect, and nothing here connects yet.
void RealTimeLog::Close() {}

}  // namespace Mox::Dravel
