#pragma once

#include "effects/handle_base.h"

namespace Vexel {

// A nested-effect track: bound to the target object (null when missing), whose nested effect
// named by the track's "SubEffect" clip is then built without playing and recorded on the unit.
class PlayableControlTrackHandle : public HandleBase {
 public:
  static constexpr const char* kSubEffectClip = "SubEffect";

  void CreateAsset(const TrackInfoStruct& infoStruct, const std::string& effectName,
                   VexelUnit* unit, VexelUnit* rootUnit, engine::GameObject* go,
                   VexelBehaviour* vexelBehaviour, const EffectStruct& effectStruct,
                   const Mox::Dravel::SignalReceiveCallback& signalReceiveCallback,
                   VexelUnit* parentUnit) override;
};

}  // namespace Vexel
