#pragma once

#include <string>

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
  bool isActiveAndEnabled() const;

  // Runs the routine's first segment now; later segments resume as the frame steps.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle handle);
  void StopAllCoroutines();

 protected:
  Behaviour() = default;

  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  virtual void OnDestroy() {}

 private:
  friend class Engine;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
};

}  // namespace engine
