/*
 * Recolours images and text fields from an eased factor. The change method mixes the two authored
 * colours channel by channel and setDest takes the destination as it is; both then write through
 * Paint, so a frame and a snap reach the same kinds of object.
 */
#include "effects/color_control_track.h"

#include "ui/toolkit/g_image.h"
#include "ui/toolkit/g_text_field.h"

namespace Vexel {
namespace {

// The factor is not clamped, so easing above 1 overshoots: 0 to 0.5 at 1.2 gives 0.6.
float Between(float from, float to, float factor) {
  return from + (to - from) * factor;
}

void Paint(Loomkit::GObject* target, const engine::Color& color) {
  if (auto* image = dynamic_cast<Loomkit::GImage*>(target)) return image->SetColor(color);
  if (auto* text = dynamic_cast<Loomkit::GTextField*>(target)) text->SetColor(color);
}

}  // namespace

void ColorChangeCurve::change(float deltaTime) {
  Loomkit::GObject* target = gObject.get();
  if (target == nullptr) return;
  Paint(target, {Between(start.r, dest.r, deltaTime), Between(start.g, dest.g, deltaTime),
                 Between(start.b, dest.b, deltaTime), Between(start.a, dest.a, deltaTime)});
}

void ColorChangeCurve::setDest(const engine::Color& destValue) {
  if (Loomkit::GObject* target = WithDisplayObject(gObject)) Paint(target, destValue);
}

// Replaces the base version, which passes on just the easing curve and would leave both colours at
// their defaults.
sequencer::ClipInstance& ColorControlAsset::CreateInstance(sequencer::Graph& graph,
                                                           engine::GameObject* /*owner*/) {
  auto behaviour = std::make_unique<ColorControlBehaviour>();
  behaviour->start = startColor;
  behaviour->dest = destColor;
  behaviour->animationCurve = animationCurve;
  return graph.CreateInstance(std::move(behaviour));
}

}  // namespace Vexel
