#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/main_thread_queue.h"
#include "platform/engine/object.h"
#include "platform/engine/routine_scheduler.h"
#include "platform/engine/scene.h"

namespace engine {

class WorkerPool;
class WebRequestPump;

// Hooks that other parts of the platform run at fixed points of the frame.
enum class FramePhase {
  BeforeUpdate,     // after the continuations and web requests, before the frame handlers
  AfterUpdate,      // after the routines resumed: per-frame steps of clients and the UI stage
  Sequencing,       // after the AfterUpdate hooks, before the late handlers: the directors
  AfterLateUpdate,  // after the late frame handlers, before the end of the frame
};

// The headless engine: it owns every object, steps the frame and delivers the application's
// pause and quit. One exists at a time (tests build their own); the thread that builds it and
// calls Step is the main thread.
//
// One Step(dt), in this order:
//  1. time advances (scaled delta capped at Time::maximumDeltaTime), frame count + 1, input edges
//  2. main-thread continuations posted since the last frame run, then web requests are polled
//  3. BeforeUpdate hooks
//  4. Start of components added since, whose object is active (creation order)
//  5. FixedUpdate for each fixed step that the scaled time covers
//  6. Update of every started, enabled, active component (creation order)
//  7. routines resume: next frame, seconds, real-time seconds, predicates, operations
//  8. AfterUpdate hooks (the UI stage steps here), then Sequencing hooks (the sequencer's directors)
//  9. LateUpdate (creation order), then AfterLateUpdate hooks (the render pipeline renders its
//     cameras in one of them), then the immediate-mode GUI pass (gui.h)
// 10. routines waiting for the end of the frame resume
// 11. objects given to Destroy are destroyed; destroyed objects' memory is released
class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static Engine* TryCurrent();

  void Step(double deltaSeconds);
  void DeliverPause(bool paused);
  // Quit handlers of every component, then the small-value store is saved.
  void DeliverQuit();

  template <class T, class... Args>
  T* CreateObject(Args&&... args);
  void Destroy(Object* object);
  void DestroyImmediate(Object* object);
  void DontDestroyOnLoad(Object* object);
  // A copy of the object tree in the active scene (under parent, keeping the local values, when
  // given), named as the original + "(Clone)". Components are made and their fields copied
  // through the type registry; references into the copied tree point into the copy. Their
  // created handlers run once the whole copy is built. Components of unregistered types are
  // left out, with a warning.
  GameObject* Instantiate(GameObject* original, Transform* parent = nullptr);

  // Every live object in creation order, templates and assets included.
  std::vector<Object*> AllObjects() const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

  // Any thread.
  void PostToMainThread(std::function<void()> action) { continuations_.Post(std::move(action)); }
  WorkerPool& workers();
  WebRequestPump& webRequests() { return *webRequests_; }
  RoutineScheduler& routines() { return routines_; }

  int AddFrameStep(FramePhase phase, std::function<void()> step);
  void RemoveFrameStep(int id);

  Scene* activeScene() { return &activeScene_; }
  Scene* keptScene() { return &keptScene_; }
  void LoadScene(const std::string& name);
  int sceneLoadCount() const { return sceneLoadCount_; }

 private:
  friend class GameObject;
  friend class Behaviour;

  Object* Register(std::shared_ptr<Object> object);
  Component* Attach(GameObject* owner, std::shared_ptr<Component> component, unsigned frameHandlers,
                    bool startLifeCycle = true);
  void StartLifeCycle(Behaviour* behaviour);
  void CollectForDestroy(GameObject* object, std::vector<GameObject*>& order);
  void DestroyGameObject(GameObject* object);
  void DestroyComponent(Component* component, bool detach);
  void Retire(Object* object);
  struct CopyPlan;
  GameObject* CopyTree(GameObject* original, Transform* parent, CopyPlan& plan);
  void RunHandler(Behaviour* behaviour, void (Behaviour::*handler)());
  void RunStarts();
  void RunFixedSteps();
  void RunEach(const std::vector<Behaviour*>& behaviours, void (Behaviour::*handler)());
  void RunFrameSteps(FramePhase phase);
  void ReleaseDestroyed();
  bool Visible(const Object* object, bool includeInactive) const;

  std::map<int, std::shared_ptr<Object>> objects_;
  // Every behaviour, and those whose type overrides each frame handler, in creation order.
  std::vector<Behaviour*> behaviours_;
  std::vector<Behaviour*> updates_;
  std::vector<Behaviour*> lateUpdates_;
  std::vector<Behaviour*> fixedUpdates_;
  std::vector<Behaviour*> pendingStarts_;
  std::vector<Object*> pendingDestroys_;
  std::vector<std::shared_ptr<Object>> graveyard_;
  struct FrameStep {
    int id;
    FramePhase phase;
    std::function<void()> step;
  };
  std::vector<FrameStep> frameSteps_;
  int nextFrameStepId_ = 1;
  int nextInstanceId_ = 1;
  Scene activeScene_{"Main", 1, false};
  Scene keptScene_{"DontDestroyOnLoad", 2, true};
  int nextSceneHandle_ = 3;
  int sceneLoadCount_ = 0;
  MainThreadQueue continuations_;
  RoutineScheduler routines_;
  std::unique_ptr<WorkerPool> workers_;
  std::unique_ptr<WebRequestPump> webRequests_;
};

// The usual short forms, on the current engine.
inline void Destroy(Object* object) {
  Engine::Current().Destroy(object);
}
inline void DestroyImmediate(Object* object) {
  Engine::Current().DestroyImmediate(object);
}
inline void DontDestroyOnLoad(Object* object) {
  Engine::Current().DontDestroyOnLoad(object);
}
inline GameObject* Instantiate(GameObject* original, Transform* parent = nullptr) {
  return Engine::Current().Instantiate(original, parent);
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  return Engine::Current().FindObjectOfType<T>(includeInactive);
}

template <class T, class... Args>
T* Engine::CreateObject(Args&&... args) {
  static_assert(std::is_base_of_v<Object, T> && !std::is_base_of_v<Component, T>);
  return static_cast<T*>(Register(std::make_shared<T>(std::forward<Args>(args)...)));
}

template <class T>
T* Engine::FindObjectOfType(bool includeInactive) const {
  for (const auto& [id, object] : objects_) {
    if (auto* match = dynamic_cast<T*>(object.get()); match && Visible(match, includeInactive)) {
      return match;
    }
  }
  return nullptr;
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> found;
  for (const auto& [id, object] : objects_) {
    if (auto* match = dynamic_cast<T*>(object.get()); match && Visible(match, includeInactive)) {
      found.push_back(match);
    }
  }
  return found;
}

}  // namespace engine
