/*
 * Drives the event pipeline by stepping time forward, then checks what is stored, what the server
 * received and what was logged. The cache tests cut off reachability so that only flushes change
 * the storage. The upload tests stop game time, which holds back the periodic flush but not the
 * upload check. Their events and server replies are set up before that first check comes.
 */
#include "platform_sdk/log_persistence_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>

#include "platform_sdk/stats_test_fixture.h"
#include "tests/peers/loopback_port.h"

namespace CorvelFramework {
namespace {

using testing::ElementsAre;

// The end is left out: Range(0, 10) gives 0 to 9. `to` must not be below `from`, or the size wraps
// round to a huge number.
std::vector<std::int64_t> Range(int from, int to) {
  std::vector<std::int64_t> times(static_cast<std::size_t>(to - from));
  std::iota(times.begin(), times.end(), from);
  return times;
}

class EventCacheTest : public StatsTest {
 protected:
  EventCacheTest() {
    // Flushes only: no upload takes stored events away.
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    Start();
  }
  static LogPersistenceController& Pipeline() { return LogPersistenceController::Instance(); }
};

TEST_F(EventCacheTest, TheTenthEventStoresAllTenAtOnce) {
  // Nine events are one short of MEMORY_CACHE_LIMIT, so nothing may be stored yet.
  for (int i = 0; i < 9; ++i) Pipeline().BackupToLocal(Event(i));
  EXPECT_EQ(CVStatsFileManager::Count(), 0u);
  Pipeline().BackupToLocal(Event(9));
  EXPECT_EQ(StoredTimes(), Range(0, 10));
  // Long enough for one periodic flush: events left in the cache would be stored a second time.
  StepSeconds(6);
  EXPECT_EQ(StoredTimes(), Range(0, 10)) << "the cache was emptied by the tenth";
}

TEST_F(EventCacheTest, TheFiveSecondFlushStoresWhatIsCached) {
  Pipeline().BackupToLocal(Event(0));
  // The flush is due at five seconds, between the check after four and the one after six.
  StepSeconds(4);
  EXPECT_EQ(CVStatsFileManager::Count(), 0u);
  StepSeconds(2);
  EXPECT_EQ(StoredTimes(), Range(0, 1));
}

TEST_F(EventCacheTest, AFailedSaveKeepsTheCacheAndTheFlushRoutineForTheNextFlush) {
  CVStatsFileManager::failSaves = true;
  for (int i = 0; i < 9; ++i) Pipeline().BackupToLocal(Event(i));
  // The flush throws to the caller, yet the tenth event is already cached and is stored with the
  // others later.
  EXPECT_THROW(Pipeline().BackupToLocal(Event(9)), std::exception);
  StepSeconds(6);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "disk full"));
  CVStatsFileManager::failSaves = false;
  EXPECT_EQ(CVStatsFileManager::Count(), 0u);
  // The next round saves all ten, which shows that the routine outlived its own failed flush.
  StepSeconds(5);
  EXPECT_EQ(StoredTimes(), Range(0, 10));
}

TEST(BatchSizeTest, LargeDevicesSendFiftyOthersTwenty) {
  struct Device {
    int megabytes;
    int processors;
    std::size_t batch;
  };
  // Both limits must hold: 4096 MB with 2 processors still gives 20. The row with 3000 MB and 4
  // processors sits exactly on both, and the two after it each miss one by a single unit.
  for (const Device device : {Device{4096, 2, 20}, Device{4096, 8, 50}, Device{2048, 8, 20},
                              Device{3000, 4, 50}, Device{2999, 4, 20}, Device{3000, 3, 20}}) {
    engine::SystemInfo::SetSystemMemorySize(device.megabytes);
    engine::SystemInfo::SetProcessorCount(device.processors);
    EXPECT_EQ(LogPersistenceController::BatchSize(), device.batch)
        << device.megabytes << " MB, " << device.processors << " processors";
  }
  engine::SystemInfo::Reset();
}

class BatchUploadTest : public StatsTest {
 protected:
  BatchUploadTest() {
    // Below 3000 MB the batch size is 20 whatever the processor count, and the expected upload
    // sizes rely on that.
    engine::SystemInfo::SetSystemMemorySize(2048);
    // Game time stands still: no periodic flush mixes in.
    engine::Time::SetTimeScale(0);
  }
  // The time scale is shared engine state, so a 0 left behind would hold back the periodic flush
  // in later tests.
  ~BatchUploadTest() override { engine::Time::SetTimeScale(1); }
  // Makes the pipeline, whose first check comes 10 s later.
  static void Begin() { LogPersistenceController::Instance(); }
};

TEST_F(BatchUploadTest, AllConfirmedBatchesEmptyTheStorage) {
  Start();
  Store(45);
  Begin();
  // One second short of the first check, so no request may have come yet.
  StepSeconds(9);
  EXPECT_EQ(server->RequestCount(), 0u);
  ASSERT_TRUE(StepUntil([&] { return CVStatsFileManager::Count() == 0; }));
  EXPECT_THAT(UploadSizes(), ElementsAre(20, 20, 5));
  const auto uploads = server->Uploads(peers::SdkServer::kStatPath);
  // The second batch starts at event 20 and the third ends at event 44, so the slices neither
  // overlap nor leave a gap.
  EXPECT_EQ(uploads[1].list[0]["event_time"], 20);
  EXPECT_EQ(uploads[2].list[4]["event_time"], 44);
  EXPECT_TRUE(log.Contains("stat report success:stored (uploaded 20 logs)"));
  EXPECT_TRUE(log.Contains("stat report success:stored (uploaded 5 logs)"));
}

TEST_F(BatchUploadTest, AnUnconfirmedBatchStopsTheUploadAndKeepsItAndTheRest) {
  struct Case {
    const char* name;
    peers::SdkReply reply;
  };
  const Case cases[] = {
      {"code 500", {500}},
      {"code text", {"no"}},
      {"HTTP 503", {200, 503}},
      {"refused", {200, 200, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    server->SetPlan(peers::SdkServer::kStatPath, [reply = c.reply](std::size_t index) {
      // Index 1 is the second post. The first confirms 20 of the 45 events, so 25 stay, beginning
      // with event 20.
      return index == 1 ? reply : peers::SdkReply{};
    });
    Store(45);
    RestartPipeline();
    Begin();
    ASSERT_TRUE(StepUntil([&] { return server->RequestCount() == 2; }));
    ASSERT_TRUE(StepUntil([&] { return CVStatsFileManager::Count() == 25; }));
    EXPECT_EQ(StoredTimes(), Range(20, 45));
    EXPECT_THAT(UploadSizes(), ElementsAre(20, 20));
    EXPECT_EQ(server->Rejected(), 0u);
  }
}

TEST_F(BatchUploadTest, AStringCodeOf200Confirms) {
  Start();
  // The code arrives as text here and must count like the number 200.
  server->SetPlan(peers::SdkServer::kStatPath, [](std::size_t) { return peers::SdkReply{"200"}; });
  Store(5);
  Begin();
  ASSERT_TRUE(StepUntil([&] { return CVStatsFileManager::Count() == 0; }));
  EXPECT_THAT(UploadSizes(), ElementsAre(5));
}

TEST_F(BatchUploadTest, EventsFlushedDuringAnUploadSurviveItsFinalWrite) {
  Start();
  server->SetPlan(peers::SdkServer::kStatPath, [](std::size_t index) {
    // The second post is held until Release, which leaves time to flush ten more events in the
    // middle of the upload.
    return peers::SdkReply{200, 200, index == 1};
  });
  Store(45);
  Begin();
  ASSERT_TRUE(StepUntil([&] { return server->RequestCount() == 2; }));
  for (int i = 100; i < 110; ++i) LogPersistenceController::Instance().BackupToLocal(Event(i));
  // 45 plus 10: the first batch is already confirmed but stays stored until the whole upload ends.
  EXPECT_EQ(CVStatsFileManager::Count(), 55u);
  server->Release();
  ASSERT_TRUE(StepUntil([&] { return CVStatsFileManager::Count() == 10; }));
  EXPECT_EQ(StoredTimes(), Range(100, 110));
  EXPECT_THAT(UploadSizes(), ElementsAre(20, 20, 5));
}

TEST_F(BatchUploadTest, AHeldPostIsTheOnlyUploadUntilItEnds) {
  Start();
  server->SetPlan(peers::SdkServer::kStatPath, [](std::size_t index) {
    return peers::SdkReply{200, 200, index == 0};
  });
  Store(20);
  Begin();
  ASSERT_TRUE(StepUntil([&] { return server->RequestCount() == 1; }));
  // Covers at least two further checks, each of which must find the upload still running and send
  // nothing.
  StepSeconds(25);
  EXPECT_EQ(server->RequestCount(), 1u);
  server->Release();
  ASSERT_TRUE(StepUntil([&] { return CVStatsFileManager::Count() == 0; }));
  // Another check falls in this span and finds the storage empty, so the upload count stays at
  // one.
  StepSeconds(12);
  EXPECT_THAT(UploadSizes(), ElementsAre(20));
}

TEST_F(BatchUploadTest, APostThatNeverEndsTimesOutAndKeepsItsEvents) {
  CVRequest::SetTimeout(1);
  Start();
  server->SetPlan(peers::SdkServer::kStatPath, [](std::size_t) {
    return peers::SdkReply{200, 200, true};
  });
  Store(5);
  Begin();
  // Release comes only after this wait, so the timeout alone can end the post.
  ASSERT_TRUE(StepUntil([&] { return log.Contains("Request error: "); }));
  EXPECT_TRUE(log.Contains(std::string("Request error: ") +
                           std::string(engine::WebRequest::kTimeoutError)));
  EXPECT_EQ(CVStatsFileManager::Count(), 5u);
  server->Release();
}

TEST_F(BatchUploadTest, WithoutReachabilityNothingIsSent) {
  Start();
  engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
  Store(5);
  Begin();
  // Two checks pass in this time, and both stop before they read the storage.
  StepSeconds(25);
  EXPECT_EQ(server->RequestCount(), 0u);
  EXPECT_EQ(CVStatsFileManager::Count(), 5u);
  engine::Application::SetInternetReachability(
      engine::NetworkReachability::ReachableViaCarrierDataNetwork);
  // The same pipeline sends the events once the network is back, without a restart, and carrier
  // data is enough for it.
  ASSERT_TRUE(StepUntil([&] { return CVStatsFileManager::Count() == 0; }));
}

TEST_F(BatchUploadTest, AnUnreachableServerKeepsTheEvents) {
  StartWith("https://127.0.0.1:" + std::to_string(peers::UnusedLoopbackPort()));
  Store(5);
  Begin();
  ASSERT_TRUE(StepUntil([&] { return log.Contains("Request error: "); }));
  EXPECT_EQ(CVStatsFileManager::Count(), 5u);
}

// The peer's identity fails the device's checks: the upload fails and its events stay stored.
TEST_F(BatchUploadTest, AnUntrustedOrMisnamedServerGetsNoEvents) {
  struct Case {
    const char* name;
    bool trusted;
    std::vector<std::string> names;
  };
  // Each case breaks one condition alone: the first has the right address under an untrusted root,
  // the second a trusted root but a certificate for another host.
  const Case cases[] = {
      {"root not trusted", false, {"IP:127.0.0.1"}},
      {"another host", true, {"DNS:stats.example.test"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::TrustStore::Reset();
    if (c.trusted) engine::TrustStore::AddAuthority(authority.certificatePem());
    server = std::make_unique<peers::SdkServer>(authority, kAppId, kSecret, c.names);
    StartWith(server->Url());
    // Cleared so that the wait below cannot be met by the error the previous case logged.
    log.Clear();
    Store(5);
    RestartPipeline();
    Begin();
    ASSERT_TRUE(StepUntil([&] { return log.Contains("Request error: "); }));
    EXPECT_EQ(CVStatsFileManager::Count(), 5u);
    EXPECT_THAT(UploadSizes(), ElementsAre());
  }
}

}  // namespace
}  // namespace CorvelFramework
