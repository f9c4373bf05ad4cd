/*
 * Plays one colour clip on a text field, an image and a loader, sampling the colour each shows.
 * The first two follow the clip to its destination; the loader stands for the UI objects that
 * Paint passes over.
 */
#include "effects/color_control_track.h"

#include <gtest/gtest.h>

#include "effects/value_change_test_fixture.h"
#include "ui/toolkit/display_object.h"

namespace Vexel::testing {
namespace {

using engine::Color;

constexpr const char* kColorFields =
    R"("startColor": {"r": 1, "g": 0, "b": 0, "a": 1}, "destColor": {"r": 0, "g": 0.5, "b": 1, "a": 0.5})";
constexpr Color kDest{0, 0.5f, 1, 0.5f};

Color ColorAt(float t) {
  // Half way through this gives (0.5, 0.25, 0.5, 0.75), alpha being mixed like the other channels.
  return {1 - t, 0.5f * t, t, 1 - 0.5f * t};
}

using ColorControlTrackTest = ValueChangeTest;

TEST_F(ColorControlTrackTest, ImagesAndTextFieldsAreRecolouredOtherObjectsKeepTheirColour) {
  auto loader = std::make_shared<Loomkit::GLoader>();
  panel->AddChild(loader);
  // A loader has no colour of its own to compare here, so the test watches the image inside its
  // container.
  auto* loaderImage = static_cast<Loomkit::Image*>(
      static_cast<Loomkit::Container*>(loader->displayObject())->GetChildAt(0));
  const Color loaderColour = loaderImage->color;
  const std::vector<Color> recoloured = {ColorAt(0),     ColorAt(0.25f), ColorAt(0.5f),
                                         ColorAt(0.75f), kDest,          kDest};
  struct Case {
    const char* what;
    Loomkit::GObject* target;
    std::function<Color()> read;
    std::vector<Color> expected;
  };
  const Case cases[] = {
      {"text field", text.get(), [this] { return text->color(); }, recoloured},
      {"image", image.get(), [this] { return image->color(); }, recoloured},
      {"loader", loader.get(), [loaderImage] { return loaderImage->color; },
       std::vector<Color>(6, loaderColour)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* curve = AddCurve<ColorChangeCurve>(*c.target);
    Play(OneClip("Color", kColorFields, 0, 1), curve);
    std::vector<Color> seen;
    for (int frame = 0; frame < 6; ++frame) {
      // The first reading is at 0 s and later ones are two frames, or 0.25 s, apart. The fifth and
      // sixth therefore fall at 1 s and 1.25 s, after the snap.
      StepFrames(frame == 0 ? 1 : 2);
      seen.push_back(c.read());
    }
    EXPECT_TRUE(FramesNear(seen, c.expected));
  }
}

}  // namespace
}  // namespace Vexel::testing
