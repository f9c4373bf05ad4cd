#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace Mox::Dravel {

// One queued action and the event its waiting caller blocks on. The main thread runs it; any
// thread may wait.
class ActionRunner {
 public:
  explicit ActionRunner(std::function<void()> act) : _act(std::move(act)) {}

  // Runs the action when set, logging what it throws; then releases the waiters.
  void Run();
  // Releases the waiters without running the action.
  void Release();
  void Wait();

 private:
  std::function<void()> _act;
  // A manual-reset event: once set, every wait returns.
  std::mutex eventMutex_;
  std::condition_variable eventSignal_;
  bool _manualResetEventSlim = false;
};

// The hidden component that runs the queued actions once per frame, in FIFO order. AddAct may
// be called from any thread; the handlers run on the main thread.
class MainThreadComponent : public engine::Behaviour {
 public:
  void AddAct(std::shared_ptr<ActionRunner> runner);

  void Update() override;
  void OnDestroy() override;

 private:
  // The queue is swapped out under the lock and run outside it, so a worker that posts while
  // the main thread waits on that worker does not deadlock; what arrives meanwhile runs next
  // frame.
  std::mutex queueLock_;
  std::deque<std::shared_ptr<ActionRunner>> _listActRunner;
};

// Lets code on worker threads run an action on the engine's main thread, without waiting
// (AddTask) or waiting for it (RunTask). The first use must be on the main thread; any thread
// afterwards.
class MainThread {
 public:
  static constexpr const char* kNotOnMainThread = "Initialize the class in main thread please";
  static constexpr const char* kObjectName = "MainThread";

  // Performs the one-time set-up; throws std::logic_error when that is not on the main thread.
  static void Initialize();
  static bool IsMainThread();
  // On the main thread runs act at once; elsewhere queues it for the next frame.
  static void AddTask(std::function<void()> act);
  // As AddTask, and off the main thread also waits until act has run or failed.
  static void RunTask(std::function<void()> act);

 private:
  friend class MainThreadComponent;

  static void EnsureSetUp();
  static void Queue(const std::shared_ptr<ActionRunner>& runner);
  static void ForgetExecutor(MainThreadComponent* executor);

  static inline std::mutex stateLock_;
  static inline bool setUp_ = false;
  static inline std::thread::id _mainThread;
  static inline engine::Ref<engine::GameObject> hiddenObject_;
  // Cleared under stateLock_ when the component goes, so a worker never posts to a dead one.
  static inline MainThreadComponent* _taskExecutor = nullptr;
};

}  // namespace Mox::Dravel
