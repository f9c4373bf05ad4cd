#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "platform/websocket/websocket_types.h"

namespace websocket {

class AwaitableWebSocket;

// One operation of an AwaitableWebSocket, for frame-stepped routines to co_await (it has
// IsDone): it becomes done, with its result or its failure, only on the main thread, so a
// routine or a continuation reads it there without a lock. Main thread only.
template <class T = std::monostate>
class WebSocketOperation {
 public:
  using Continuation = std::function<void(const WebSocketOperation& operation)>;

  bool IsDone() const { return done_; }
  bool succeeded() const { return done_ && !error_; }
  const std::optional<WebSocketError>& error() const { return error_; }
  const T& result() const { return result_; }

  // Runs once the operation is done, at once when it is done already; in the order added.
  void OnCompleted(Continuation continuation) {
    if (done_) {
      continuation(*this);
      return;
    }
    continuations_.push_back(std::move(continuation));
  }

 private:
  friend class AwaitableWebSocket;

  void Complete(T result) {
    if (done_) return;
    result_ = std::move(result);
    Finish();
  }
  void Fail(WebSocketError error) {
    if (done_) return;
    error_ = std::move(error);
    Finish();
  }
  void Finish() {
    done_ = true;
    std::vector<Continuation> continuations = std::move(continuations_);
    for (Continuation& continuation : continuations) continuation(*this);
  }

  bool done_ = false;
  std::optional<WebSocketError> error_;
  T result_{};
  std::vector<Continuation> continuations_;
};

}  // namespace websocket
