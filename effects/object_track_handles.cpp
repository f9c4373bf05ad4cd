/*
 * Each handle connects one track of an effect to a scene object by storing a binding under the
 * track's name on the unit. The activation, animation and effect-control handles look their object
 * up through TargetOf, while the signal handle works on the effect object it is given. They differ
 * in what a failed lookup does: some leave the binding alone, one writes null.
 */
#include "effects/object_track_handles.h"

#include "effects/vexel_unit.h"
#include "platform/engine/animator.h"
#include "platform/sequencer/director.h"
#include "platform/sequencer/signal_receiver.h"

namespace Vexel {

void ActivationTrackHandle::CreateAsset(const TrackInfoStruct& infoStruct,
                                        const std::string& effectName, VexelUnit* unit,
                                        VexelUnit* /*rootUnit*/, engine::GameObject* go,
                                        VexelBehaviour* /*vexelBehaviour*/,
                                        const EffectStruct& /*effectStruct*/,
                                        const Mox::Dravel::SignalReceiveCallback& /*signal*/,
                                        VexelUnit* /*parentUnit*/) {
  if (engine::GameObject* target = TargetOf(infoStruct, go, effectName)) {
    unit->SetBinding(infoStruct.trackName, target);
  }
}

void AnimationTrackHandle::CreateAsset(const TrackInfoStruct& infoStruct,
                                       const std::string& effectName, VexelUnit* unit,
                                       VexelUnit* /*rootUnit*/, engine::GameObject* go,
                                       VexelBehaviour* /*vexelBehaviour*/,
                                       const EffectStruct& /*effectStruct*/,
                                       const Mox::Dravel::SignalReceiveCallback& /*signal*/,
                                       VexelUnit* /*parentUnit*/) {
  engine::GameObject* target = TargetOf(infoStruct, go, effectName);
  // Without a target this call neither binds the track nor adds an animator.
  if (target == nullptr) return;
  unit->SetBinding(infoStruct.trackName, target);
  // GetOrAddComponent keeps an animator the target already has, so its setup survives.
  target->GetOrAddComponent<engine::Animator>();
  unit->SetBinding(infoStruct.trackName, target);
}

void RefEffectTrackHandle::CreateAsset(const TrackInfoStruct& infoStruct,
                                       const std::string& effectName, VexelUnit* unit,
                                       VexelUnit* /*rootUnit*/, engine::GameObject* go,
                                       VexelBehaviour* /*vexelBehaviour*/,
                                       const EffectStruct& /*effectStruct*/,
                                       const Mox::Dravel::SignalReceiveCallback& /*signal*/,
                                       VexelUnit* /*parentUnit*/) {
  engine::GameObject* target = TargetOf(infoStruct, go, effectName);
  // A missing target still writes a binding here, a null one, whereas the activation and animation
  // tracks skip the call.
  unit->SetBinding(infoStruct.trackName,
                   target != nullptr ? target->GetOrAddComponent<sequencer::Director>() : nullptr);
}

void SignalHandle::CreateAsset(const TrackInfoStruct& infoStruct, const std::string& /*effectName*/,
                               VexelUnit* unit, VexelUnit* /*rootUnit*/, engine::GameObject* go,
                               VexelBehaviour* /*vexelBehaviour*/,
                               const EffectStruct& /*effectStruct*/,
                               const Mox::Dravel::SignalReceiveCallback& signalReceiveCallback,
                               VexelUnit* /*parentUnit*/) {
  // Both conditions are tested before the receiver is fetched, so an effect played without a
  // callback gets no receiver component.
  if (!signalReceiveCallback || !engine::Alive(go)) return;
  auto* receiver = go->GetOrAddComponent<sequencer::SignalReceiver>();
  unit->SetBinding(infoStruct.trackName, receiver);
  // The same receiver goes into both calls: the binding ties it to the track, and this one ties it
  // to the callback. Changing one without the other would separate the track from the scripts.
  unit->BindSignalReceiver(receiver, signalReceiveCallback);
}

}  // namespace Vexel
