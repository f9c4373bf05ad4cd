#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Continuations handed to the main thread. Post from any thread; Drain runs on the main thread
// once per frame, in posting order, outside the lock (a continuation may post again: it runs on
// the next drain).
class MainThreadQueue {
 public:
  void Post(std::function<void()> action);
  // Runs what was queued before the call; returns how many ran.
  int Drain();
  bool empty() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace engine
