#pragma once

#include "effects/handle_base.h"

namespace Vexel {

// The engine's own track kinds and the effect-control track: bound to the target object or
// to a component of it.

class ActivationTrackHandle : public HandleBase {
 public:
  void CreateAsset(const TrackInfoStruct& infoStruct, const std::string& effectName,
                   VexelUnit* unit, VexelUnit* rootUnit, engine::GameObject* go,
                   VexelBehaviour* vexelBehaviour, const EffectStruct& effectStruct,
                   const Mox::Dravel::SignalReceiveCallback& signalReceiveCallback,
                   VexelUnit* parentUnit) override;
};

// Bound to the target, then again once the target has an animator.
class AnimationTrackHandle : public HandleBase {
 public:
  void CreateAsset(const TrackInfoStruct& infoStruct, const std::string& effectName,
                   VexelUnit* unit, VexelUnit* rootUnit, engine::GameObject* go,
                   VexelBehaviour* vexelBehaviour, const EffectStruct& effectStruct,
                   const Mox::Dravel::SignalReceiveCallback& signalReceiveCallback,
                   VexelUnit* parentUnit) override;
};

// Binds nothing: the track plays with what the sequence asset holds.
class AudioTrackHandle : public HandleBase {};

// Bound to the target's director, added when missing, which the track starts.
class RefEffectTrackHandle : public HandleBase {
 public:
  void CreateAsset(const TrackInfoStruct& infoStruct, const std::string& effectName,
                   VexelUnit* unit, VexelUnit* rootUnit, engine::GameObject* go,
                   VexelBehaviour* vexelBehaviour, const EffectStruct& effectStruct,
                   const Mox::Dravel::SignalReceiveCallback& signalReceiveCallback,
                   VexelUnit* parentUnit) override;
};

// Bound to a signal receiver on the effect object itself, whose reactions call the scripts'
// signal callback; nothing without one.
class SignalHandle : public HandleBase {
 public:
  void CreateAsset(const TrackInfoStruct& infoStruct, const std::string& effectName,
                   VexelUnit* unit, VexelUnit* rootUnit, engine::GameObject* go,
                   VexelBehaviour* vexelBehaviour, const EffectStruct& effectStruct,
                   const Mox::Dravel::SignalReceiveCallback& signalReceiveCallback,
                   VexelUnit* parentUnit) override;
};

}  // namespace Vexel
