#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "platform/engine/time.h"

namespace engine {

// What a frame-stepped routine can wait for, with co_await:
struct NextFrame {};   // resumes in the next frame
struct EndOfFrame {};  // resumes at the end of the current frame
struct Seconds {
  double seconds;
};  // game time (scaled)
struct SecondsRealtime {
  double seconds;
};  // real time (unscaled)
struct Until {
  std::function<bool()> predicate;
};  // checked once per frame
// Any operation with IsDone() (a web request, a catalogue load): resumes in the first frame that
// finds it done, or at once when it is done already. Await by reference or shared_ptr.
template <class T>
concept Operation = requires(const T& operation) {
  { operation.IsDone() } -> std::convertible_to<bool>;
};
// Awaiting another Routine runs it as a nested step: its first segment at once, the caller
// resuming when it ends (an exception it throws surfaces in the caller).

enum class WaitKind { None, NextFrame, EndOfFrame, GameTime, RealTime, Predicate, Child };

struct RoutineWait {
  WaitKind kind = WaitKind::None;
  int frame = 0;
  double until = 0;
  std::function<bool()> predicate;
};

// Whether a routine has asked for the end of a frame since the last end-of-frame pass: most
// frames have none, and the pass is skipped then.
struct EndOfFrameRequests {
  static inline bool pending = false;
};

// A routine's identity, for StopCoroutine.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

// The coroutine type of frame-stepped routines. Main thread only.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    RoutineWait wait;
    std::exception_ptr error;
    Handle child;   // the nested routine being awaited; owned
    Handle parent;  // set while this routine runs nested

    ~promise_type() {
      if (child) child.destroy();
    }
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    // The plain waits set fields one by one: they are the per-frame path of many routines.
    std::suspend_always await_transform(NextFrame) {
      wait.kind = WaitKind::NextFrame;
      wait.frame = Time::frameCount();
      return {};
    }
    std::suspend_always await_transform(EndOfFrame) {
      wait.kind = WaitKind::EndOfFrame;
      wait.frame = Time::frameCount();
      EndOfFrameRequests::pending = true;
      return {};
    }
    std::suspend_always await_transform(Seconds delay) {
      wait.kind = WaitKind::GameTime;
      wait.until = Time::time() + delay.seconds;
      return {};
    }
    std::suspend_always await_transform(SecondsRealtime delay) {
      wait.kind = WaitKind::RealTime;
      wait.until = Time::realtimeSinceStartup() + delay.seconds;
      return {};
    }
    std::suspend_always await_transform(Until condition) {
      wait = {WaitKind::Predicate, 0, 0, std::move(condition.predicate)};
      return {};
    }
    template <Operation T>
    auto await_transform(T& operation) {
      return AwaitPredicate(operation.IsDone(), [&operation] { return bool(operation.IsDone()); });
    }
    template <Operation T>
    auto await_transform(const std::shared_ptr<T>& operation) {
      return AwaitPredicate(operation->IsDone(), [operation] { return bool(operation->IsDone()); });
    }
    template <Operation T>
    auto await_transform(const std::unique_ptr<T>& operation) {
      T& target = *operation;
      return AwaitPredicate(target.IsDone(), [&target] { return bool(target.IsDone()); });
    }
    auto await_transform(Routine nested);

   private:
    struct PredicateAwaiter {
      bool ready;
      bool await_ready() const noexcept { return ready; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    PredicateAwaiter AwaitPredicate(bool done, std::function<bool()> predicate) {
      if (!done) wait = {WaitKind::Predicate, 0, 0, std::move(predicate)};
      return {done};
    }
  };

  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle handle_;
};

inline auto Routine::promise_type::await_transform(Routine nested) {
  struct NestedAwaiter {
    promise_type& caller;
    Handle nested;
    bool await_ready() {
      nested.promise().parent = Handle::from_promise(caller);
      nested.resume();
      return nested.done();
    }
    void await_suspend(std::coroutine_handle<>) {
      caller.child = nested;
      caller.wait = {WaitKind::Child, 0, 0, {}};
    }
    void await_resume() {
      caller.child = {};
      caller.wait = {};
      std::exception_ptr error = nested.promise().error;
      nested.destroy();
      if (error) std::rethrow_exception(error);
    }
  };
  return NestedAwaiter{*this, nested.Release()};
}

}  // namespace engine
