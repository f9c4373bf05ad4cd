/*
 * Checks that work posted from other threads comes back on the main thread, with Engine::Step as
 * the point where it is run: first from plain threads in bulk, then from the engine's worker pool.
 */
#include "platform/engine/main_thread_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/worker_pool.h"

namespace engine {
namespace {

class MainThreadQueueTest : public ::testing::Test {
 protected:
  Engine engine;
};

TEST_F(MainThreadQueueTest, ContinuationsFromWorkersRunOnTheMainThreadInOrder) {
  constexpr int kThreads = 4;
  constexpr int kPosts = 200;
  // Plain data without a lock: only the posted actions write it, and Step runs them after the
  // posting threads have joined.
  std::vector<std::vector<int>> order(kThreads);
  bool allOnMain = true;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPosts; ++i) {
        engine.PostToMainThread([&, t, i] {
          allOnMain = allOnMain && MainThread::IsCurrent();
          order[t].push_back(i);
        });
      }
    });
  }
  for (auto& thread : threads) thread.join();
  engine.Step(0.01);
  EXPECT_TRUE(allOnMain);
  // Each thread's 200 numbers must come in rising order; how the four threads interleave is left
  // open.
  for (const auto& posted : order) {
    ASSERT_EQ(posted.size(), static_cast<std::size_t>(kPosts));
    EXPECT_TRUE(std::is_sorted(posted.begin(), posted.end()));
  }
}

TEST_F(MainThreadQueueTest, WorkerResultsComeBackThroughTheQueue) {
  // Atomic because the worker writes it; delivered is written by the continuation, inside Step.
  std::atomic<bool> ranOffMain{false};
  bool delivered = false;
  engine.workers().Post([&] {
    ranOffMain = !MainThread::IsCurrent();
    engine.PostToMainThread([&] { delivered = MainThread::IsCurrent(); });
  });
  // Bounded by real time: a loaded machine may be slow to run the worker.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!delivered && std::chrono::steady_clock::now() < deadline) {
    engine.Step(0.001);
    std::this_thread::yield();
  }
  // The work and its continuation refer to these locals: both must be over before they go.
  engine.workers().Join();
  // Runs a continuation that was posted after the loop's last step.
  engine.Step(0.001);
  EXPECT_TRUE(ranOffMain);
  EXPECT_TRUE(delivered);
}

}  // namespace
}  // namespace engine
