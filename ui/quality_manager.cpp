/*
 * Sets the level during singleton initialisation, whatever initNow says.
 */
#include "ui/quality_manager.h"

namespace Mox::Dravel {

void QualityManager::Initialize(bool /*initNow*/) {
  UpdateDevicePerformanceLevel();
}

}  // namespace Mox::Dravel
