#pragma once

#include <functional>
#include <memory>

namespace boost::asio {
class thread_pool;
}

namespace engine {

// Background threads for work that must not hold up the frame. Post from any thread; results go
// back to the main thread through the engine's MainThreadQueue.
class WorkerPool {
 public:
  explicit WorkerPool(int threads);
  ~WorkerPool();
  void Post(std::function<void()> work);
  // Finishes what was posted and stops the threads.
  void Join();

 private:
  std::unique_ptr<boost::asio::thread_pool> pool_;
};

}  // namespace engine
