/*
 * Moves a UI object between two positions, adding the object's relation offset to what the clip
 * gives. The asset copies its values into a behaviour, which initialises the curve anew each frame
 * before the base class applies the change. Outside a clip, setDest places the object with the
 * offset the curve last kept.
 */
#include "effects/pos_control_track.h"

namespace Vexel {

void PosChangeCurve::TakeOffset(const Loomkit::GObject& target) {
  offset = {target.relationOffset.x, target.relationOffset.y, 0};
  // Also set when setDest takes the offset, so later setDest calls keep it; init takes it afresh
  // each time.
  isInit = true;
}

void PosChangeCurve::init(const engine::Vector3& startValue, const engine::Vector3& destValue,
                          const engine::Vector3& originValue, SharedCurve curve) {
  deltaPos = destValue - startValue;
  BaseChangeCurve::init(startValue, destValue, originValue, std::move(curve));
  if (const Loomkit::GObject* target = gObject.get()) TakeOffset(*target);
}

void PosChangeCurve::change(float deltaTime) {
  Loomkit::GObject* target = gObject.get();
  if (target == nullptr) return;
  // deltaTime is a factor here, not seconds: with offset 10, start 0 and distance 100, a factor of
  // 0.25 gives 35.
  const engine::Vector3 position = offset + (start + deltaPos * deltaTime);
  target->SetPosition(position.x, position.y, position.z);
}

void PosChangeCurve::change(float deltaTime, const engine::Vector3& recordStart,
                            const engine::Vector3& receordDest) {
  // Updated before the base call, so the distance already matches the recorded ends when the base
  // class runs.
  deltaPos = receordDest - recordStart;
  BaseChangeCurve::change(deltaTime, recordStart, receordDest);
}

void PosChangeCurve::setDest(const engine::Vector3& destValue) {
  Loomkit::GObject* target = WithDisplayObject(gObject);
  if (target == nullptr) return;
  // A curve keeps the offset of its last init; only one that never had one takes it now.
  if (isInitEnable && !isInit) TakeOffset(*target);
  const engine::Vector3 position = destValue + offset;
  target->SetPosition(position.x, position.y, position.z);
}

void PosControlBehaviour::ProcessFrame(sequencer::ClipInstance& clip,
                                       const sequencer::FrameInfo& info, engine::Object* bound) {
  // Must come first: init reads this frame's relationOffset, and without it a relation that moves
  // during the clip would be ignored.
  InitEveryFrame<PosChangeCurve>(bound, originPos);
  BaseChangeControlBehaviour::ProcessFrame(clip, info, bound);
}

sequencer::ClipInstance& PosControlAsset::CreateInstance(sequencer::Graph& graph,
                                                         engine::GameObject* /*owner*/) {
  auto behaviour = std::make_unique<PosControlBehaviour>();
  behaviour->start = startPos;
  behaviour->dest = destPos;
  behaviour->originPos = originPos;
  behaviour->animationCurve = animationCurve;
  return graph.CreateInstance(std::move(behaviour));
}

}  // namespace Vexel
