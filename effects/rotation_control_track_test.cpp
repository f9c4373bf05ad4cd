/*
 * Plays a half-second rotation clip on an image that records its rotation changes, then checks the
 * angles of each frame, the order of the axes and the values left on the curve.
 */
#include "effects/rotation_control_track.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/value_change_test_fixture.h"

namespace Vexel::testing {
namespace {

using engine::Vector3;

// An image that notes which of its rotations changed, in order.
class RecordingImage : public Loomkit::GImage {
 public:
  std::vector<std::string> changes;

 protected:
  void HandleRotationChanged(float dx, float dy, float dz) override {
    // Names the first axis with a nonzero change, so a single call that turned several axes would
    // give one entry and fail the order check.
    changes.push_back(dx != 0 ? "x" : dy != 0 ? "y" : dz != 0 ? "z" : "none");
  }
};

using RotationControlTrackTest = ValueChangeTest;

TEST_F(RotationControlTrackTest, EachFrameTurnsAboutXThenYThenInThePlane) {
  auto turned = std::make_shared<RecordingImage>();
  panel->AddChild(turned);
  auto* curve = AddCurve<RotationChangeCurve>(*turned);
  Play(OneClip("Rotation",
               R"("startRotation": {"x": 10, "y": 20, "z": 30},
                  "destRotation": {"x": 50, "y": 100, "z": 150},
                  "originRotation": {"x": 1, "y": 2, "z": 3})",
               0, 0.5),
       curve);
  // A 0.125 s frame is a quarter of the clip, so x grows by 40 / 4 = 10; the fifth frame falls on
  // the clip's end.
  const std::vector<Vector3> expected = {
      {10, 20, 30}, {20, 40, 60}, {30, 60, 90}, {40, 80, 120}, {50, 100, 150}};
  EXPECT_TRUE(FramesNear(
      Frames(5,
             [&turned] {
               return Vector3{turned->rotationX(), turned->rotationY(), turned->rotation()};
             }),
      expected));
  std::vector<std::string> order;
  // The first frame counts too, since the image turns from zero to the start angles.
  for (int frame = 0; frame < 5; ++frame) order.insert(order.end(), {"x", "y", "z"});
  EXPECT_EQ(turned->changes, order);
  EXPECT_EQ(curve->origin, (Vector3{1, 2, 3}));
  EXPECT_EQ(curve->offset, (Vector3{40, 80, 120}));
}

}  // namespace
}  // namespace Vexel::testing
