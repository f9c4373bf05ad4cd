/*
 * Owns the scene's objects and runs them frame by frame. An object enters through Register or
 * Attach, gets its handlers called from Step in a fixed order, and leaves through Destroy at the
 * end of a frame or DestroyImmediate at once. The handler lists hold raw pointers, so destroyed
 * objects move to a graveyard and are freed only after those lists have been purged. One engine
 * can exist at a time; creating it resets the static facades and makes the calling thread the main
 * thread.
 */
#include "platform/engine/engine.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "platform/engine/application.h"
#include "platform/engine/clipboard.h"
#include "platform/engine/gui.h"
#include "platform/engine/input.h"
#include "platform/engine/local_clock.h"
#include "platform/engine/log.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/player_prefs.h"
#include "platform/engine/process.h"
#include "platform/engine/profiler_recorder.h"
#include "platform/engine/random.h"
#include "platform/engine/resources.h"
#include "platform/engine/screen.h"
#include "platform/engine/screen_capture.h"
#include "platform/engine/system_info.h"
#include "platform/engine/time.h"
#include "platform/engine/web_request_pump.h"
#include "platform/engine/worker_pool.h"

namespace engine {
namespace {

std::atomic<Engine*> currentEngine{nullptr};

// Fixed steps one frame may run, so a long frame cannot spiral.
constexpr int kMaxFixedStepsPerFrame = 10;

// How far ahead of the running handler the frame loop asks for a component's memory: each
// component is an allocation of its own, and a frame with many would otherwise wait on every one.
constexpr std::size_t kPrefetchAhead = 16;

// The facades keep their state in statics, so a new engine has to clear what an earlier one in the
// process left there.
void ResetFacades() {
  Time::Reset();
  Application::Reset();
  Screen::Reset();
  SystemInfo::Reset();
  PlayerPrefs::Reset();
  Input::Reset();
  Random::Reset();
  Clipboard::Reset();
  Process::Reset();
  ProfilerRecorder::Reset();
  GUI::Reset();
  Resources::Reset();
  GC::Reset();
  LocalClock::Reset();
  ScreenCapture::Reset();
}

}  // namespace

Engine::Engine() {
  Engine* expected = nullptr;
  // Claims the slot before touching shared state, so a second engine throws without resetting the
  // facades under the first.
  if (!currentEngine.compare_exchange_strong(expected, this)) {
    throw std::logic_error("an engine already exists");
  }
  MainThread::Set(std::this_thread::get_id());
  ResetFacades();
  webRequests_ = std::make_unique<WebRequestPump>();
}

Engine::~Engine() {
  // Scene objects go first, with their handlers, while everything they may touch still exists.
  std::vector<GameObject*> roots;
  // Roots are collected first, because destroying erases from objects_ and would break this loop.
  for (const auto& [id, object] : objects_) {
    auto* gameObject = dynamic_cast<GameObject*>(object.get());
    if (gameObject && Alive(gameObject) && gameObject->transform()->parent() == nullptr) {
      roots.push_back(gameObject);
    }
  }
  for (GameObject* root : roots) DestroyImmediate(root);
  // What is left, such as assets, is only marked here, so a late continuation that checks sees it
  // as destroyed.
  for (const auto& [id, object] : objects_) object->destroyed_ = true;
  routines_.Clear();
  // Workers are joined before the drain, so anything a finishing job has queued is drained too.
  if (workers_) workers_->Join();
  continuations_.Drain();
  webRequests_.reset();
  for (auto* list : {&behaviours_, &updates_, &lateUpdates_, &fixedUpdates_, &pendingStarts_}) {
    list->clear();
  }
  graveyard_.clear();
  objects_.clear();
  // Cleared last, so destructors and handlers that ask for the current engine still find it.
  currentEngine.store(nullptr);
}

Engine& Engine::Current() {
  Engine* engine = currentEngine.load();
  if (engine == nullptr) throw std::logic_error("no engine is running");
  return *engine;
}

Engine* Engine::TryCurrent() {
  return currentEngine.load();
}

WorkerPool& Engine::workers() {
  if (!workers_) {
    // hardware_concurrency may return 0 when it is unknown, which the clamp turns into 2; 16 cores
    // give 4.
    int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 4u));
    workers_ = std::make_unique<WorkerPool>(threads);
  }
  return *workers_;
}

Object* Engine::Register(std::shared_ptr<Object> object) {
  object->instanceId_ = nextInstanceId_++;
  Object* raw = object.get();
  objects_.emplace(raw->instanceId_, std::move(object));
  return raw;
}

// The owner, the handler mask and the active flag are set before Awake, which may rely on them.
// Components of a template are registered and attached but join no handler list, so their handlers
// do not run.
Component* Engine::Attach(GameObject* owner, std::shared_ptr<Component> component,
                          unsigned frameHandlers, bool startLifeCycle) {
  component->gameObject_ = owner;
  Register(component);
  owner->components_.push_back(component);
  auto* behaviour = dynamic_cast<Behaviour*>(component.get());
  if (behaviour != nullptr) {
    behaviour->handlers_ = frameHandlers;
    behaviour->objectActive_ = owner->activeInHierarchy();
  }
  if (behaviour != nullptr && startLifeCycle && !owner->isTemplate()) StartLifeCycle(behaviour);
  return component.get();
}

// Every behaviour goes to pendingStarts_, even without a Start of its own, because RunStarts also
// sets started_, and the frame handlers are skipped until then. awoken_ is set before the call, so
// OnDestroy still follows when Awake throws.
void Engine::StartLifeCycle(Behaviour* behaviour) {
  const unsigned handlers = behaviour->handlers_;
  behaviours_.push_back(behaviour);
  if (handlers & Behaviour::kUpdate) updates_.push_back(behaviour);
  if (handlers & Behaviour::kLateUpdate) lateUpdates_.push_back(behaviour);
  if (handlers & Behaviour::kFixedUpdate) fixedUpdates_.push_back(behaviour);
  pendingStarts_.push_back(behaviour);
  behaviour->awoken_ = true;
  RunHandler(behaviour, &Behaviour::Awake);
}

// A std::exception ends this one call and is logged against the behaviour; the rest of the frame
// goes on.
void Engine::RunHandler(Behaviour* behaviour, void (Behaviour::*handler)()) {
  try {
    (behaviour->*handler)();
  } catch (const std::exception& error) {
    Debug::LogException(error, behaviour);
  }
}

void Engine::Step(double deltaSeconds) {
  MainThread::Set(std::this_thread::get_id());
  Time::State& time = Time::state();
  const double unscaled = deltaSeconds < 0 ? 0 : deltaSeconds;
  time.unscaledDeltaTime = static_cast<float>(unscaled);
  // The cap applies before the scale. With a maximum of 0.1 and a scale of 0.5, a frame of 2
  // seconds gives a deltaTime of 0.05 but an unscaledDeltaTime of 2.
  time.deltaTime =
      static_cast<float>(std::min(unscaled, double(time.maximumDeltaTime)) * time.timeScale);
  time.time += time.deltaTime;
  time.unscaledTime += unscaled;
  time.realtime += unscaled;
  time.frameCount += 1;
  Input::BeginFrame();

  continuations_.Drain();
  webRequests_->Poll();
  RunFrameSteps(FramePhase::BeforeUpdate);
  // Starts come before the fixed steps and updates, which skip a behaviour that has not started.
  RunStarts();
  RunFixedSteps();
  RunEach(updates_, &Behaviour::Update);
  routines_.Resume(false);
  RunFrameSteps(FramePhase::AfterUpdate);
  RunFrameSteps(FramePhase::Sequencing);
  RunEach(lateUpdates_, &Behaviour::LateUpdate);
  RunFrameSteps(FramePhase::AfterLateUpdate);
  GUI::RunPass();
  routines_.Resume(true);

  std::vector<Object*> destroys;
  // Swapped out first: an OnDestroy may call Destroy, and that object then waits for the next
  // frame instead of growing the list being walked.
  destroys.swap(pendingDestroys_);
  for (Object* object : destroys) DestroyImmediate(object);
  ReleaseDestroyed();
}

void Engine::RunStarts() {
  // A Start may add components; they start in this pass too, after the earlier ones.
  std::vector<Behaviour*> waiting;
  // Indexed, with the size read again each time, because a Start can make the vector grow and
  // move.
  for (std::size_t i = 0; i < pendingStarts_.size(); ++i) {
    Behaviour* behaviour = pendingStarts_[i];
    if (behaviour->destroyed()) continue;
    if (!behaviour->isActiveAndEnabled()) {
      waiting.push_back(behaviour);
      continue;
    }
    // Set before the call, so a Start that throws is not tried again.
    behaviour->started_ = true;
    if (behaviour->handlers_ & Behaviour::kStart) RunHandler(behaviour, &Behaviour::Start);
  }
  // Disabled and inactive behaviours stay pending for a later frame; destroyed ones drop out.
  pendingStarts_.swap(waiting);
}

// Turns variable frames into equal steps. With a fixed step of 0.02, a deltaTime of 0.05 runs two
// steps and carries about 0.01 over to the next frame.
void Engine::RunFixedSteps() {
  Time::State& time = Time::state();
  time.fixedAccumulator += time.deltaTime;
  for (int step = 0; step < kMaxFixedStepsPerFrame && time.fixedAccumulator >= time.fixedDeltaTime;
       ++step) {
    time.fixedAccumulator -= time.fixedDeltaTime;
    time.fixedTime += time.fixedDeltaTime;
    RunEach(fixedUpdates_, &Behaviour::FixedUpdate);
  }
  // After the step cap, the backlog is cut to one step. An accumulator of 0.33 with steps of 0.02
  // runs ten, and the remaining 0.13 becomes 0.02.
  time.fixedAccumulator = std::min(time.fixedAccumulator, double(time.fixedDeltaTime));
}

void Engine::RunEach(const std::vector<Behaviour*>& behaviours, void (Behaviour::*handler)()) {
  // Components added by a handler wait for the next frame: they have not started.
  const std::size_t count = behaviours.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i + kPrefetchAhead < count) behaviours[i + kPrefetchAhead]->PrefetchFrameState();
    // A behaviour destroyed earlier in the frame is still listed, but its memory is held in the
    // graveyard, so the check below can read it and skip it.
    Behaviour* behaviour = behaviours[i];
    if (behaviour->runsFrameHandlers()) [[likely]] {
      RunHandler(behaviour, handler);
    }
  }
}

void Engine::RunFrameSteps(FramePhase phase) {
  // Steps may add or remove steps: run a copy.
  std::vector<std::function<void()>> steps;
  for (const FrameStep& step : frameSteps_) {
    if (step.phase == phase) steps.push_back(step.step);
  }
  for (auto& step : steps) {
    try {
      step();
    } catch (const std::exception& error) {
      Debug::LogException(error);
    }
  }
}

int Engine::AddFrameStep(FramePhase phase, std::function<void()> step) {
  frameSteps_.push_back({nextFrameStepId_, phase, std::move(step)});
  return nextFrameStepId_++;
}

// A step removed by an earlier step of the same phase still runs in that frame, since the phase
// works on its copy.
void Engine::RemoveFrameStep(int id) {
  std::erase_if(frameSteps_, [id](const FrameStep& step) { return step.id == id; });
}

// Told to disabled, inactive and not yet started behaviours as well. Those added by a handler
// during the loop are left out. RunHandler takes only handlers without arguments, hence the
// separate try.
void Engine::DeliverPause(bool paused) {
  Application::SetPaused(paused);
  const std::size_t count = behaviours_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Behaviour* behaviour = behaviours_[i];
    if (behaviour->destroyed()) continue;
    try {
      behaviour->OnApplicationPause(paused);
    } catch (const std::exception& error) {
      Debug::LogException(error, behaviour);
    }
  }
}

void Engine::DeliverQuit() {
  const std::size_t count = behaviours_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (!behaviours_[i]->destroyed()) RunHandler(behaviours_[i], &Behaviour::OnApplicationQuit);
  }
  // Saved after the handlers, so preferences they set while quitting are kept.
  PlayerPrefs::Save();
}

// Only marks and queues: the object stays alive until the end of the step. The pending flag keeps
// a second call from queueing it twice.
void Engine::Destroy(Object* object) {
  if (!Alive(object) || object->destroyPending_) return;
  object->destroyPending_ = true;
  pendingDestroys_.push_back(object);
}

// Handlers run and the object counts as destroyed on return, but its memory stays until
// ReleaseDestroyed. A transform is refused, as it goes only with its object.
void Engine::DestroyImmediate(Object* object) {
  if (!Alive(object)) return;
  if (auto* gameObject = dynamic_cast<GameObject*>(object)) {
    DestroyGameObject(gameObject);
  } else if (auto* component = dynamic_cast<Component*>(object)) {
    if (dynamic_cast<Transform*>(component) != nullptr) {
      Debug::LogError("Destroying the transform component is not permitted; destroy the object.");
      return;
    }
    DestroyComponent(component, true);
  } else {
    object->destroyed_ = true;
    Retire(object);
  }
}

// Depth first, parents before children: A with children B and C, where B has D, gives A, B, D, C.
void Engine::CollectForDestroy(GameObject* object, std::vector<GameObject*>& order) {
  order.push_back(object);
  for (Transform* child : object->transform()->children()) {
    CollectForDestroy(child->gameObject(), order);
  }
}

void Engine::DestroyGameObject(GameObject* object) {
  // The whole tree hears OnDestroy while every part of it is still alive, parents first; then all
  // of it is gone at once.
  std::vector<GameObject*> tree;
  CollectForDestroy(object, tree);
  // Marked up front, so a Destroy called on a member from an OnDestroy handler does not queue it
  // again.
  for (GameObject* member : tree) member->destroyPending_ = true;
  for (GameObject* member : tree) {
    // A copy, because an OnDestroy may destroy a sibling component at once, which erases it from
    // the member's own list.
    std::vector<std::shared_ptr<Component>> components = member->components_;
    for (const auto& component : components) DestroyComponent(component.get(), false);
  }
  // Only the top needs detaching from a surviving parent; the links below it go with the tree.
  object->transform()->Detach();
  for (GameObject* member : tree) {
    member->destroyed_ = true;
    for (const auto& component : member->components_) component->destroyed_ = true;
    Retire(member);
  }
}

void Engine::DestroyComponent(Component* component, bool detach) {
  if (component->destroyed_) return;
  if (auto* behaviour = dynamic_cast<Behaviour*>(component)) {
    // Routines stop before OnDestroy runs, and that handler is called only for a behaviour that
    // had its Awake.
    routines_.StopAll(behaviour);
    if (behaviour->awoken_) RunHandler(behaviour, &Behaviour::OnDestroy);
  }
  component->destroyed_ = true;
  if (detach) {
    auto& list = component->gameObject_->components_;
    std::erase_if(list, [component](const auto& entry) { return entry.get() == component; });
  }
  Retire(component);
}

// Moves ownership to the graveyard, so raw pointers in the handler lists and in running handlers
// stay valid. An object retired before is not found and is left alone.
void Engine::Retire(Object* object) {
  auto found = objects_.find(object->instanceId_);
  if (found == objects_.end()) return;
  graveyard_.push_back(std::move(found->second));
  objects_.erase(found);
}

void Engine::ReleaseDestroyed() {
  if (graveyard_.empty()) return;
  auto destroyed = [](const Behaviour* behaviour) { return behaviour->destroyed(); };
  // The lists must lose their raw pointers before the objects are freed.
  for (auto* list : {&behaviours_, &updates_, &lateUpdates_, &fixedUpdates_, &pendingStarts_}) {
    std::erase_if(*list, destroyed);
  }
  // Releasing may run destructors that destroy more: swap first.
  std::vector<std::shared_ptr<Object>> released;
  released.swap(graveyard_);
  for (auto& object : released) {
    // The object shares ownership of its components, so its list has to let go for them to be
    // freed here.
    if (auto* gameObject = dynamic_cast<GameObject*>(object.get())) gameObject->components_.clear();
  }
}

void Engine::DontDestroyOnLoad(Object* object) {
  GameObject* gameObject = dynamic_cast<GameObject*>(object);
  if (auto* component = dynamic_cast<Component*>(object)) gameObject = component->gameObject();
  if (!Alive(gameObject) || gameObject->isTemplate()) return;
  if (gameObject->transform()->parent() != nullptr) {
    Debug::LogWarning("DontDestroyOnLoad only works for root objects.");
    return;
  }
  std::vector<GameObject*> tree;
  CollectForDestroy(gameObject, tree);
  // LoadScene collects roots from activeScene_ only, so moving the whole tree to the kept scene
  // spares it.
  for (GameObject* member : tree) member->scene_ = &keptScene_;
}

void Engine::LoadScene(const std::string& name) {
  std::vector<GameObject*> roots;
  for (const auto& [id, object] : objects_) {
    auto* gameObject = dynamic_cast<GameObject*>(object.get());
    if (gameObject && gameObject->scene_ == &activeScene_ &&
        gameObject->transform()->parent() == nullptr) {
      roots.push_back(gameObject);
    }
  }
  // Done at once, not at the end of the frame, so the new scene starts without the old objects.
  // The handle changes even when the same name is loaded again.
  for (GameObject* root : roots) DestroyImmediate(root);
  activeScene_.name = name;
  activeScene_.handle = nextSceneHandle_++;
  ++sceneLoadCount_;
}

// Objects queued by Destroy are still included, since they live until the end of the step.
std::vector<Object*> Engine::AllObjects() const {
  std::vector<Object*> all;
  all.reserve(objects_.size());
  for (const auto& [id, object] : objects_) {
    if (!object->destroyed()) all.push_back(object.get());
  }
  return all;
}

// The enabled flag matters only for behaviours; other components depend on their object alone.
// Templates stay hidden even with includeInactive.
bool Engine::Visible(const Object* object, bool includeInactive) const {
  if (!Alive(object)) return false;
  const GameObject* gameObject = dynamic_cast<const GameObject*>(object);
  if (auto* component = dynamic_cast<const Component*>(object)) {
    gameObject = component->gameObject();
    auto* behaviour = dynamic_cast<const Behaviour*>(component);
    if (!includeInactive && behaviour && !behaviour->enabled()) return false;
  }
  if (gameObject == nullptr) return false;  // assets are not scene objects
  if (gameObject->isTemplate()) return false;
  return includeInactive || gameObject->activeInHierarchy();
}

}  // namespace engine
