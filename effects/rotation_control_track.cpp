/*
 * Turns a UI object about its three axes between two sets of angles. The behaviour initialises the
 * curve each frame before the base class applies the change, so the distance is always derived
 * from the clip's current values. The angles go to the object as they are, without any relation
 * offset.
 */
#include "effects/rotation_control_track.h"

namespace Vexel {

void RotationChangeCurve::init(const engine::Vector3& startValue, const engine::Vector3& destValue,
                               SharedCurve curve) {
  BaseChangeCurve::init(startValue, destValue, std::move(curve));
  // Reads the start and dest fields, so it has to follow the base init that stores them.
  offset = dest - start;
}

void RotationChangeCurve::change(float deltaTime) {
  Loomkit::GObject* target = gObject.get();
  if (target == nullptr) return;
  // The factor runs from 0 at start to 1 at dest: from 10 to 50, a factor of 0.25 gives 20. Tests
  // rely on the order x, y, then z.
  target->SetRotationX(start.x + offset.x * deltaTime);
  target->SetRotationY(start.y + offset.y * deltaTime);
  target->SetRotation(start.z + offset.z * deltaTime);
}

void RotationChangeCurve::change(float deltaTime, const engine::Vector3& recordStart,
                                 const engine::Vector3& receordDest) {
  // Set before the base call, so the distance fits the recorded ends when the base class runs.
  offset = receordDest - recordStart;
  BaseChangeCurve::change(deltaTime, recordStart, receordDest);
}

void RotationChangeCurve::setDest(const engine::Vector3& destValue) {
  // Yields null once the display object is gone, and the rotation is then left as it was.
  Loomkit::GObject* target = WithDisplayObject(gObject);
  if (target == nullptr) return;
  target->SetRotationX(destValue.x);
  target->SetRotationY(destValue.y);
  target->SetRotation(destValue.z);
}

void RotationControlBehaviour::ProcessFrame(sequencer::ClipInstance& clip,
                                            const sequencer::FrameInfo& info,
                                            engine::Object* bound) {
  InitEveryFrame<RotationChangeCurve>(bound, originRotation);
  BaseChangeControlBehaviour::ProcessFrame(clip, info, bound);
}

sequencer::ClipInstance& RotationControlAsset::CreateInstance(sequencer::Graph& graph,
                                                              engine::GameObject* /*owner*/) {
  auto behaviour = std::make_unique<RotationControlBehaviour>();
  behaviour->start = startRotation;
  behaviour->dest = destRotation;
  behaviour->originRotation = originRotation;
  behaviour->animationCurve = animationCurve;
  return graph.CreateInstance(std::move(behaviour));
}

}  // namespace Vexel
