/*
 * Checks the life of an operation through its handles: pending, done, released, converted and
 * empty. Each operation creates a text asset in the fixture's engine and counts its runs, so a
 * test can tell work that was skipped from work that ran without a result. Nothing runs by itself
 * here; a test drives the operation through Run or WaitForCompletion.
 */
#include "platform/catalog/async_operation_handle.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/text_asset.h"

namespace catalog {
namespace {

class AsyncOperationHandleTest : public ::testing::Test {
 protected:
  // An operation whose work counts its runs and makes a text asset.
  AsyncOperationHandle<engine::TextAsset> Operation() {
    // The work captures the fixture, so an operation must run while its test is still alive.
    return AsyncOperationHandle<engine::TextAsset>(
        std::make_shared<detail::OperationState>([this](detail::OperationState& state) {
          ++workRuns;
          state.Succeed(engine.CreateObject<engine::TextAsset>("a", std::vector<std::uint8_t>{}));
        }));
  }

  engine::Engine engine;
  int workRuns = 0;
};

TEST_F(AsyncOperationHandleTest, CompletedIsRaisedOnceWithTheResult) {
  AsyncOperationHandle<engine::TextAsset> handle = Operation();
  EXPECT_TRUE(handle.IsValid());
  EXPECT_FALSE(handle.IsDone());
  EXPECT_EQ(handle.Status(), AsyncOperationStatus::None);
  std::vector<engine::TextAsset*> seen;
  handle.AddCompleted([&](const auto& done) { seen.push_back(done.Result()); });

  detail::OperationState::Run(handle.state());
  // The second run finds the operation done and returns, which keeps both the callback and the
  // work at one call.
  detail::OperationState::Run(handle.state());

  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0], nullptr);
  EXPECT_EQ(workRuns, 1);
  EXPECT_TRUE(handle.IsDone());
  EXPECT_EQ(handle.Status(), AsyncOperationStatus::Succeeded);
}

TEST_F(AsyncOperationHandleTest, ACompletionAddedWhenDoneRunsAtOnce) {
  AsyncOperationHandle<engine::TextAsset> handle = Operation();
  handle.WaitForCompletion();
  int calls = 0;
  // 0 is no real id, since ids count from 1: the completion has already run and there is nothing
  // to remove.
  EXPECT_EQ(handle.AddCompleted([&](const auto&) { ++calls; }), 0);
  EXPECT_EQ(calls, 1);
}

TEST_F(AsyncOperationHandleTest, ReleasingARunningOperationCallsNothingAndInvalidatesEveryCopy) {
  AsyncOperationHandle<engine::TextAsset> handle = Operation();
  AsyncOperationHandle<engine::TextAsset> copy = handle;
  int calls = 0;
  handle.AddCompleted([&](const auto&) { ++calls; });

  // Released before it ran, through the other copy: the work is gone, so the Run below has nothing
  // to call.
  copy.Release();
  detail::OperationState::Run(handle.state());

  EXPECT_EQ(calls, 0);
  EXPECT_EQ(workRuns, 0);
  EXPECT_FALSE(handle.IsValid());
  EXPECT_TRUE(handle.IsDone());
  EXPECT_EQ(handle.Status(), AsyncOperationStatus::None);
  EXPECT_EQ(handle.WaitForCompletion(), nullptr);
}

TEST_F(AsyncOperationHandleTest, AnUntypedHandleSharesTheOperationAndConvertsBack) {
  AsyncOperationHandle<engine::TextAsset> typed = Operation();
  AsyncOperationHandle<engine::Object> untyped = typed;
  EXPECT_TRUE(untyped == typed.Convert<engine::Object>());
  engine::Object* result = untyped.WaitForCompletion();
  EXPECT_EQ(result, typed.Result());
  EXPECT_NE(untyped.Convert<engine::TextAsset>().Result(), nullptr);
  // Convert does not check the type; the cast in Result does, and a text asset is no GameObject,
  // so it reads as null.
  EXPECT_EQ(untyped.Convert<engine::GameObject>().Result(), nullptr);
}

TEST_F(AsyncOperationHandleTest, ADestroyedResultReadsAsNone) {
  AsyncOperationHandle<engine::TextAsset> handle = Operation();
  engine.DestroyImmediate(handle.WaitForCompletion());
  // The status is stored apart from the object, so it outlives the asset.
  EXPECT_EQ(handle.Status(), AsyncOperationStatus::Succeeded);
  EXPECT_EQ(handle.Result(), nullptr);
}

TEST_F(AsyncOperationHandleTest, AnEmptyHandleIsInvalidAndDone) {
  AsyncOperationHandle<engine::TextAsset> handle;
  EXPECT_FALSE(handle.IsValid());
  EXPECT_TRUE(handle.IsDone());
  EXPECT_EQ(handle.Result(), nullptr);
  handle.Release();
}

}  // namespace
}  // namespace catalog
