#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/lua/lua_delegate.h"
#include "platform/reflect/value.h"

namespace Loomkit {

// A timer's callback. Copies share one identity, which is what Remove and Exists compare; one
// made from a script function has that function's identity, so a script removes a timer by the
// function it added.
class TimerCallback {
 public:
  using Action = std::function<void(const reflect::Value& param)>;

  TimerCallback() = default;
  explicit TimerCallback(Action action);
  static TimerCallback FromScript(const lua::Delegate<void(reflect::Value)>& delegate);

  void operator()(const reflect::Value& param) const { (*action_)(param); }
  explicit operator bool() const { return action_ && *action_; }
  friend bool operator==(const TimerCallback& a, const TimerCallback& b);

 private:
  std::shared_ptr<const Action> action_;
  lua::FunctionIdentity script_;
};

// Frame-stepped timers, advanced once a frame by the stage. A timer fires at most once a frame,
// once `interval` seconds have passed since it was added or last fired; `repeat` 0 fires for ever,
// n > 0 fires n times. Callbacks may add, remove or dispose anything: a pass walks a snapshot, and
// a timer removed during the pass does not fire later in it. Main thread only.
class Timers {
 public:
  static Timers& inst();

  // On: a throwing callback (a failing script function too) is removed and reported once
  // through the script error channel, and the other timers still run. Off: it propagates.
  static inline bool catchCallbackExceptions = true;

  void Add(float interval, int repeat, const TimerCallback& callback,
           const reflect::Value& param = {});
  // Adds only when the callback has no timer yet.
  void CallLater(const TimerCallback& callback, const reflect::Value& param = {});
  bool Exists(const TimerCallback& callback) const;
  void Remove(const TimerCallback& callback);
  void Clear();
  int count() const { return static_cast<int>(timers_.size()); }

  void Update(float deltaTime);

 private:
  struct Timer {
    float interval;
    int repeat;
    TimerCallback callback;
    reflect::Value param;
    float elapsed = 0;
    bool finished = false;
    std::shared_ptr<bool> removed = std::make_shared<bool>(false);
  };

  std::vector<Timer> timers_;
};

}  // namespace Loomkit
