/*
 * Compares evaluated curves with numbers worked out by hand, then feeds one curve object a good
 * JSON description followed by four refused ones, so that its keys can be compared before and
 * after.
 */
#include "platform/engine/animation_curve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(AnimationCurveTest, EasesBetweenKeysAndHoldsOutsideThem) {
  // The later key comes first on purpose: the results below need the curve to order its keys by
  // time.
  const AnimationCurve curve({{1, 1, 0, 0}, {0, 0, 0, 0}});
  // With flat tangents the segment follows 3t² - 2t³, so 0.25 gives 0.1875 - 0.03125 = 0.15625.
  const struct {
    float time;
    float value;
  } cases[] = {{-1, 0}, {0, 0}, {0.25f, 0.15625f}, {0.5f, 0.5f}, {1, 1}, {2, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(curve.Evaluate(c.time), c.value) << "at " << c.time;
  }
  EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0);
  EXPECT_EQ(curve.Evaluate(std::nanf("")), 0) << "not a number holds the first key";
}

TEST(AnimationCurveTest, TangentsScaleWithTheSegment) {
  // A straight line of slope 1 over [0, 2]: the tangents carry the slope.
  const AnimationCurve line({{0, 0, 1, 1}, {2, 2, 1, 1}});
  // A quarter of the way along, tangents multiplied by the segment length 2 give 0.28125 + 0.3125
  // - 0.09375 = 0.5; unscaled they would give 0.40625.
  EXPECT_FLOAT_EQ(line.Evaluate(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(line.Evaluate(1.5f), 1.5f);
}

TEST(AnimationCurveTest, ReadsKeysFromJsonAndRefusesOtherShapes) {
  AnimationCurve curve;
  std::string error;
  ASSERT_TRUE(AnimationCurve::FromJson(
      nlohmann::json::parse(R"({"keys": [[1, 1, 0, 0], [0, 0, 0, 0]]})"), curve, error));
  EXPECT_EQ(curve.keys(), (std::vector<Keyframe>{{0, 0, 0, 0}, {1, 1, 0, 0}}));
  for (const char* shape :
       {R"([])", R"({"keys": 1})", R"({"keys": [[0, 1]]})", R"({"keys": [[0, 1, "a", 0]]})"}) {
    EXPECT_FALSE(AnimationCurve::FromJson(nlohmann::json::parse(shape), curve, error)) << shape;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(curve.length(), 2) << "a refused description leaves the curve as it was";
}

}  // namespace
}  // namespace engine
