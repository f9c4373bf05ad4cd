#pragma once

#include <string>
#include <type_traits>

#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace engine {

class GameObject;
class Transform;

// A part of a scene object. Its object owns nothing of it; the engine owns both.
class Component : public Object {
 public:
  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const std::string& name() const override;
  void SetName(std::string name) override;

  template <class T>
  T* GetComponent() const;

 protected:
  Component() = default;

 private:
  friend class Engine;
  GameObject* gameObject_ = nullptr;
};

// A component with the frame life cycle. Handlers run on the main thread:
// Awake when added, Start once before its first frame, then FixedUpdate per fixed step, Update and
// LateUpdate per frame (while enabled and its object is active), OnApplicationPause and
// OnApplicationQuit when the application delivers them, OnDestroy when destroyed.
class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  // Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const { return enabled_ && objectActive_; }

  // Runs the routine's first segment now; later segments resume as the frame steps.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle handle);
  void StopAllCoroutines();

  // The life-cycle handlers. Public so the engine can tell, when a component is added, which of
  // them its type overrides: only those are called each frame.
  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  virtual void OnDestroy() {}

  enum Handler : unsigned {
    kStart = 1,
    kUpdate = 2,
    kLateUpdate = 4,
    kFixedUpdate = 8,
    kAllHandlers = kStart | kUpdate | kLateUpdate | kFixedUpdate,
  };

 protected:
  Behaviour() = default;

 private:
  friend class Engine;
  friend class GameObject;
  // Started, alive, enabled and on an active object: what the frame loop asks of every component
  // each frame. Combined with & rather than &&, so that costs one branch, not four.
  bool runsFrameHandlers() const { return started_ & !destroyed() & enabled_ & objectActive_; }
  // Asks for the memory the frame loop reads (the vtable pointer, the frame state) ahead of use.
  void PrefetchFrameState() const {
    __builtin_prefetch(this);
    __builtin_prefetch(&started_);
  }

  unsigned handlers_ = kAllHandlers;
  bool enabled_ = true;
  // The object's activeInHierarchy, kept here so the frame loop reads one object, not two.
  bool objectActive_ = true;
  bool awoken_ = false;
  bool started_ = false;
};

// Which frame handlers T overrides. A handler declared where it cannot be named from here
// (protected or private in T) counts as overridden.
template <class T>
constexpr unsigned FrameHandlersOf() {
  using Plain = void (Behaviour::*)();
  unsigned mask = 0;
  if constexpr (!requires { requires std::is_same_v<decltype(&T::Start), Plain>; }) {
    mask |= Behaviour::kStart;
  }
  if constexpr (!requires { requires std::is_same_v<decltype(&T::Update), Plain>; }) {
    mask |= Behaviour::kUpdate;
  }
  if constexpr (!requires { requires std::is_same_v<decltype(&T::LateUpdate), Plain>; }) {
    mask |= Behaviour::kLateUpdate;
  }
  if constexpr (!requires { requires std::is_same_v<decltype(&T::FixedUpdate), Plain>; }) {
    mask |= Behaviour::kFixedUpdate;
  }
  return mask;
}

}  // namespace engine
