/*
 * Plays a half-second skew clip on an image and checks the skew frame by frame.
 */
#include "effects/skew_control_track.h"

#include <gtest/gtest.h>

#include "effects/value_change_test_fixture.h"

namespace Vexel::testing {
namespace {

using engine::Vector2;
using SkewControlTrackTest = ValueChangeTest;

TEST_F(SkewControlTrackTest, TheSkewGoesFromStartToDest) {
  auto* curve = AddCurve<SkewChangeCurve>(*image);
  Play(OneClip("Skew", R"("startSkew": {"x": 0, "y": 8}, "destSkew": {"x": 10, "y": -8})", 0, 0.5),
       curve);
  // x rises by 2.5 while y falls by 4 per frame, so the axes are seen to move independently and
  // through zero.
  const std::vector<Vector2> expected = {{0, 8}, {2.5f, 4}, {5, 0}, {7.5f, -4}, {10, -8}, {10, -8}};
  EXPECT_TRUE(FramesNear(Frames(6, [this] { return image->skew(); }), expected));
}

}  // namespace
}  // namespace Vexel::testing
