/*
 * Finds or makes the scene object that carries the SDK's routine component, trying the set name,
 * then the fallback, then an object of its own. The component is remembered in a Ref, so Init
 * returns it while it lives and searches again once it is gone.
 */
#include "platform_sdk/cv_coroutine_starter.h"

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"

namespace CorvelFramework {

std::string CVCoroutineStarterManager::name;
engine::Ref<CVCoroutineStarter> CVCoroutineStarterManager::instance_;

CVCoroutineStarter* CVCoroutineStarterManager::Init() {
  if (CVCoroutineStarter* host = instance_.get()) return host;
  engine::GameObject* object = engine::GameObject::Find(name);
  if (object == nullptr) object = engine::GameObject::Find(kFallbackName);
  if (object == nullptr) {
    engine::Debug::LogWarning("[Corvel]: neither \"" + name + "\" nor \"" + kFallbackName +
                              "\" is in the scene; the SDK's routines run on \"" + kOwnHostName +
                              "\"");
    object = engine::GameObject::Create(kOwnHostName);
    // Without this a scene load would destroy the host and end the routines running on it.
    engine::DontDestroyOnLoad(object);
  }
  instance_ = object->AddComponent<CVCoroutineStarter>();
  return instance_.get();
}

void CVCoroutineStarterManager::Reset() {
  name.clear();
  instance_ = nullptr;
}

}  // namespace CorvelFramework
