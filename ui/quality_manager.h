#pragma once

#include "core/singleton.h"

namespace Mox::Dravel {

enum class DevicePerformanceLevel { Low = 0, Mid = 1, High = 2 };

// The device performance level, set when the singleton is first used. Every device counts as
// High. Main thread only.
class QualityManager final : public Singleton<QualityManager> {
 public:
  DevicePerformanceLevel deviceLevel = DevicePerformanceLevel::Low;

  void Initialize(bool initNow) override;
  void UpdateDevicePerformanceLevel() { deviceLevel = DevicePerformanceLevel::High; }
  DevicePerformanceLevel GetQualityLevel() const { return deviceLevel; }
  int GetLevel() const { return static_cast<int>(deviceLevel); }

 private:
  friend class Singleton<QualityManager>;
  QualityManager() = default;
};

}  // namespace Mox::Dravel
