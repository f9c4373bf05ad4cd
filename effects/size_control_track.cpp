/*
 * Moves a UI object's size along a straight line between two values, and turns an authored clip
 * asset into a behaviour holding its start, end and animation curve.
 */
#include "effects/size_control_track.h"

namespace Vexel {

void SizeChangeCurve::change(float deltaTime) {
  Loomkit::GObject* target = gObject.get();
  if (target == nullptr) return;
  // deltaTime serves as the fraction of the way and is not clamped here: 100 to 200 at 1.5 gives
  // 250.
  const engine::Vector2 size = start + (dest - start) * deltaTime;
  target->SetSize(size.x, size.y);
}

void SizeChangeCurve::setDest(const engine::Vector2& destValue) {
  if (Loomkit::GObject* target = WithDisplayObject(gObject)) {
    target->SetSize(destValue.x, destValue.y);
  }
}

sequencer::ClipInstance& SizeControlAsset::CreateInstance(sequencer::Graph& graph,
                                                          engine::GameObject* /*owner*/) {
  auto behaviour = std::make_unique<SizeControlBehaviour>();
  behaviour->start = startSize;
  behaviour->dest = destSize;
  behaviour->animationCurve = animationCurve;
  return graph.CreateInstance(std::move(behaviour));
}

}  // namespace Vexel
