/*
 * Checks the effects against a hand-written table of names, kinds, defaults and ranges, reading
 * live objects by name through reflection. Number, Text and Range turn what they find into short
 * strings, so that numbers, vectors and colours can be compared with the table directly. The
 * fixture registers the types before a test body runs, because the lookups by name depend on it.
 * Further tests cover when an effect is active and how the two-axis parameter clamps.
 */
#include "postfx/volume_effects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/reflect/access.h"
#include "platform/reflect/convert.h"
#include "platform/reflect/type.h"
#include "postfx/postfx_types.h"

namespace Mox::Dravel {
namespace {

using reflect::Value;

// One parameter as the effect table gives it: kind, default, and range ("-" when unclamped).
struct Row {
  std::string name;
  std::string kind;
  // Written in the form that Text produces, such as "(0.5, 0.5)"; the strings are compared whole,
  // so spacing and digits must match.
  std::string defaultValue;
  std::string range = "-";
};

struct EffectTable {
  // The class name without its prefix; the test puts "Mox.Dravel." in front.
  std::string type;
  // A factory and not an object, so that a check starts from a new effect with untouched defaults.
  std::function<std::shared_ptr<render::VolumeComponent>()> make;
  std::vector<Row> rows;
};

// Hides the concrete type behind the base pointer, which lets different effects share one table
// column and leaves it to reflection to find the real class at run time.
template <class E>
std::shared_ptr<render::VolumeComponent> Make() {
  return std::make_shared<E>();
}

const std::string kCF = "render.ClampedFloatParameter";
const std::string kF = "render.FloatParameter";
const std::string kCI = "render.ClampedIntParameter";
const std::string kV2 = "render.Vector2Parameter";
const std::string kC = "render.ColorParameter";
const std::string kCV = "Mox.Dravel.ClampedVector2Parameter";
// Uses kCV, which has to stand above it: these constants are initialised from top to bottom.
const Row kCenter{"center", kCV, "(0.5, 0.5)", "0..1"};
const Row kAmount{"amount", kCF, "0", "0..1"};

const std::vector<EffectTable>& Tables() {
  // Built on the first call and kept for later ones. The order of the rows matters, since they are
  // compared by position with the declared parameters.
  static const std::vector<EffectTable> tables{
      {"CartoonMotionBlur",
       Make<CartoonMotionBlur>,
       {{"angle", kCF, "0", "0..360"}, {"distort", kF, "-20"}, kAmount}},
      {"ChromaticDispersion",
       Make<ChromaticDispersion>,
       {kCenter, {"blur", kCF, "10", "-20..20"}, kAmount, {"executeTimes", kCI, "2", "1..4"}}},
      {"DistortionTwirl",
       Make<DistortionTwirl>,
       {kCenter,
        {"offset", kV2, "(0, 0)"},
        {"strength", kF, "2"},
        {"spherize", kF, "-2"},
        kAmount}},
      {"DitherPattern",
       Make<DitherPattern>,
       {{"clip", kCF, "0.9999", "0..0.9999"},
        {"range", kCF, "0.5", "0..1"},
        {"saturation", kCF, "0", "0..1"},
        {"ditherSize", kCI, "1", "1..8"},
        kAmount}},
      {"FilterDistortionRing",
       Make<FilterDistortionRing>,
       {kCenter, {"strength", kF, "0.1"}, {"range", kCF, "0.1", "-1..1"}, kAmount}},
      {"GaussianBlur",
       Make<GaussianBlur>,
       {{"filterMode", "Mox.Dravel.GaussianFilerModeParameter", "1"},
        {"blurCount", kCI, "1", "1..4"},
        {"downSample", kCI, "1", "1..4"},
        {"indensity", kCF, "0", "0..20"}}},
      {"Invert", Make<Invert>, {kCenter, kAmount}},
      {"Manga1",
       Make<Manga1>,
       {kCenter,
        {"density", kV2, "(2, 2000)"},
        {"speed", kF, "-2"},
        {"distort", kF, "-50"},
        {"range", kCF, "0.1", "0.0001..1"},
        kAmount}},
      {"Manga2",
       Make<Manga2>,
       {{"angle", kCF, "0", "0..360"},
        {"density", kV2, "(2, 2000)"},
        {"speed", kF, "-2"},
        {"distort", kF, "-20"},
        {"range", kCF, "0.1", "0.0001..1"},
        kAmount}},
      {"NoisePattern",
       Make<NoisePattern>,
       {{"clip", kCF, "0.9999", "0..0.9999"},
        {"range", kCF, "0.5", "0..1"},
        {"level", kCF, "0.1", "0..1"},
        {"saturation", kCF, "0", "0..1"},
        kAmount}},
      {"OldMovie", Make<OldMovie>, {kAmount}},
      {"RadialBlur",
       Make<RadialBlur>,
       {kCenter, {"blur", kCF, "10", "-20..20"}, {"times", kCI, "4", "1..16"}, kAmount}},
      {"RadialLine",
       Make<RadialLine>,
       {{"color", kC, "(1, 1, 1, 1)"},
        kCenter,
        {"density", kV2, "(1, 500)"},
        {"speed", kF, "0.1"},
        {"range", kCF, "0.1", "0..0.5"},
        kAmount}},
      {"ScreenBroken",
       Make<ScreenBroken>,
       {kCenter,
        {"density", kV2, "(2, 32)"},
        {"strength", kF, "-1"},
        {"spherize", kF, "1.5"},
        kAmount}},
      {"SpeedLine",
       Make<SpeedLine>,
       {{"color", kC, "(1, 1, 1, 1)"},
        {"density", kV2, "(1, 500)"},
        {"speed", kF, "1"},
        {"offset", kCF, "1", "0..2"},
        {"angle", kCF, "0", "0..360"},
        {"range", kCF, "2", "0..10"},
        kAmount}},
      {"Threshold",
       Make<Threshold>,
       {{"clip", kCI, "1", "0..1"}, {"range", kCF, "0.5", "0..1"}, kAmount}},
  };
  return tables;
}

std::string Number(double value) {
  char text[32];
  // %g prints up to six significant digits and no trailing zeros, which hides float rounding:
  // 0.9999f widened to double still gives "0.9999", and -20 gives "-20". Such a text fits well
  // within 32 characters.
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// A parameter's value as the table writes it.
std::string Text(const Value& value) {
  // Enums take this path too: the filter mode becomes "1".
  if (!value.IsObject()) return Number(value.AsNumber());
  std::string text = "(";
  for (const char* axis : {"x", "y", "r", "g", "b", "a"}) {
    // A name the value lacks gives a failed result and is skipped, so one loop serves vectors and
    // colours. A vector answers x and y and gives "(0.5, 0.5)"; a colour answers r, g, b and a and
    // gives "(1, 1, 1, 1)".
    reflect::Result part = reflect::Get(value, axis);
    if (!part) continue;
    // Length 1 means that just the opening bracket is there, so no comma goes before the first
    // part.
    if (text.size() > 1) text += ", ";
    text += Number(part.value.AsNumber());
  }
  return text + ")";
}

std::string Range(const Value& parameter) {
  reflect::Result min = reflect::Get(parameter, "min");
  // A missing min marks an unclamped kind. Where min is found, max is taken to exist as well.
  if (!min) return "-";
  return Number(min.value.AsNumber()) + ".." +
         Number(reflect::Get(parameter, "max").value.AsNumber());
}

class VolumeEffectsTest : public ::testing::Test {
 protected:
  // The engine member is built before this body runs. A new fixture is made for each test, and the
  // repeated registration returns early.
  VolumeEffectsTest() { RegisterPostfxTypes(); }
  engine::Engine engine;
};

TEST_F(VolumeEffectsTest, EveryEffectDeclaresItsParametersInOrderWithKindsDefaultsAndRanges) {
  // Without this check, an effect dropped from the table would go unnoticed, as the loop would
  // just skip it.
  ASSERT_EQ(Tables().size(), 16u);
  for (const EffectTable& table : Tables()) {
    SCOPED_TRACE(table.type);
    std::shared_ptr<render::VolumeComponent> component = table.make();
    const Value object =
        reflect::Convert<std::shared_ptr<render::VolumeComponent>>::ToValue(component);
    // The pointer is to the base class, yet the value must report the effect's own class.
    ASSERT_EQ(object.AsObject().type->FullName(), "Mox.Dravel." + table.type);
    const auto& properties = object.AsObject().type->properties();
    // Asserted and not just expected: the loop indexes both lists up to the row count, so a
    // shorter list has to stop the test first.
    ASSERT_EQ(properties.size(), table.rows.size());
    ASSERT_EQ(component->parameters().size(), table.rows.size());
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
      const Row& row = table.rows[i];
      SCOPED_TRACE(row.name);
      EXPECT_EQ(properties[i].name, row.name);
      const Value parameter = reflect::Get(object, row.name).value;
      EXPECT_EQ(parameter.AsObject().type->FullName(), row.kind);
      // Compares addresses, not contents: the object found by name must be the very one the
      // constructor put at position i. Two parameters of equal kind, default and range swapped in
      // that list would pass the other checks.
      EXPECT_EQ(reflect::Convert<render::VolumeParameter*>::FromValue(parameter),
                component->parameters()[i])
          << "declared in this place";
      EXPECT_EQ(Text(reflect::Get(parameter, "value").value), row.defaultValue);
      EXPECT_EQ(Range(parameter), row.range);
      EXPECT_FALSE(component->parameters()[i]->overrideState());
    }
    EXPECT_EQ(reflect::Call(object, "IsActive").value, Value(false));
    EXPECT_EQ(reflect::Call(object, "IsTileCompatible").value, Value(false));
  }
}

TEST_F(VolumeEffectsTest, AnEffectIsActiveWithItsFlagAndANonZeroStrength) {
  RadialBlur blur;
  blur.amount.SetValue(0.5f);
  EXPECT_TRUE(blur.IsActive());
  blur.active = false;
  EXPECT_FALSE(blur.IsActive());

  GaussianBlur gaussian;
  gaussian.indensity.SetValue(5);
  EXPECT_TRUE(gaussian.IsActive()) << "the Gaussian blur's strength is its indensity";
  gaussian.indensity.SetValue(0);
  EXPECT_FALSE(gaussian.IsActive());
}

// Works on the C++ class directly, so it needs neither the engine nor the registry.
TEST(ClampedVector2ParameterTest, TheConstructorStoresAsGivenTheSetterClampsEachAxis) {
  ClampedVector2Parameter center{{1.5f, -3}, 0, 1};
  EXPECT_EQ(center.value(), (engine::Vector2{1.5f, -3}));
  // 1.5 comes down to 1 and -0.2 goes up to 0; Override below clamps in the same way, keeping 0.25
  // and bringing 2 down to 1.
  center.SetValue({1.5f, -0.2f});
  EXPECT_EQ(center.value(), (engine::Vector2{1, 0}));
  center.Override({0.25f, 2});
  EXPECT_EQ(center.value(), (engine::Vector2{0.25f, 1}));
  EXPECT_TRUE(center.overrideState());
}

}  // namespace
}  // namespace Mox::Dravel
