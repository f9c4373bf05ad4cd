/*
 * Forwards component calls to where the state lives: transform and name to the owning scene
 * object, coroutines to the current engine, which must exist or the call throws. Without an owner,
 * transform is null and a new name is dropped.
 */
#include "platform/engine/component.h"

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace engine {

Transform* Component::transform() const {
  return gameObject_ ? gameObject_->transform() : nullptr;
}

const std::string& Component::name() const {
  return gameObject_ ? gameObject_->name() : Object::name();
}

void Component::SetName(std::string name) {
  if (gameObject_) gameObject_->SetName(std::move(name));
}

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
  // The behaviour is passed as the routine's owner, which is how StopAllCoroutines and the
  // engine's destroy path find it.
  return Engine::Current().routines().Start(this, std::move(routine));
}

void Behaviour::StopCoroutine(RoutineHandle handle) {
  Engine::Current().routines().Stop(handle);
}

void Behaviour::StopAllCoroutines() {
  Engine::Current().routines().StopAll(this);
}

}  // namespace engine
