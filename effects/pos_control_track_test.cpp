/*
 * Checks when a position curve reads the UI object's relation offset and how long it keeps it.
 * Tests either play a one-second clip and sample the image each frame, or call setDest directly;
 * the offset is changed in between to show which value is in use.
 */
#include "effects/pos_control_track.h"

#include <gtest/gtest.h>

#include "effects/value_change_test_fixture.h"

namespace Vexel::testing {
namespace {

using engine::Vector3;

constexpr const char* kMove =
    R"("startPos": {"x": 0, "y": 0, "z": 0}, "destPos": {"x": 100, "y": 0, "z": 0},
       "originPos": {"x": 7, "y": 8, "z": 9})";

class PosControlTrackTest : public ValueChangeTest {
 protected:
  PosControlTrackTest() { image->relationOffset = {10, 20}; }
  // The flag is static and shared by all curves, so it is restored for the tests that follow.
  ~PosControlTrackTest() override { PosChangeCurve::isInitEnable = true; }
  Vector3 Position() const { return image->position(); }
};

TEST_F(PosControlTrackTest, PositionsAreShiftedByTheRelationOffsetOfEachFrame) {
  auto* curve = AddCurve<PosChangeCurve>(*image);
  Play(OneClip("Pos", kMove, 0, 1), curve);
  // Frames are 0.125 s apart, so x grows by 100 * 0.125 = 12.5 from the offset of 10.
  const std::vector<Vector3> before = {
      {10, 20, 0}, {22.5f, 20, 0}, {35, 20, 0}, {47.5f, 20, 0}, {60, 20, 0}};
  EXPECT_TRUE(FramesNear(Frames(5, [this] { return Position(); }), before));
  EXPECT_EQ(curve->origin, (Vector3{7, 8, 9}));
  image->relationOffset = {30, -5};
  // At 0.625 the new offset gives 62.5 + 30 = 92.5. The clip ends at 130, and the frame after it
  // stays there.
  const std::vector<Vector3> after = {
      {92.5f, -5, 0}, {105, -5, 0}, {117.5f, -5, 0}, {130, -5, 0}, {130, -5, 0}};
  EXPECT_TRUE(FramesNear(Frames(5, [this] { return Position(); }), after));
}

// Enabled, the first setDest takes (10, 20) and keeps it after the offset changes to (50, 50);
// disabled, the destination is used unshifted. The z value is never shifted.
TEST_F(PosControlTrackTest, OnlyACurveNeverInitialisedTakesTheOffsetAtItsDestination) {
  struct Case {
    bool initEnable;
    Vector3 first;
  };
  const Case cases[] = {{true, {11, 22, 3}}, {false, {1, 2, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.initEnable);
    PosChangeCurve::isInitEnable = c.initEnable;
    image->relationOffset = {10, 20};
    auto* curve = AddCurve<PosChangeCurve>(*image);
    StepFrames(1);
    curve->setDest({1, 2, 3});
    EXPECT_EQ(Position(), c.first);
    image->relationOffset = {50, 50};
    curve->setDest({1, 2, 3});
    EXPECT_EQ(Position(), c.first);
    // The next case needs a curve that has taken no offset yet.
    engine::DestroyImmediate(curve);
  }
}

// The clip ran with offset (10, 20), so setDest still lands on (11, 22, 3) although the relation
// is back at zero.
TEST_F(PosControlTrackTest, ACurveKeepsTheOffsetOfItsLastClip) {
  auto* curve = AddCurve<PosChangeCurve>(*image);
  sequencer::Director* director = Play(OneClip("Pos", kMove, 0, 1), curve);
  StepFrames(3);
  director->Stop();
  image->relationOffset = {0, 0};
  curve->setDest({1, 2, 3});
  EXPECT_EQ(Position(), (Vector3{11, 22, 3}));
}

TEST_F(PosControlTrackTest, ADestinationNeedsTheDisplayObjectAlive) {
  auto* curve = AddCurve<PosChangeCurve>(*image);
  StepFrames(1);
  image->displayObject()->Dispose();
  curve->setDest({1, 2, 3});
  EXPECT_EQ(Position(), Vector3{});
}

}  // namespace
}  // namespace Vexel::testing
