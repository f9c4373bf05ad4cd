#pragma once

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace Mox::Dravel {

// Base of components that live on the first-scene object "PersistRoot": instance() adds the T
// there on first use. Main thread only.
template <class T>
class MonoSingleton : public engine::Behaviour {
 public:
  static constexpr const char* kPersistRootName = "PersistRoot";

  // None while "PersistRoot" does not exist; a T already on it is not looked for.
  static T* instance() {
    if (T* existing = s_instance.get()) return existing;
    if (!s_persistGo) s_persistGo = engine::GameObject::Find(kPersistRootName);
    if (engine::GameObject* root = s_persistGo.get()) s_instance = root->AddComponent<T>();
    return s_instance.get();
  }

 protected:
  MonoSingleton() = default;

 private:
  static inline engine::Ref<T> s_instance;
  static inline engine::Ref<engine::GameObject> s_persistGo;
};

}  // namespace Mox::Dravel
