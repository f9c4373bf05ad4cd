/*
 * Lets other threads hand work to the thread that drains: the pending batch is swapped out under
 * the lock and run after it is released.
 */
#include "platform/engine/main_thread_queue.h"

#include "platform/engine/log.h"

namespace engine {

void MainThreadQueue::Post(std::function<void()> action) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(action));
}

int MainThreadQueue::Drain() {
  std::vector<std::function<void()>> ready;
  {
    std::lock_guard lock(mutex_);
    ready.swap(queue_);
  }
  for (auto& action : ready) {
    // An action that throws a std::exception is logged and still counted; the rest of the batch
    // runs.
    try {
      action();
    } catch (const std::exception& error) {
      Debug::LogException(error);
    }
  }
  return static_cast<int>(ready.size());
}

bool MainThreadQueue::empty() const {
  std::lock_guard lock(mutex_);
  return queue_.empty();
}

}  // namespace engine
