/*
 * Drives the dispatcher with real worker threads while the test thread plays the main thread and
 * steps frames by hand. MainThread's state is static and is not reset between tests, so the test
 * that expects the first use to fail has to be the first one in the process to touch the class.
 * Posted actions record numbers through Note, and the tests compare the recorded order with the
 * frames stepped so far.
 */
#include "core/main_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"

namespace Mox::Dravel {
namespace {

constexpr double kFrame = 1.0 / 30;
// Generous bound that turns a hang while stepping or waiting into a failed check.
constexpr auto kDeadline = std::chrono::seconds(20);

class MainThreadTest : public ::testing::Test {
 protected:
  // Steps frames until done() holds or the deadline passes; whether it held.
  template <class Predicate>
  bool StepUntil(Predicate done) {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    // Tested before each step, so a condition that already holds costs no frame.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      engine.Step(kFrame);
    }
    return true;
  }

  // Declared before engine, so it is constructed first and destroyed after it.
  engine::LogCapture log;
  engine::Engine engine;
  std::mutex ranMutex;
  std::vector<int> ran;
  void Note(int value) {
    std::lock_guard<std::mutex> guard(ranMutex);
    ran.push_back(value);
  }
  // Returns a copy, so callers compare it without holding the lock.
  std::vector<int> Ran() {
    std::lock_guard<std::mutex> guard(ranMutex);
    return ran;
  }
};

TEST_F(MainThreadTest, FirstUseOffTheMainThreadFails) {
  std::string failure;
  std::thread worker([&] {
    // Caught inside the thread, because an exception that leaves a std::thread's function
    // terminates the process.
    try {
      MainThread::Initialize();
    } catch (const std::logic_error& error) {
      failure = error.what();
    }
  });
  worker.join();
  EXPECT_EQ(failure, "Initialize the class in main thread please");
  MainThread::Initialize();
  EXPECT_TRUE(MainThread::IsMainThread());
}

TEST_F(MainThreadTest, SetUpMakesOneHiddenKeptObject) {
  MainThread::Initialize();
  // Finds the executor already set and returns early, hence the single component counted below.
  MainThread::Initialize();
  engine::GameObject* hidden = engine::GameObject::Find(MainThread::kObjectName);
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->hideFlags(), engine::HideFlags::HideAndDontSave);
  EXPECT_EQ(hidden->scene(), engine.keptScene());
  EXPECT_EQ(engine.FindObjectsOfType<MainThreadComponent>().size(), 1u);
}

TEST_F(MainThreadTest, AddTaskOnTheMainThreadRunsBeforeReturning) {
  MainThread::AddTask([&] { Note(1); });
  EXPECT_EQ(Ran(), std::vector<int>{1});
  // Were this queued, Wait would block the very thread that has to run Update.
  MainThread::RunTask([&] { Note(2); });
  EXPECT_EQ(Ran(), (std::vector<int>{1, 2}));
}

TEST_F(MainThreadTest, TasksFromOneWorkerRunInOrderInTheNextFrame) {
  MainThread::Initialize();
  std::atomic<bool> offMainThread{true};
  std::thread worker([&] {
    offMainThread = !MainThread::IsMainThread();
    for (int i = 1; i <= 3; ++i) MainThread::AddTask([this, i] { Note(i); });
  });
  // Joining before any frame is stepped shows that AddTask does not wait for its action.
  worker.join();
  EXPECT_TRUE(offMainThread);
  EXPECT_TRUE(Ran().empty());
  engine.Step(kFrame);
  EXPECT_EQ(Ran(), (std::vector<int>{1, 2, 3}));
}

TEST_F(MainThreadTest, AThrowingTaskIsLoggedReleasesItsCallerAndLaterTasksStillRun) {
  MainThread::Initialize();
  std::atomic<bool> released{false};
  std::thread worker([&] {
    MainThread::RunTask([] { throw std::runtime_error("task failed"); });
    released = true;
    MainThread::RunTask([this] { Note(7); });
  });
  // Frames have to be stepped before the join, since the worker is blocked in RunTask. The
  // throwing task and the Note(7) task need separate drains, and thread timing decides how many
  // frames pass, so no fixed count is used.
  const bool finished = StepUntil([&] { return Ran().size() == 1; });
  worker.join();
  ASSERT_TRUE(finished);
  EXPECT_TRUE(released);
  EXPECT_EQ(Ran(), std::vector<int>{7});
  EXPECT_TRUE(log.Contains(engine::LogType::Exception, "task failed"));
}

TEST_F(MainThreadTest, ATaskMayWaitForAWorkerThatPostsMeanwhile) {
  MainThread::Initialize();
  std::atomic<bool> workerCouldPost{false};
  // Started inside the queued action but joined by the test, so it is declared out here.
  std::thread poster;
  std::thread first([&] {
    MainThread::AddTask([&] {
      // Runs during the drain; the worker's post must not wait for the drain to end.
      std::promise<void> posted;
      std::future<void> done = posted.get_future();
      poster = std::thread([&] {
        MainThread::AddTask([this] { Note(2); });
        posted.set_value();
      });
      // If Update held queueLock_ while running actions, the poster would block in AddAct and this
      // would time out to false.
      workerCouldPost = done.wait_for(kDeadline) == std::future_status::ready;
      Note(1);
    });
  });
  first.join();
  engine.Step(kFrame);
  poster.join();
  EXPECT_TRUE(workerCouldPost);
  // The post of 2 went into the fresh queue, not the batch being drained, so it waits for the
  // second step.
  EXPECT_EQ(Ran(), std::vector<int>{1});
  engine.Step(kFrame);
  EXPECT_EQ(Ran(), (std::vector<int>{1, 2}));
}

TEST_F(MainThreadTest, AWaitingWorkerIsReleasedWhenTheDispatcherObjectIsGone) {
  MainThread::Initialize();
  // OnDestroy clears the executor, so the worker's RunTask below is dropped with a warning and
  // returns without a frame.
  engine.DestroyImmediate(engine::GameObject::Find(MainThread::kObjectName));
  std::thread worker([&] { MainThread::RunTask([this] { Note(1); }); });
  worker.join();
  EXPECT_TRUE(Ran().empty());
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "MainThread: no dispatcher object"));

  // Needed for a new component: setUp_ is still true, but a worker's call never creates the
  // object.
  MainThread::Initialize();
  std::thread again([&] { MainThread::AddTask([this] { Note(2); }); });
  again.join();
  engine.Step(kFrame);
  EXPECT_EQ(Ran(), std::vector<int>{2});
}

}  // namespace
}  // namespace Mox::Dravel
