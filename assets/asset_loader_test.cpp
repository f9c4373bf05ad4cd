/*
 * Checks how one loader serves overlapping requests for the same key: who is answered, how many
 * references remain, how often a failure is retried and how much memory is counted. Requests go
 * through the manager, and the load then ends by Step or, in the held test, by CompleteHeld. The
 * catalogue's fault switches make loads fail on demand. SetUp packs a single picture, so the
 * totals come from that key alone.
 */
#include "assets/asset_loader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "assets/asset_test_content.h"
#include "platform/engine/text_asset.h"

namespace Mox::Dravel {
namespace {

using engine::Object;
using engine::Texture2D;
using Catalog = catalog::Catalog;

// The faults of the loader that the pool's bookkeeping once had, each with the smallest content
// that shows it.
class AssetLoaderTest : public AssetContentTest {
 protected:
  void SetUp() override {
    WritePng("img/big.png", 1024, 1024);
    PackAndStart();
  }

  // A callback that records what it got.
  std::function<void(Object*)> Record(std::vector<Object*>& into) {
    // The vector is held by reference, so it must outlive the request, or the request must be
    // released before the vector goes.
    return [&into](Object* asset) { into.push_back(asset); };
  }
};

TEST_F(AssetLoaderTest, AKeyReleasedWhileLoadingAndAskedAgainWaitsForTheRunningLoad) {
  Catalog::Instance().SetCompletionMode(Catalog::CompletionMode::Held);
  std::vector<Object*> first, second;
  Manager().LoadAssetAsync<Object>("img/big.png", Record(first));
  // This drops the only reference and pools the loader, but the catalogue operation keeps running.
  // The next request takes the same loader out of the pool and must not take it for a finished
  // one.
  Manager().ReleaseAsset("img/big.png", 1);
  ASSERT_TRUE(Manager().IsPooled("img/big.png"));

  Manager().LoadAssetAsync<Object>("img/big.png", Record(second));
  EXPECT_TRUE(second.empty()) << "not answered before the load ends";
  EXPECT_EQ(Status("img/big.png"), AssetLoaderStatus::LOADING);
  Catalog::Instance().CompleteHeld();

  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(second[0], nullptr);
  EXPECT_TRUE(first.empty()) << "the released request is not answered";
  EXPECT_EQ(Status("img/big.png"), AssetLoaderStatus::LOADED);
  EXPECT_EQ(Refs("img/big.png"), 1u);
  EXPECT_EQ(Manager().totalMem(), 466616u);
}

TEST_F(AssetLoaderTest, AKeyReleasedWhileLoadingIsNotAnsweredAndLogsItsDisposal) {
  std::vector<Object*> answers;
  Manager().LoadAssetAsync<Object>("img/big.png", Record(answers));
  Manager().ReleaseAsset("img/big.png", 1);
  Step(3);
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(log.Contains("[Loader] img/big.png assetLoader is disposed."));
  // The loader is still found because it sits in the pool; its size stays 0 since the load ended
  // with nobody holding it.
  EXPECT_EQ(Manager().FindLoader("img/big.png")->size(), 0u) << "no estimate for it";
  EXPECT_EQ(Manager().totalMem(), 0u);
}

TEST_F(AssetLoaderTest, WaitersOnOneFailedLoadShareOneRetry) {
  Catalog::Instance().FailNextLoads("img/big.png", 1);
  std::vector<Object*> answers;
  // Three requests wait on one operation. If each of them reacted to the failure with a retry of
  // its own, the count would pass 0 and the log would show retry=1.
  for (int i = 0; i < 3; ++i) Manager().LoadAssetAsync<Object>("img/big.png", Record(answers));
  Step(5);

  ASSERT_EQ(answers.size(), 3u);
  for (Object* answer : answers) EXPECT_NE(answer, nullptr);
  EXPECT_TRUE(log.Contains("fail: retry=0"));
  EXPECT_FALSE(log.Contains("fail: retry=1")) << "one failed operation, one retry";
  EXPECT_EQ(Refs("img/big.png"), 3u);
}

TEST_F(AssetLoaderTest, WaitersOnAnAlwaysFailingLoadEachGetOneNull) {
  Catalog::Instance().FailAlways("img/big.png");
  std::vector<Object*> answers;
  for (int i = 0; i < 2; ++i) Manager().LoadAssetAsync<Object>("img/big.png", Record(answers));
  Step(10);

  EXPECT_EQ(answers, (std::vector<Object*>{nullptr, nullptr}));
  int warnings = 0;
  for (const auto& entry : log.entries()) warnings += entry.type == engine::LogType::Warning;
  EXPECT_EQ(warnings, 3) << "retries 0, 1 and 2, once each";
  // A failed async load gives back the references of its waiters, here two, so callers owe no
  // release. A failed sync load differs: it keeps its reference, as a later test shows.
  EXPECT_EQ(Refs("img/big.png"), 0u);
}

TEST_F(AssetLoaderTest, AWaiterWhoseCallbackFailsLeavesTheOthersTheirAnswers) {
  std::vector<Object*> answers;
  Manager().LoadAssetAsync<Object>("img/big.png", Record(answers));
  Manager().LoadAssetAsync<Object>("img/big.png",
                                   [](Object*) { throw std::runtime_error("callback failed"); });
  // Only the two recording requests fill answers, so answers[1] belongs to this one, queued behind
  // the callback that throws. The throwing request keeps its reference too, which makes three.
  Manager().LoadAssetAsync<Object>("img/big.png", Record(answers));
  Step(3);

  ASSERT_EQ(answers.size(), 2u);
  EXPECT_NE(answers[1], nullptr) << "the request after the failing one is answered";
  EXPECT_TRUE(log.Contains(engine::LogType::Exception, "callback failed"));
  EXPECT_EQ(Refs("img/big.png"), 3u);
}

TEST_F(AssetLoaderTest, ASizeEstimatedBySyncLoadDuringAnAsyncOneIsCountedOnce) {
  std::vector<Object*> answers;
  Manager().LoadAssetAsync<Object>("img/big.png", Record(answers));
  ASSERT_NE(Manager().LoadAssetSync<Texture2D>("img/big.png"), nullptr);
  EXPECT_EQ(answers.size(), 1u) << "the waiting request is served by the finished load";
  // One release for the async request and one for the sync one.
  Manager().ReleaseAsset("img/big.png", 2);
  // The async operation may still end here, after the sync load has counted the size. Counting it
  // again would give 933232 instead of 466616.
  Step(3);
  EXPECT_EQ(Manager().totalMem(), 466616u);
  EXPECT_EQ(Manager().unUsedMem(), 466616u);

  Manager().ClearUnUsedAssets(false);
  EXPECT_EQ(Manager().totalMem(), 0u) << "what went in comes out, nothing more";
  EXPECT_EQ(Manager().unUsedMem(), 0u);
}

TEST_F(AssetLoaderTest, AFailedSyncLoadKeepsItsReferenceOnALoaderWithoutAsset) {
  Catalog::Instance().FailNextLoads("img/big.png", 1);
  EXPECT_EQ(Manager().LoadAssetSync<Texture2D>("img/big.png"), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "[Loader] LoadAssetSync img/big.png fail"));
  EXPECT_EQ(Status("img/big.png"), AssetLoaderStatus::NONE);
  EXPECT_EQ(Refs("img/big.png"), 1u);

  ASSERT_NE(Manager().LoadAssetSync<Texture2D>("img/big.png"), nullptr);
  // The failed load left one reference and the good one added a second, so this release brings the
  // count from 2 to 1 and the loader stays in use.
  Manager().ReleaseAsset("img/big.png", 1);
  EXPECT_TRUE(Manager().HasLoader("img/big.png")) << "one release more is needed";
}

TEST_F(AssetLoaderTest, ARequestOfAnotherTypeGetsNullFromTheHeldObject) {
  ASSERT_NE(Manager().LoadAssetSync<Texture2D>("img/big.png"), nullptr);
  EXPECT_EQ(Manager().LoadAssetSync<engine::TextAsset>("img/big.png"), nullptr);
  // The null answer counted a reference as well, so it needs its own release.
  EXPECT_EQ(Refs("img/big.png"), 2u);
}

}  // namespace
}  // namespace Mox::Dravel
