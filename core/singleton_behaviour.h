#pragma once

#include <mutex>

#include "core/type_name.h"
#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"

namespace Mox::Dravel {

// Base of components that exist once in the loaded scenes: Instance() finds the T or makes an
// object for it, kept across scene loads; a later duplicate is removed. Instance() may be called
// from any thread (search and creation are serialised per T); the handlers run on the main
// thread.
template <class T>
class SingletonBehaviour : public engine::Behaviour {
 public:
  static constexpr const char* kDestroyedWarning =
      "{0} instance already destroyed on application quit.";
  static constexpr const char* kRepeatedError =
      "{0} instance repeated on object {1}; the duplicate component is removed.";

  // None once the instance was destroyed at application quit.
  static T* Instance() {
    if (isDestroy_) {
      engine::Debug::LogFormat(engine::LogType::Warning, kDestroyedWarning, TypeName<T>::value);
      return nullptr;
    }
    // Recursive: a T's creation handlers may read Instance() again on the same thread.
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (T* existing = _instance.get()) return existing;
    T* found = engine::FindObjectOfType<T>();
    if (found == nullptr) {
      found =
          engine::GameObject::Create(std::string(TypeName<T>::value))->template AddComponent<T>();
    }
    _instance = found;
    return found;
  }

  static bool IsAwake() { return isAwake_; }
  static bool IsStart() { return isStart_; }
  static bool IsDestroy() { return isDestroy_; }

  void Awake() override {
    T* self = static_cast<T*>(this);
    T* current = _instance.get();
    if (current == nullptr) {
      _instance = self;
      engine::DontDestroyOnLoad(gameObject());
    } else if (current != self) {
      InstanceRepeated();
      return;
    }
    if (!isAwake_) {
      AfterAwake();
      isAwake_ = true;
    }
  }

  void Start() override {
    if (isStart_) return;
    AfterStart();
    isStart_ = true;
  }

  void Update() override { AfterUpdate(); }
  void LateUpdate() override { AfterLateUpdate(); }

  void OnDestroy() override {
    if (_instance.get() != static_cast<T*>(this)) return;
    // Only an instance whose object carries every don't-save flag counts as gone for good.
    if ((gameObject()->hideFlags() & engine::HideFlags::DontSave) != engine::HideFlags::DontSave) {
      return;
    }
    isDestroy_ = true;
    AfterDestroy();
  }

 protected:
  SingletonBehaviour() = default;

  virtual void AfterAwake() {}
  virtual void AfterStart() {}
  virtual void AfterUpdate() {}
  virtual void AfterLateUpdate() {}
  virtual void AfterDestroy() {}
  virtual void InstanceRepeated() {
    engine::Debug::LogFormat(engine::LogType::Error, kRepeatedError, TypeName<T>::value,
                             gameObject()->name());
    engine::Destroy(this);
  }

 private:
  static inline engine::Ref<T> _instance;
  static inline std::recursive_mutex _lock;
  static inline bool isAwake_ = false;
  static inline bool isStart_ = false;
  static inline bool isDestroy_ = false;
};

}  // namespace Mox::Dravel
