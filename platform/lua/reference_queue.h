#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace lua {

// Releases that wait for the main thread: registry references given up by host handles
// (functions, tables) and host objects let go by Lua's collector. Any thread may queue; the
// owning LuaEnv drains the queue in Tick.
class ReferenceQueue {
 public:
  struct Batch {
    std::vector<int> references;
    // What host objects kept alive (owned objects, host callables): dropped on the main thread
    // outside the collector, since their destructors may run arbitrary host code.
    std::vector<std::shared_ptr<const void>> keepAlives;
    bool empty() const { return references.empty() && keepAlives.empty(); }
  };

  void QueueReference(int reference);
  void QueueKeepAlive(std::shared_ptr<const void> keepAlive);
  // Everything queued so far; the queue is empty after.
  Batch Take();

 private:
  std::mutex mutex_;
  Batch pending_;
};

}  // namespace lua
