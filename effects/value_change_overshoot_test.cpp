/*
 * Plays a clip with an overshooting curve for each animated member in turn, and checks that the
 * value halfway through lies beyond the destination. It guards against a clamp in any of the seven
 * curves, since they share one image and one expected factor of 1.5.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "effects/alpha_control_track.h"
#include "effects/color_control_track.h"
#include "effects/pos_control_track.h"
#include "effects/rotation_control_track.h"
#include "effects/scale_control_track.h"
#include "effects/size_control_track.h"
#include "effects/skew_control_track.h"
#include "effects/value_change_test_fixture.h"

namespace Vexel::testing {
namespace {

using ValueChangeOvershootTest = ValueChangeTest;

TEST_F(ValueChangeOvershootTest, AnOvershootingCurveCarriesEveryMemberPastItsDestination) {
  struct Case {
    const char* member;
    const char* fields;
    // Called only when its case runs, so the curves are added to the image one by one.
    std::function<engine::Object*()> addCurve;
    std::function<float()> read;
    // Equals start + (dest - start) * 1.5: alpha gives 0.5 * 1.5 = 0.75, scale 1 + 1 * 1.5 = 2.5.
    float halfWay;
  };
  const Case cases[] = {
      {"Alpha", R"("startAlpha": 0, "destAlpha": 0.5)",
       [this] { return AddCurve<AlphaChangeCurve>(*image); }, [this] { return image->alpha(); },
       0.75f},
      {"Color", R"("startColor": {"r": 0}, "destColor": {"r": 1})",
       [this] { return AddCurve<ColorChangeCurve>(*image); }, [this] { return image->color().r; },
       1.5f},
      {"Pos", R"("startPos": {"x": 0}, "destPos": {"x": 100})",
       [this] { return AddCurve<PosChangeCurve>(*image); }, [this] { return image->x(); }, 150},
      {"Rotation", R"("startRotation": {"x": 0}, "destRotation": {"x": 30})",
       [this] { return AddCurve<RotationChangeCurve>(*image); },
       [this] { return image->rotationX(); }, 45},
      {"Scale", R"("startScale": {"x": 1, "y": 1}, "destScale": {"x": 2, "y": 1})",
       [this] { return AddCurve<ScaleChangeCurve>(*image); }, [this] { return image->scaleX(); },
       2.5f},
      {"Size", R"("startSize": {"x": 100}, "destSize": {"x": 200})",
       [this] { return AddCurve<SizeChangeCurve>(*image); }, [this] { return image->width(); },
       250},
      {"Skew", R"("startSkew": {"x": 0}, "destSkew": {"x": 10})",
       [this] { return AddCurve<SkewChangeCurve>(*image); }, [this] { return image->skew().x; },
       15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    sequencer::Director* director =
        Play(OneClip(c.member, c.fields, 0, 1, kOvershoot), c.addCurve());
    // Brings the clip of length 1 to its middle, where the factor is 1.5.
    StepFrames(5);
    EXPECT_FLOAT_EQ(c.read(), c.halfWay);
    // Without this, the directors of earlier cases would remain while later ones run on the same
    // image.
    engine::DestroyImmediate(director->gameObject());
  }
}

}  // namespace
}  // namespace Vexel::testing
