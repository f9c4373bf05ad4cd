#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/object.h"

namespace catalog {

enum class AsyncOperationStatus { None, Succeeded, Failed };

namespace detail {

// The shared state behind every copy of one operation's handle. Its work runs once, on the main
// thread: from the frame that completes it, or at once when someone waits for it.
class OperationState {
 public:
  using Work = std::function<void(OperationState&)>;
  using Callback = std::function<void(const std::shared_ptr<OperationState>&)>;

  explicit OperationState(Work work) : work_(std::move(work)) {}

  // Runs the work if it has not run yet, then raises Completed, unless released meanwhile.
  static void Run(const std::shared_ptr<OperationState>& self);

  void Succeed(engine::Object* asset);
  void Succeed(std::shared_ptr<void> result);
  void Fail(std::string error);

  bool released() const { return released_; }
  bool done() const { return done_; }
  AsyncOperationStatus status() const { return status_; }
  const std::string& error() const { return error_; }
  engine::Object* asset() const { return asset_.get(); }
  void* result() const { return result_.get(); }

  int AddCompleted(Callback callback);
  void RemoveCompleted(int id);
  // Drops the work and the callbacks: a released operation that is still running calls nothing.
  void Release();
  void SetReleaseWhenDone(bool release) { releaseWhenDone_ = release; }

 private:
  Work work_;
  bool running_ = false;
  bool done_ = false;
  bool released_ = false;
  bool releaseWhenDone_ = false;
  AsyncOperationStatus status_ = AsyncOperationStatus::None;
  std::string error_;
  engine::Ref<engine::Object> asset_;
  std::shared_ptr<void> result_;
  std::vector<std::pair<int, Callback>> completed_;
  int nextCallbackId_ = 1;
};

}  // namespace detail

// A handle to a catalogue operation; copies share the operation. T is the result's type: an
// engine object type for loads (a result that was destroyed reads as null), the locator for the
// start-up. Release invalidates every copy. Main thread only.
template <class T = engine::Object>
class AsyncOperationHandle {
 public:
  using Completion = std::function<void(const AsyncOperationHandle&)>;

  AsyncOperationHandle() = default;
  explicit AsyncOperationHandle(std::shared_ptr<detail::OperationState> state)
      : state_(std::move(state)) {}
  // A typed load held as a handle of a base type (engine::Object).
  template <class U>
  requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>)
      AsyncOperationHandle(const AsyncOperationHandle<U>& other)
      : state_(other.state()) {}

  // The same operation seen with another result type.
  template <class U>
  AsyncOperationHandle<U> Convert() const {
    return AsyncOperationHandle<U>(state_);
  }

  bool IsValid() const { return state_ && !state_->released(); }
  // A handle that is not valid counts as done, so that nothing waits on it forever.
  bool IsDone() const { return !IsValid() || state_->done(); }
  AsyncOperationStatus Status() const {
    return IsValid() ? state_->status() : AsyncOperationStatus::None;
  }
  // The result once succeeded; null while running, after a failure, after release, for a result
  // of another type, or for a destroyed one.
  T* Result() const {
    if (!IsValid()) return nullptr;
    if constexpr (std::is_base_of_v<engine::Object, T>) {
      return dynamic_cast<T*>(state_->asset());
    } else {
      return static_cast<T*>(state_->result());
    }
  }
  // Why it failed; empty otherwise.
  std::string OperationException() const { return IsValid() ? state_->error() : std::string(); }

  // The Completed event: raised once, on the main thread, when the operation ends. Added to an
  // operation that is done already, it runs at once (and 0 is returned).
  int AddCompleted(Completion completion) const {
    if (!IsValid()) return 0;
    if (state_->done()) {
      completion(*this);
      return 0;
    }
    return state_->AddCompleted(
        [completion = std::move(completion)](const std::shared_ptr<detail::OperationState>& s) {
          completion(AsyncOperationHandle(s));
        });
  }
  void RemoveCompleted(int id) const {
    if (state_) state_->RemoveCompleted(id);
  }

  // Finishes the operation on this thread now, if it still runs, and gives its result.
  T* WaitForCompletion() const {
    if (IsValid()) detail::OperationState::Run(state_);
    return Result();
  }
  void Release() const {
    if (state_) state_->Release();
  }

  const std::shared_ptr<detail::OperationState>& state() const { return state_; }
  friend bool operator==(const AsyncOperationHandle& a, const AsyncOperationHandle& b) {
    return a.state_ == b.state_;
  }

 private:
  std::shared_ptr<detail::OperationState> state_;
};

}  // namespace catalog
