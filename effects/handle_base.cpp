/*
 * Holds what the track handles share: a binding step that does nothing until a handle overrides
 * it, and the target lookup, which is passed on to VexelHelper so that handles need not know it.
 */
#include "effects/handle_base.h"

#include "effects/vexel_helper.h"

namespace Vexel {

// A handle without its own override binds nothing and reports no error.
void HandleBase::CreateAsset(const TrackInfoStruct& /*infoStruct*/,
                             const std::string& /*effectName*/, VexelUnit* /*unit*/,
                             VexelUnit* /*rootUnit*/, engine::GameObject* /*go*/,
                             VexelBehaviour* /*vexelBehaviour*/,
                             const EffectStruct& /*effectStruct*/,
                             const Mox::Dravel::SignalReceiveCallback& /*signalReceiveCallback*/,
                             VexelUnit* /*parentUnit*/) {}

engine::GameObject* HandleBase::GetGameObject(engine::Transform* parent,
                                              const std::string& gameObjectName,
                                              const std::string& effectName) {
  return VexelHelper::GetGameObject(parent, gameObjectName, effectName);
}

engine::GameObject* TargetOf(const TrackInfoStruct& infoStruct, engine::GameObject* go,
                             const std::string& effectName) {
  // Checked before the transform is read, so a missing or destroyed effect object gives null,
  // which callers have to expect.
  if (!engine::Alive(go)) return nullptr;
  return HandleBase::GetGameObject(go->transform(), infoStruct.gameObjectName, effectName);
}

}  // namespace Vexel
