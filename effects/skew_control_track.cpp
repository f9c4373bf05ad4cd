/*
 * Moves a UI object's skew along a straight line between two values, and builds the clip behaviour
 * from the authored start, end and curve.
 */
#include "effects/skew_control_track.h"

namespace Vexel {

void SkewChangeCurve::change(float deltaTime) {
  Loomkit::GObject* target = gObject.get();
  if (target == nullptr) return;
  // With y going from 8 to -8, a fraction of 0.25 gives 8 - 16 * 0.25 = 4.
  target->SetSkew(start + (dest - start) * deltaTime);
}

void SkewChangeCurve::setDest(const engine::Vector2& destValue) {
  if (Loomkit::GObject* target = WithDisplayObject(gObject)) target->SetSkew(destValue);
}

sequencer::ClipInstance& SkewControlAsset::CreateInstance(sequencer::Graph& graph,
                                                          engine::GameObject* /*owner*/) {
  auto behaviour = std::make_unique<SkewControlBehaviour>();
  behaviour->start = startSkew;
  behaviour->dest = destSkew;
  behaviour->animationCurve = animationCurve;
  return graph.CreateInstance(std::move(behaviour));
}

}  // namespace Vexel
