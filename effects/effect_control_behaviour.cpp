/*
 * Turns clip callbacks into a start of the bound director. ProcessFrame caches that director and
 * OnPlay plays whatever is cached by then, so the order of the two callbacks decides whether a
 * start has an effect. Both first make sure that the parent director is known.
 */
#include "effects/effect_control_behaviour.h"

#include "platform/engine/log.h"
#include "platform/sequencer/graph.h"

namespace Vexel {

void EffectControlBehaviour::FindParent(const sequencer::ClipInstance& clip) {
  // Entry time is taken once per parent found: a clip first entered at 0 keeps 0 when the parent
  // loops, so ProcessFrame goes on refusing it.
  if (parentDirector) return;
  parentDirector = clip.graph().resolver();
  if (sequencer::Director* parent = parentDirector.get()) enterTrackTime = parent->time();
}

void EffectControlBehaviour::OnGraphStart(sequencer::ClipInstance& /*clip*/) {
  engine::Debug::Log(kGraphStartLog);
}

void EffectControlBehaviour::OnPlay(sequencer::ClipInstance& clip,
                                    const sequencer::FrameInfo& /*info*/) {
  FindParent(clip);
  sequencer::Director* parent = parentDirector.get();
  // A graph that resolves to no director counts as playing.
  const bool parentPlays = parent == nullptr || parent->state() == sequencer::PlayState::Playing;
  if (sequencer::Director* owner = curOwnerDirector.get(); parentPlays && owner != nullptr) {
    owner->Play();
  }
}

void EffectControlBehaviour::OnPause(sequencer::ClipInstance& /*clip*/,
                                     const sequencer::FrameInfo& /*info*/) {
  engine::Debug::Log(kPauseLog);
}

void EffectControlBehaviour::ProcessFrame(sequencer::ClipInstance& clip,
                                          const sequencer::FrameInfo& /*info*/,
                                          engine::Object* bound) {
  FindParent(clip);
  if (!(enterTrackTime > 0)) return;
  // A bound object that is no director casts to null, so the next frame tries again.
  if (!curOwnerDirector) curOwnerDirector = dynamic_cast<sequencer::Director*>(bound);
}

}  // namespace Vexel
