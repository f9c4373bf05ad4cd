/*
 * Drives the pre-download queue of the AssetManager singleton and watches it through the table,
 * the running flag and the log. An entry with an empty URL reports at once, so the first bundle
 * leaves the table inside the starting call and later ones leave as the engine is stepped through
 * the pauses. The singleton outlives the single test, so the fixture stops the queue and empties
 * the table before and after each one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assets/asset_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace Mox::Dravel {
namespace {

// The pre-download queue with the table empty, as this system leaves it, and with a table the
// test fills. Its pauses run on the entry object of this test's engine.
class BundleQueueTest : public ::testing::Test {
 protected:
  BundleQueueTest() { Reset(); }
  // Members are destroyed after this body, so the log and the engine still exist during the reset.
  ~BundleQueueTest() override { Reset(); }

  static void Reset() {
    Queue().StopDownload();
    Queue().SetBundlesDict({});
  }
  static AssetManager& Queue() { return AssetManager::Instance(); }

  // Adding 0.1 is inexact: ten additions stay just below 1, so StepSeconds(1) makes eleven steps.
  // The tests therefore keep clear of the exact ends of the pauses.
  void StepSeconds(double seconds) {
    for (double passed = 0; passed < seconds; passed += 0.1) engine.Step(0.1);
  }
  // Counts log entries that contain the text, not occurrences within an entry. The local variable
  // makes both iterators come from the same list.
  int Count(std::string_view text) const {
    auto entries = log.entries();
    return int(std::count_if(entries.begin(), entries.end(), [&](const auto& entry) {
      return entry.text.find(text) != std::string::npos;
    }));
  }

  // Declared before the engine, so it is there while the engine is built and until it has been
  // destroyed.
  engine::LogCapture log;
  engine::Engine engine;
};

TEST_F(BundleQueueTest, AnEmptyTableHasNothingToCache) {
  Queue().PredownloadBundles();
  EXPECT_TRUE(
      log.Contains("--------------------\n[Asset] PredownloadBundles: No bundle need cache!\n"));

  log.Clear();
  // Both keys are filtered out, so the empty list falls through to the full run, which logs the
  // empty table once more. The clear above keeps the count at 1.
  Queue().StartPreload({"LOOM/a", "Image/b"});
  EXPECT_TRUE(log.Contains("[Asset] startPreload: filter LOOM/a"));
  EXPECT_TRUE(log.Contains("[Asset] startPreload: filter Image/b"));
  EXPECT_EQ(Count("No bundle need cache!"), 1);
  EXPECT_FALSE(Queue().isDownloading());

  std::vector<std::string> answer;
  bool success = false;
  Queue().PreloadBundle("LOOM/a", "http://127.0.0.1/a",
                        [&](const std::string& first, const std::string& second, bool ok) {
                          answer = {first, second};
                          success = ok;
                        });
  EXPECT_EQ(answer, (std::vector<std::string>{"LOOM/a", "http://127.0.0.1/a"}));
  EXPECT_TRUE(success);
}

TEST_F(BundleQueueTest, GroupsSortInTheirFixedOrderThenByName) {
  // The listed groups have ranks LOOM 0, Image 2, Battle 4 and Effect 5; Alpha and Zeta are not
  // listed and follow by name.
  std::vector<std::string> keys = {"Battle/x", "Image/y", "Zeta/z", "LOOM/w", "Alpha/v", "Effect"};
  std::sort(keys.begin(), keys.end(), &AssetManager::GroupBefore);
  EXPECT_EQ(keys, (std::vector<std::string>{"LOOM/w", "Image/y", "Battle/x", "Effect", "Alpha/v",
                                            "Zeta/z"}));
}

TEST_F(BundleQueueTest, PresentBundlesLeaveTheTableOnePauseApart) {
  Queue().SetBundlesDict({{"Battle/x", ""}, {"LOOM/w", ""}});
  Queue().PredownloadBundles();
  EXPECT_TRUE(log.Contains("[Asset] PredownloadBundles: count = 2!"));
  EXPECT_TRUE(log.Contains("[Asset] DoPreloadBundles: length = 2"));
  EXPECT_TRUE(Queue().isDownloading());
  EXPECT_EQ(Queue().bundlesDict().count("LOOM/w"), 0u) << "the LOOM group goes first";
  EXPECT_EQ(Queue().bundlesDict().count("Battle/x"), 1u);

  StepSeconds(4.5);
  EXPECT_EQ(Queue().bundlesDict().count("Battle/x"), 1u) << "five seconds between bundles";
  // Battle/x goes at about 5 seconds and the finish action runs at about 10, after one more pause.
  // The 4.5 and 11 seconds together cover both.
  StepSeconds(11);
  EXPECT_TRUE(Queue().bundlesDict().empty());
  EXPECT_FALSE(Queue().isDownloading());
  EXPECT_TRUE(log.Contains("PredownloadBundles:finish all preload list!"));
}

TEST_F(BundleQueueTest, ARunInProgressDropsASecondOne) {
  // A bundle with a URL never reports in this system: the run waits.
  Queue().SetBundlesDict({{"LOOM/w", "http://127.0.0.1/w"}});
  Queue().PredownloadBundles();
  ASSERT_TRUE(Queue().isDownloading());
  Queue().SetBundlesDict({{"LOOM/w", "http://127.0.0.1/w"}, {"Image/y", ""}});
  Queue().PredownloadBundles();
  StepSeconds(6);
  EXPECT_EQ(Queue().bundlesDict().count("Image/y"), 1u) << "the second run never started";
  // Neither run reaches its finish action: the first still waits for its bundle, and the second
  // was dropped.
  EXPECT_FALSE(log.Contains("finish all preload list"));
}

TEST_F(BundleQueueTest, AStopDuringAPauseEndsTheRunAfterIt) {
  Queue().SetBundlesDict({{"LOOM/w", ""}, {"Image/y", ""}, {"Battle/x", ""}});
  Queue().PredownloadBundles();
  StepSeconds(1);
  // This only clears the flag. The pause runs on to about 5 seconds, and only then does the queue
  // notice and log the stop. LOOM/w had already gone, which leaves 2.
  Queue().StopDownload();
  StepSeconds(6);
  EXPECT_TRUE(log.Contains("[Asset] Stop download! left cache count = 2"));
  EXPECT_EQ(Queue().bundlesDict().size(), 2u) << "no further bundle started";
}

TEST_F(BundleQueueTest, APriorityListGoesFirstThenEverything) {
  Queue().SetBundlesDict({{"Battle/x", ""}, {"Image/y", ""}, {"LOOM/w", ""}});
  // Battle/x goes first although its group ranks behind the other two, because a priority list is
  // not sorted.
  Queue().StartPreload({"Battle/x", "Other/q"});
  EXPECT_TRUE(log.Contains("[Asset] startPreload: filter Other/q"));
  EXPECT_TRUE(log.Contains("--------------------\n[Asset] StartPreload: length = 1"));
  EXPECT_EQ(Queue().bundlesDict().count("Battle/x"), 0u);
  // The priority pause is half a second. The finish action then starts the full run, which finds
  // the two remaining entries.
  StepSeconds(1);
  EXPECT_TRUE(log.Contains("[Asset] PredownloadBundles:finish all priorityList list!"));
  EXPECT_TRUE(log.Contains("[Asset] PredownloadBundles: count = 2!"));
  // LOOM/w left when the full run began, and Image/y follows five seconds later, well within this
  // time.
  StepSeconds(11);
  EXPECT_TRUE(Queue().bundlesDict().empty());
}

TEST_F(BundleQueueTest, AnExceptionInAContinuationEndsTheRun) {
  // The repeated key is gone from the table when its turn comes: looking up its URL throws.
  Queue().SetBundlesDict({{"Image/y", ""}});
  // The first turn erases the key, and the second comes after the half-second pause.
  Queue().StartPreload({"Image/y", "Image/y"});
  StepSeconds(1);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "An error occurred in callback: "));
  EXPECT_FALSE(Queue().isDownloading()) << "a new run can start";

  Queue().SetBundlesDict({{"LOOM/w", ""}});
  // The entry leaves the table within this call, which shows that the broken run no longer blocks
  // the queue.
  Queue().PredownloadBundles();
  EXPECT_TRUE(Queue().bundlesDict().empty());
}

TEST_F(BundleQueueTest, HideAndActiveLogTheFlag) {
  Queue().OnHide();
  Queue().OnActive();
  EXPECT_TRUE(log.Contains("[Asset] OnHide: downloading = False"));
  EXPECT_TRUE(log.Contains("[Asset] OnActive: downloading = False"));
}

}  // namespace
}  // namespace Mox::Dravel
