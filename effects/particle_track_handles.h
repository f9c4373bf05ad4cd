#pragma once

#include "effects/handle_base.h"

namespace Vexel {

// A particle track: the target gets a particle behaviour and a sorting group (each when
// missing) sorted with the UI, and is bound itself.
class ParticleTrackHandle : public HandleBase {
 public:
  void CreateAsset(const TrackInfoStruct& infoStruct, const std::string& effectName,
                   VexelUnit* unit, VexelUnit* rootUnit, engine::GameObject* go,
                   VexelBehaviour* vexelBehaviour, const EffectStruct& effectStruct,
                   const Mox::Dravel::SignalReceiveCallback& signalReceiveCallback,
                   VexelUnit* parentUnit) override;
};

// A move-to track: as a particle track, and the target holds the movers' curve.
class MoveToDestHandle : public HandleBase {
 public:
  void CreateAsset(const TrackInfoStruct& infoStruct, const std::string& effectName,
                   VexelUnit* unit, VexelUnit* rootUnit, engine::GameObject* go,
                   VexelBehaviour* vexelBehaviour, const EffectStruct& effectStruct,
                   const Mox::Dravel::SignalReceiveCallback& signalReceiveCallback,
                   VexelUnit* parentUnit) override;
};

}  // namespace Vexel
