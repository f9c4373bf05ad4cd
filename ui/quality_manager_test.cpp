/*
 * Checks that the first access already finds the level set, and that both ways to the instance
 * give one object.
 */
#include "ui/quality_manager.h"

#include <gtest/gtest.h>

namespace Mox::Dravel {
namespace {

TEST(QualityManagerTest, EveryDeviceIsHighFromTheFirstUse) {
  QualityManager& quality = Singleton<QualityManager>::Instance();
  EXPECT_EQ(quality.GetQualityLevel(), DevicePerformanceLevel::High);
  EXPECT_EQ(quality.GetLevel(), 2);
  EXPECT_EQ(&QualityManager::Instance(), &quality);
}

}  // namespace
}  // namespace Mox::Dravel
