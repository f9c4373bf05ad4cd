#pragma once

#include <string>

#include "core/framework_delegates.h"
#include "effects/effect_struct.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"

namespace Vexel {

class VexelBehaviour;
class VexelUnit;

// Binds one described track of an effect: finds the entry's target below the effect object,
// makes sure it carries what the track kind drives and binds the track's output to it through
// the unit. One stateless handle per track kind. Main thread only.
class HandleBase {
 public:
  virtual ~HandleBase() = default;

  // `signalReceiveCallback` is empty for nested effects, `parentUnit` null for root ones.
  virtual void CreateAsset(const TrackInfoStruct& infoStruct, const std::string& effectName,
                           VexelUnit* unit, VexelUnit* rootUnit, engine::GameObject* go,
                           VexelBehaviour* vexelBehaviour, const EffectStruct& effectStruct,
                           const Mox::Dravel::SignalReceiveCallback& signalReceiveCallback,
                           VexelUnit* parentUnit);

  static engine::GameObject* GetGameObject(engine::Transform* parent,
                                           const std::string& gameObjectName,
                                           const std::string& effectName);
};

// A handle that only needs the target: the entry's target below the effect object `go`.
engine::GameObject* TargetOf(const TrackInfoStruct& infoStruct, engine::GameObject* go,
                             const std::string& effectName);

}  // namespace Vexel
