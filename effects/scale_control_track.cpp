/*
 * Scales a UI object between two sizes. The asset copies the clip's values into a behaviour, and
 * the curve turns the factor it is given into a scale on both axes. Nothing is written once the
 * target object is gone.
 */
#include "effects/scale_control_track.h"

namespace Vexel {

void ScaleChangeCurve::init(const engine::Vector2& startValue, const engine::Vector2& destValue,
                            SharedCurve curve) {
  BaseChangeCurve::init(startValue, destValue, std::move(curve));
  // Needs the start and dest that the base init has just stored.
  offset = dest - start;
}

void ScaleChangeCurve::change(float deltaTime) {
  Loomkit::GObject* target = gObject.get();
  if (target == nullptr) return;
  // From 1 to 3, a factor of 0.25 gives 1 + 2 * 0.25 = 1.5.
  const engine::Vector2 scale = start + offset * deltaTime;
  target->SetScale(scale.x, scale.y);
}

void ScaleChangeCurve::change(float deltaTime, const engine::Vector2& recordStart,
                              const engine::Vector2& receordDest) {
  // Comes before the base call, so that the base class runs with the new distance.
  offset = receordDest - recordStart;
  BaseChangeCurve::change(deltaTime, recordStart, receordDest);
}

void ScaleChangeCurve::setDest(const engine::Vector2& destValue) {
  if (Loomkit::GObject* target = WithDisplayObject(gObject)) {
    target->SetScale(destValue.x, destValue.y);
  }
}

sequencer::ClipInstance& ScaleControlAsset::CreateInstance(sequencer::Graph& graph,
                                                           engine::GameObject* /*owner*/) {
  auto behaviour = std::make_unique<ScaleControlBehaviour>();
  behaviour->start = startScale;
  behaviour->dest = destScale;
  behaviour->animationCurve = animationCurve;
  return graph.CreateInstance(std::move(behaviour));
}

}  // namespace Vexel
