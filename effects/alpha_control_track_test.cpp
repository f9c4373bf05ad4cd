/*
 * Plays fade clips on an image that rests at alpha 0.5 and compares its alpha frame by frame. Two
 * tests follow the eased factor to the written alpha, one ending in a snap and one without it. The
 * last removes and restores the display-object link to show when the curve looks for its object.
 */
#include "effects/alpha_control_track.h"

#include <gtest/gtest.h>

#include "effects/value_change_test_fixture.h"

namespace Vexel::testing {
namespace {

// The clip's originAlpha differs from the image's 0.5, so scaling by the wrong one would end the
// fade at 0.25.
constexpr const char* kFadeIn = R"("startAlpha": 0, "destAlpha": 1, "originAlpha": 0.25)";
// Reaches 1 half way and stays there.
constexpr const char* kEarlyEnd = R"({"keys": [[0, 0, 2, 2], [0.5, 1, 2, 0], [1, 1, 0, 0]]})";

class AlphaControlTrackTest : public ValueChangeTest {
 protected:
  AlphaControlTrackTest() { image->originAlpha = 0.5f; }
};

TEST_F(AlphaControlTrackTest, AlphaIsRelativeToTheObjectsOriginAlphaAndSoIsItsSnap) {
  auto* curve = AddCurve<AlphaChangeCurve>(*image);
  Play(OneClip("Alpha", kFadeIn, 0, 1), curve);
  const std::vector<float> expected = {0,       0.0625f, 0.125f,  0.1875f, 0.25f,
                                       0.3125f, 0.375f,  0.4375f, 0.5f,    0.5f};
  EXPECT_TRUE(FramesNear(Frames(10, [this] { return image->alpha(); }), expected));
  EXPECT_EQ(curve->origin, 0.25f);
}

TEST_F(AlphaControlTrackTest, AFactorOfOneGivesTheOriginAlphaTimesTheDestination) {
  auto* curve = AddCurve<AlphaChangeCurve>(*image);
  const VexelBehaviour* effectObject = nullptr;
  // skipDestCheck is on, so the closing 0.5 comes from a factor of 1 and not from a snap.
  sequencer::Director* director =
      MakeDirector(OneClip("Alpha", kFadeIn, 0, 1, kEarlyEnd), curve, &effectObject, true);
  director->Play();
  // The easing rises twice as fast as the clip: at 0.125 s the factor is 0.25, and 0.5 * 0.25 =
  // 0.125.
  const std::vector<float> expected = {0,    0.125f, 0.25f, 0.375f, 0.5f,
                                       0.5f, 0.5f,   0.5f,  0.5f,   0.5f};
  EXPECT_TRUE(FramesNear(Frames(10, [this] { return image->alpha(); }), expected));
}

TEST_F(AlphaControlTrackTest, TheCurveLooksForItsObjectEveryFrameUntilItFindsOneThenKeepsIt) {
  auto* link = ObjectOf(*image)->GetComponent<Loomkit::DisplayObjectInfo>();
  link->displayObject = nullptr;
  auto* curve = AddCurve<AlphaChangeCurve>(*image);
  Play(OneClip("Alpha", kFadeIn, 0, 1), curve);
  StepFrames(2);
  EXPECT_FALSE(curve->gObject);
  EXPECT_EQ(image->alpha(), 1);
  link->displayObject = image->displayObject();
  StepFrames(1);
  EXPECT_FLOAT_EQ(image->alpha(), 0.125f);
  // Dropping the link again has no effect, since the curve keeps the object it found: 0.375 s
  // gives 0.5 * 0.375.
  link->displayObject = nullptr;
  StepFrames(1);
  EXPECT_FLOAT_EQ(image->alpha(), 0.1875f);
  link->displayObject = image->displayObject();
}

}  // namespace
}  // namespace Vexel::testing
