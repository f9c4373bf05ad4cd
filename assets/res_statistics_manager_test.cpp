/*
 * Checks the statistics recorder through its public interface, with time supplied by the fixture
 * instead of the system. Every test works on the one shared instance, so the fixture clears it
 * before and after, and a test moves time by changing the member now. The cases cover rounding,
 * averages, first-call stamps, bundle names and the export format with its way back.
 */
#include "assets/res_statistics_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/engine/clipboard.h"

namespace Mox::Dravel {
namespace {

// The recorder on a clock the test moves.
class ResStatisticsManagerTest : public ::testing::Test {
 protected:
  ResStatisticsManagerTest() {
    Stats().Clear();
    Stats().SetClock([this] { return now; });
  }
  // The clock lambda captures this fixture while the recorder outlives it, so the clock has to be
  // taken out before the fixture is gone.
  ~ResStatisticsManagerTest() override {
    Stats().Clear();
    Stats().SetClock(nullptr);
    engine::Clipboard::Reset();
  }
  static ResStatisticsManager& Stats() { return ResStatisticsManager::Instance(); }

  double now = 1700000000.0;
};

TEST_F(ResStatisticsManagerTest, TimeStampsAreWholeSecondsRoundedHalfToEven) {
  const struct {
    // 100.5 and 101.5 are the ties: each goes to the even neighbour, 100 and 102, where rounding
    // half up would give 101 for the first.
    double seconds;
    std::int64_t stamp;
  } cases[] = {{100.4, 100000}, {100.5, 100000}, {101.5, 102000}, {100.6, 101000}};
  for (const auto& c : cases) {
    now = c.seconds;
    EXPECT_EQ(Stats().GetTimeStamp(), c.stamp) << c.seconds;
  }
}

TEST_F(ResStatisticsManagerTest, LoadTimesAverageInIntegers) {
  Stats().LoadAsset("ui/a.png");
  now += 2;
  Stats().LoadFinishAsset("ui/a.png");
  EXPECT_EQ(Stats().GetAssetStatistics("ui/a.png").avgLoadTime, 2000);
  // The second load takes 4000 ms, and (2000 + 4000) / 2 gives the 3000 expected below.
  Stats().LoadAsset("ui/a.png");
  now += 4;
  Stats().LoadFinishAsset("ui/a.png");
  EXPECT_EQ(Stats().GetAssetStatistics("ui/a.png").avgLoadTime, 3000);

  // The unload comes 4 + 10 = 14 s after the second load, and averaging 14000 with the initial 0
  // gives 7000.
  now += 10;
  Stats().UnloadAsset("ui/a.png");
  const AssetStatistics& record = Stats().GetAssetStatistics("ui/a.png");
  EXPECT_EQ(record.unloadTimes, 1);
  EXPECT_DOUBLE_EQ(record.avgLiveTime, 7000);
}

TEST_F(ResStatisticsManagerTest, CallsSetTheFirstStampsOnce) {
  Stats().CallAsset("main.lua");
  const std::int64_t first = Stats().GetTimeStamp();
  now += 3;
  Stats().CallAsset("main.lua");
  const AssetStatistics& record = Stats().GetAssetStatistics("main.lua");
  EXPECT_EQ(record.callTimes, 2);
  EXPECT_EQ(record.firstCallTimeStamp, first);
  EXPECT_EQ(record.callTimeStampList.size(), 2u);
  EXPECT_EQ(Stats().startTimeStamp(), first);
}

TEST_F(ResStatisticsManagerTest, BundleEventsAreRecordedWithoutTheHashSuffix) {
  Stats().ABLoaded(0, "C:\\aa\\Android\\ui_main_3f2a.bundle");
  // No directory and the same hash: the name must reduce to the same record as the full path
  // above.
  Stats().ABLoaded(1, "ui_main_3f2a.bundle");
  Stats().ABLoaded(7, "fx_9c1d.bundle");
  ASSERT_EQ(Stats().abStatisticsDict().count("ui_main"), 1u);
  EXPECT_EQ(Stats().abStatisticsDict().at("ui_main").loadTimes, 1);
  EXPECT_EQ(Stats().abStatisticsDict().at("ui_main").unloadTimes, 1);
  ASSERT_EQ(Stats().abStatisticsDict().count("fx"), 1u) << "other types only make the record";
  EXPECT_EQ(Stats().abStatisticsDict().at("fx").loadTimes, 0);
}

TEST_F(ResStatisticsManagerTest, AnEmptyExportHasFourEmptyListsAndTheStamps) {
  const std::string json = Stats().GetJson();
  const std::string gap = ResStatisticsManager::gapString;
  // Indented by four spaces, as the export prints it; the start stamp is 0 because no asset was
  // called, while the end stamp is taken by the export itself.
  const std::string emptyList = "{\n    \"target\": []\n}";
  EXPECT_EQ(json, emptyList + gap + emptyList + gap + emptyList + gap + emptyList + gap + "0" +
                      gap + std::to_string(Stats().GetTimeStamp()));
}

TEST_F(ResStatisticsManagerTest, AnExportReadsBackAsItWas) {
  Stats().CallAsset("main.lua");
  Stats().LoadAsset("main.lua");
  Stats().ABLoaded(0, "ui_main_3f2a.bundle");
  const std::string json = Stats().GetJson();
  Stats().CopyJson();
  EXPECT_EQ(engine::Clipboard::systemCopyBuffer(), json);

  Stats().ReadFromJson(json);
  EXPECT_EQ(Stats().assetStatisticsDict().at("main.lua").loadTimes, 1);
  EXPECT_EQ(Stats().abStatisticsDict().count("ui_main"), 1u);
  EXPECT_EQ(Stats().startTimeStamp(), Stats().GetTimeStamp());
  // The end stamp read back is not 0, so this export keeps it instead of taking a new one.
  EXPECT_EQ(Stats().GetJson(), json);

  const std::string gap = ResStatisticsManager::gapString;
  const std::string twice = R"({"target": [{"assetKey": "a"}, {"assetKey": "a"}]})";
  // The repeated key sits in the first section, so the exception comes before "x" and "y" are read
  // as stamps.
  EXPECT_THROW(Stats().ReadFromJson(twice + gap + gap + gap + gap + "x" + gap + "y"),
               std::invalid_argument);
}

}  // namespace
}  // namespace Mox::Dravel
