/*
 * Runs posted functions on a Boost.Asio thread pool and logs any std::exception that escapes one.
 */
#include "platform/engine/worker_pool.h"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include "platform/engine/log.h"

namespace engine {

WorkerPool::WorkerPool(int threads)
    : pool_(std::make_unique<boost::asio::thread_pool>(threads > 0 ? threads : 1)) {}

WorkerPool::~WorkerPool() {
  // Joining lets posted work finish; the thread_pool destructor alone would stop the pool and drop
  // work not yet started.
  Join();
}

void WorkerPool::Post(std::function<void()> work) {
  boost::asio::post(*pool_, [work = std::move(work)] {
    try {
      work();
    } catch (const std::exception& error) {
      Debug::LogException(error);
    }
  });
}

void WorkerPool::Join() {
  pool_->join();
}

}  // namespace engine
