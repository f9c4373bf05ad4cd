/*
 * Plays a half-second size clip on an image and compares the size frame by frame with a straight
 * line from start to dest.
 */
#include "effects/size_control_track.h"

#include <gtest/gtest.h>

#include "effects/value_change_test_fixture.h"

namespace Vexel::testing {
namespace {

using engine::Vector2;
using SizeControlTrackTest = ValueChangeTest;

TEST_F(SizeControlTrackTest, TheSizeGoesFromStartToDest) {
  auto* curve = AddCurve<SizeChangeCurve>(*image);
  Play(OneClip("Size", R"("startSize": {"x": 100, "y": 50}, "destSize": {"x": 200, "y": 150})", 0,
               0.5),
       curve);
  // A frame covers a quarter of the way, 25 on both axes; the sixth value shows that the end size
  // stays.
  const std::vector<Vector2> expected = {{100, 50},  {125, 75},  {150, 100},
                                         {175, 125}, {200, 150}, {200, 150}};
  EXPECT_TRUE(FramesNear(Frames(6, [this] { return image->size(); }), expected));
}

}  // namespace
}  // namespace Vexel::testing
