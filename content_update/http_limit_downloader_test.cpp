/*
 * Runs the downloader against a local HTTP server and steps the engine until the fixture's handler
 * has stored an outcome. The pause hook records each pause instead of waiting, so the tests can
 * check the pacing without its delays.
 */
#include "content_update/http_limit_downloader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "tests/peers/http_server.h"

namespace Mox::Dravel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class HttpLimitDownloaderTest : public ::testing::Test {
 protected:
  HttpLimitDownloaderTest() {
    // The hook is static and called on the worker, so tests read `sleeps` only once the outcome is
    // in. It captures this fixture and must be cleared before the fixture goes.
    HttpLimitDownloader::sleepHook = [this](int milliseconds) { sleeps.push_back(milliseconds); };
    downloader.AddCompleted([this](const HttpLimitDownloader::Result& result, bool isCancel) {
      outcome = Outcome{result.error, isCancel};
    });
  }
  ~HttpLimitDownloaderTest() override {
    server.Release();
    HttpLimitDownloader::sleepHook = nullptr;
    fs::remove_all(folder);
  }

  // The completion is posted to the main thread, so it arrives only while the engine is stepped.
  // The deadline turns a hang into a failure.
  bool StepUntilDone() {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
      engine.Step(0.016);
      if (outcome) return true;
    }
    return false;
  }

  struct Outcome {
    std::string error;
    bool isCancel;
  };

  engine::LogCapture log;
  engine::Engine engine;
  peers::HttpServer server;
  fs::path folder = fs::temp_directory_path() / ("limit_" + std::to_string(::getpid()));
  std::vector<int> sleeps;
  std::optional<Outcome> outcome;
  // Declared last and so destroyed first: it cancels a transfer still running while the engine and
  // the server exist.
  HttpLimitDownloader downloader;
};

TEST(HttpLimitDownloaderSleepTest, PausePerChunkFollowsTheSpeedWithA17MsFloor) {
  // For 85, 4096 / 85 is about 48.19, times 17 about 819.2, cut to 819. A speed of 0 counts as 1:
  // 4096 times 17 is 69632.
  const std::pair<int, int> cases[] = {{256, 272}, {128, 544}, {85, 819}, {4096, 17},
                                       {5000, 17}, {1, 69632}, {0, 69632}};
  for (const auto& [speed, sleep] : cases) {
    EXPECT_EQ(HttpLimitDownloader::SleepTimeFor(speed), sleep) << speed;
  }
}

TEST_F(HttpLimitDownloaderTest, FileOfOneChunkTakesOnePauseAndLandsWhole) {
  std::string body(HttpLimitDownloader::kChunkSize, '\0');
  // The pattern runs through all 256 byte values, zero included, so a body cut at a zero or
  // changed as text would show.
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = char(i * 7);
  server.Route("/aa/x.bundle", [&](const peers::HttpRequestRecord&) {
    return peers::HttpReply{200, {}, body};
  });
  const fs::path file = folder / "packet_download" / "aa" / "x.bundle";
  ASSERT_TRUE(downloader.StartDownload(server.Url("/aa/x.bundle"), file.string(), 256));
  // Holds even if the worker has already finished, since the flag changes only in the completion
  // on the main thread.
  EXPECT_FALSE(downloader.IsDone());
  EXPECT_FALSE(downloader.StartDownload(server.Url("/aa/x.bundle"), file.string(), 256));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "[packet] HttpLimitDownloader is Downloading"));

  ASSERT_TRUE(StepUntilDone());
  EXPECT_EQ(outcome->error, "");
  EXPECT_FALSE(outcome->isCancel);
  EXPECT_TRUE(downloader.IsDone());
  // The read after the full chunk returns nothing and leaves the loop before a second pause.
  EXPECT_EQ(sleeps, (std::vector<int>{272}));
  EXPECT_EQ(downloader.DownloadedBytes(), body.size());
  EXPECT_EQ(ReadFile(file), body);
  EXPECT_TRUE(log.Contains("[packet] HttpLimitDownloader cb:" + file.string()));
}

TEST_F(HttpLimitDownloaderTest, FailedRequestCompletesWithItsText) {
  const fs::path file = folder / "f.bin";
  // No route is set for this path. The request fails before a first chunk, hence no pauses below.
  ASSERT_TRUE(downloader.StartDownload(server.Url("/missing"), file.string(), 4096));
  ASSERT_TRUE(StepUntilDone());
  EXPECT_EQ(outcome->error, "The remote server returned an error: (404).");
  EXPECT_FALSE(outcome->isCancel);
  EXPECT_TRUE(sleeps.empty());
}

TEST_F(HttpLimitDownloaderTest, DisposeCancelsAHeldDownloadWhichStillCompletesOnce) {
  server.Route("/held", [](const peers::HttpRequestRecord&) {
    // Held for longer than the 20 seconds StepUntilDone allows, so only the cancel can complete
    // this download in time.
    return peers::HttpReply{200, {}, "late", std::chrono::milliseconds(30s)};
  });
  ASSERT_TRUE(downloader.StartDownload(server.Url("/held"), (folder / "h.bin").string(), 100));
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // Waits for the request to reach the server, so that Dispose interrupts a running transfer and
  // not one yet to start.
  while (server.RequestCount() == 0 && std::chrono::steady_clock::now() < deadline) {
    engine.Step(0.016);
  }
  downloader.Dispose();
  ASSERT_TRUE(StepUntilDone());
  EXPECT_TRUE(outcome->isCancel);
  EXPECT_TRUE(log.Contains(engine::LogType::Error,
                           "[packet] HttpLimitDownloader IsCancellationRequested:"));
}

TEST_F(HttpLimitDownloaderTest, ThrowingHandlerIsLoggedAndTheOthersStillRun) {
  int later = 0;
  // Handlers run in the order they were added, so this one throws before the counting one gets its
  // turn.
  const int throwing = downloader.AddCompleted(
      [](const HttpLimitDownloader::Result&, bool) { throw std::runtime_error("boom"); });
  downloader.AddCompleted([&](const HttpLimitDownloader::Result&, bool) { ++later; });
  ASSERT_TRUE(downloader.StartDownload(server.Url("/missing"), (folder / "t.bin").string(), 1));
  ASSERT_TRUE(StepUntilDone());
  EXPECT_EQ(later, 1);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "[packet] HttpLimitDownloader error:boom" +
                                                       (folder / "t.bin").string()));
  downloader.RemoveCompleted(throwing);
}

}  // namespace
}  // namespace Mox::Dravel
