/*
 * Builds the effect nested in one track of a parent effect. The target is bound first, then the
 * clip's text is parsed, the nested timeline added under the root unit and its info recorded on
 * the unit. Every step needs the result of the one before, so the method returns at the first that
 * fails.
 */
#include "effects/playable_control_track_handle.h"

#include "effects/playable_control_asset.h"
#include "effects/vexel_helper.h"
#include "effects/vexel_unit.h"
#include "platform/engine/log.h"

namespace Vexel {

void PlayableControlTrackHandle::CreateAsset(
    const TrackInfoStruct& infoStruct, const std::string& effectName, VexelUnit* unit,
    VexelUnit* rootUnit, engine::GameObject* go, VexelBehaviour* /*vexelBehaviour*/,
    const EffectStruct& /*effectStruct*/,
    const Mox::Dravel::SignalReceiveCallback& /*signalReceiveCallback*/,
    VexelUnit* /*parentUnit*/) {
  engine::GameObject* target = TargetOf(infoStruct, go, effectName);
  // Done before the null check, so a missing target still sets the track's binding, to null.
  unit->SetBinding(infoStruct.trackName, target);
  if (target == nullptr) return;
  auto* clip = unit->GetClip<PlayableControlAsset>(infoStruct.trackName, kSubEffectClip);
  if (clip == nullptr) return;
  engine::TextAsset* description = clip->effectAsset.get();
  if (description == nullptr) return;
  EffectStructReading nested = ReadEffectStruct(description->text());
  // Only unreadable text is logged here; a missing target, clip or description returns without a
  // message.
  if (!nested.effect) {
    engine::Debug::LogError(
        engine::Format(VexelHelper::kUnreadableLog, description->name(), nested.error));
    return;
  }
  const std::string& nestedName = description->name();
  // The info below is recorded only after this succeeds, so a refused timeline leaves no record on
  // the unit.
  if (!VexelHelper::AddSubTimeline(nestedName, target, rootUnit, unit, *nested.effect,
                                   clip->playableAsset.get())) {
    return;
  }
  unit->AddSubEffectInfo(target, *nested.effect, nestedName);
}

}  // namespace Vexel
