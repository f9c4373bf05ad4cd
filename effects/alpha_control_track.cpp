/*
 * Fades a UI object by writing a multiple of its resting alpha. The behaviour initialises the
 * bound curve again on each processed frame, then the base step hands the eased factor to change.
 */
#include "effects/alpha_control_track.h"

namespace Vexel {

void AlphaChangeCurve::change(float deltaTime) {
  Loomkit::GObject* target = gObject.get();
  if (target == nullptr) return;
  // With a resting alpha of 0.5, start 0, dest 1 and factor 0.25 this writes 0.125.
  target->SetAlpha(target->originAlpha * (start + (dest - start) * deltaTime));
}

void AlphaChangeCurve::setDest(const float& destValue) {
  if (Loomkit::GObject* target = WithDisplayObject(gObject)) {
    target->SetAlpha(target->originAlpha * destValue);
  }
}

void AlphaControlBehaviour::ProcessFrame(sequencer::ClipInstance& clip,
                                         const sequencer::FrameInfo& info, engine::Object* bound) {
  // Has to come before the base step, which would otherwise bind the curve through the
  // three-argument init and leave its origin unset.
  InitEveryFrame<AlphaChangeCurve>(bound, originAlpha);
  BaseChangeControlBehaviour::ProcessFrame(clip, info, bound);
}

sequencer::ClipInstance& AlphaControlAsset::CreateInstance(sequencer::Graph& graph,
                                                           engine::GameObject* /*owner*/) {
  auto behaviour = std::make_unique<AlphaControlBehaviour>();
  behaviour->start = startAlpha;
  behaviour->dest = destAlpha;
  behaviour->originAlpha = originAlpha;
  behaviour->animationCurve = animationCurve;
  return graph.CreateInstance(std::move(behaviour));
}

}  // namespace Vexel
