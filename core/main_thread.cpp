/*
 * Carries actions from worker threads to the engine's main thread. Queue hands a runner to the
 * hidden component, whose Update takes the whole list and runs it; the runner's event then wakes a
 * caller blocked in RunTask. stateLock_ guards the set-up flag, the thread id and the component
 * pointer. Queue takes the component's queueLock_ while holding stateLock_, so the two must not be
 * nested the other way round.
 */
#include "core/main_thread.h"

#include <stdexcept>
#include <utility>

#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/main_thread.h"

namespace Mox::Dravel {

void ActionRunner::Run() {
  if (_act) {
    try {
      _act();
    } catch (const std::exception& error) {
      engine::Debug::LogException(error);
    } catch (...) {
      engine::Debug::LogException("UnknownException", "a queued action threw");
    }
  }
  // Reached after a normal return, a throw or an empty action alike, so a failed action cannot
  // leave its caller blocked.
  Release();
}

void ActionRunner::Release() {
  {
    std::lock_guard<std::mutex> guard(eventMutex_);
    _manualResetEventSlim = true;
  }
  // The waiter may wake and drop its reference once the flag is set; the shared_ptr held by
  // whoever calls Release keeps the condition variable alive here.
  eventSignal_.notify_all();
}

void ActionRunner::Wait() {
  std::unique_lock<std::mutex> lock(eventMutex_);
  // The flag as predicate covers a release that came before the wait, and spurious wake-ups.
  eventSignal_.wait(lock, [this] { return _manualResetEventSlim; });
}

void MainThreadComponent::AddAct(std::shared_ptr<ActionRunner> runner) {
  std::lock_guard<std::mutex> guard(queueLock_);
  _listActRunner.push_back(std::move(runner));
}

void MainThreadComponent::Update() {
  std::deque<std::shared_ptr<ActionRunner>> due;
  {
    std::lock_guard<std::mutex> guard(queueLock_);
    due.swap(_listActRunner);
  }
  for (const auto& runner : due) runner->Run();
}

void MainThreadComponent::OnDestroy() {
  // Must come before the swap: a concurrent Queue has then either already added its runner or
  // finds no executor. In the other order a runner could land in the emptied list and its caller
  // would wait for ever.
  MainThread::ForgetExecutor(this);
  std::deque<std::shared_ptr<ActionRunner>> orphaned;
  {
    std::lock_guard<std::mutex> guard(queueLock_);
    orphaned.swap(_listActRunner);
  }
  // Nothing will run these any more; their waiting callers must not block for ever.
  for (const auto& runner : orphaned) runner->Release();
}

void MainThread::EnsureSetUp() {
  const bool onMainThread = engine::MainThread::IsCurrent();
  std::lock_guard<std::mutex> guard(stateLock_);
  if (!setUp_) {
    // Thrown before anything is written, so the main thread can still do the set-up later.
    if (!onMainThread) throw std::logic_error(kNotOnMainThread);
    _mainThread = std::this_thread::get_id();
    setUp_ = true;
  }
  // A new engine (or a torn-down scene) lost the hidden object: the main thread makes another.
  if (!onMainThread || _taskExecutor != nullptr) return;
  engine::GameObject* hidden = engine::GameObject::Create(kObjectName);
  hidden->SetHideFlags(engine::HideFlags::HideAndDontSave);
  if (engine::Application::isPlaying()) engine::DontDestroyOnLoad(hidden);
  hiddenObject_ = hidden;
  _taskExecutor = hidden->AddComponent<MainThreadComponent>();
}

void MainThread::Initialize() {
  EnsureSetUp();
}

bool MainThread::IsMainThread() {
  EnsureSetUp();
  std::lock_guard<std::mutex> guard(stateLock_);
  return std::this_thread::get_id() == _mainThread;
}

void MainThread::AddTask(std::function<void()> act) {
  // On this path an exception from act reaches the caller, whereas a queued action's exception is
  // logged.
  if (IsMainThread()) {
    act();
    return;
  }
  Queue(std::make_shared<ActionRunner>(std::move(act)));
}

void MainThread::RunTask(std::function<void()> act) {
  if (IsMainThread()) {
    act();
    return;
  }
  auto runner = std::make_shared<ActionRunner>(std::move(act));
  Queue(runner);
  // Returns after a later Update, so the main thread must not be blocked on this worker meanwhile.
  runner->Wait();
}

void MainThread::Queue(const std::shared_ptr<ActionRunner>& runner) {
  // Held across AddAct, so ForgetExecutor cannot clear the pointer between the check and the post.
  std::lock_guard<std::mutex> guard(stateLock_);
  if (_taskExecutor == nullptr) {
    engine::Debug::LogWarning("MainThread: no dispatcher object, the action is dropped");
    // Wakes a RunTask caller although its action never ran.
    runner->Release();
    return;
  }
  _taskExecutor->AddAct(runner);
}

void MainThread::ForgetExecutor(MainThreadComponent* executor) {
  std::lock_guard<std::mutex> guard(stateLock_);
  // A component that is destroyed late must not clear a newer one's registration.
  if (_taskExecutor == executor) {
    _taskExecutor = nullptr;
    hiddenObject_ = nullptr;
  }
}

}  // namespace Mox::Dravel
