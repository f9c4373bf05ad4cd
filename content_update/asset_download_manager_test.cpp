/*
 * Runs the download manager against a loopback HTTP server and a real folder on disk. Each test
 * sets up routes, starts downloads with a callback that records its outcome, and steps the
 * engine's frames until the outcomes have arrived, since answers are delivered on the main thread.
 * It then compares the outcomes, the files left on disk and the idle and busy lists. The manager's
 * settings and lists are static, so the fixture and some tests put them back for the next test.
 */
#include "content_update/asset_download_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "content_update/small_disk_fixture.h"
#include "content_update/staged_file_writer.h"
#include "core/file_util.h"
#include "net/http_manager.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/frame_stepping.h"
#include "platform/engine/game_object.h"
#include "platform/engine/http_read_stream.h"
#include "platform/engine/log.h"
#include "tests/peers/http_server.h"

namespace Mox::Dravel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct Outcome {
  bool success;
  std::string filePath;
  std::string error;
};

// A missing file reads as an empty string, so comparing with expected content also proves that the
// file exists.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Uses the same digest function as the manager, so both sides have the same text form.
std::string Md5Of(const std::string& text) {
  return FileUtil::GetSteamingMd5(
      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The letters repeat every 23 bytes, so byte 23 is 'a' again. A lost or doubled block shifts the
// rest of the pattern unless its length is a multiple of 23.
std::string Pattern(std::size_t size) {
  std::string body(size, '\0');
  for (std::size_t i = 0; i < size; ++i) body[i] = char('a' + i % 23);
  return body;
}

// Every file below the folder, by its path relative to it.
std::vector<std::string> FilesBelow(const fs::path& folder) {
  std::vector<std::string> files;
  // With an error code a missing folder gives an empty list instead of an exception; a failed
  // download may not have created any folder.
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).string());
  }
  return files;
}

// An empty component: the requests only need a live behaviour to run on.
class RoutineHost : public engine::Behaviour {};

// A loopback content server, an engine with the entry object that hosts the requests, a
// persistent data folder of its own, and the outcomes the callbacks saw.
class AssetDownloadManagerTest : public ::testing::Test {
 protected:
  AssetDownloadManagerTest() {
    fs::create_directories(persistent);
    engine::Application::SetPersistentDataPath(persistent.string());
    host = engine::GameObject::Create("PersistRoot")->AddComponent<RoutineHost>();
    // The hook holds this fixture, so the destructor has to clear it before the fixture is gone.
    HttpManager::SetRoutineHost([this] { return host.get(); });
    // An empty hook in place of the throttle's pauses lets limited downloads finish without
    // waiting them out.
    HttpLimitDownloader::sleepHook = [](int) {};
    server.Route("/aa/a.bundle", [](const peers::HttpRequestRecord&) {
      return peers::HttpReply{200, {}, "bundle-a"};
    });
  }
  ~AssetDownloadManagerTest() override {
    // Cancels what a test left running, and makes late plain answers count as old before this
    // fixture and its outcomes go away.
    AssetDownloadManager::ResetEnv();
    // Frees the answers that a route still holds back, so nothing waits for their 30 seconds.
    server.Release();
    StepUntil([] { return AssetDownloadManager::downloadingPacketDownloaderList.empty(); });
    // The list is static: idle downloaders left here would change the pool sizes the next test
    // expects.
    AssetDownloadManager::packetDownloaderList.clear();
    HttpLimitDownloader::sleepHook = nullptr;
    HttpManager::SetRoutineHost({});
    fs::remove_all(persistent);
  }

  // The outcomes are kept in order of arrival, which several tests rely on. The callback holds
  // this fixture and must not run after it is gone.
  AssetDownloadManager::DownloadCallback Record() {
    return [this](bool success, const std::string& filePath, const std::string& error) {
      outcomes.push_back({success, filePath, error});
    };
  }

  bool StepUntil(const std::function<bool()>& condition) {
    return engine::StepUntil(engine, condition);
  }
  void StepFrames(int frames) { engine::StepFrames(engine, frames); }

  engine::LogCapture log;
  peers::HttpServer server;
  engine::Engine engine;
  engine::Ref<RoutineHost> host;
  // The process id keeps test programs that run at the same time out of each other's folder.
  fs::path persistent = fs::temp_directory_path() / ("adm_" + std::to_string(::getpid()));
  std::vector<Outcome> outcomes;
};

// Runs null, empty, matching and wrong digests through both plain downloads. They differ in the
// empty one alone: a hot-update file fails on it, a packet ignores it.
TEST_F(AssetDownloadManagerTest, DigestRulesOfPlainDownloads) {
  struct Case {
    bool packet;
    std::optional<std::string> md5;
    bool success;
  };
  const Case cases[] = {
      {false, std::nullopt, true},      {false, "", false},
      {false, Md5Of("bundle-a"), true}, {false, Md5Of("other"), false},
      {true, std::nullopt, true},       {true, "", true},
      {true, Md5Of("bundle-a"), true},  {true, Md5Of("other"), false},
  };
  for (const Case& test : cases) {
    outcomes.clear();
    // Clears what the previous case stored, so a file found afterwards comes from this case.
    fs::remove_all(persistent);
    if (test.packet) {
      AssetDownloadManager::DownloadPacket(server.Url("/aa/a.bundle"), "aa/a.bundle", Record(),
                                           test.md5, false, 0);
    } else {
      AssetDownloadManager::DownloadFile(server.Url("/aa/a.bundle"), "aa/a.bundle", Record(),
                                         test.md5);
    }
    ASSERT_TRUE(StepUntil([&] { return !outcomes.empty(); }));
    // A few frames more would bring out a second callback, which the count below would show.
    StepFrames(3);
    const std::string label =
        std::string(test.packet ? "packet " : "file ") + test.md5.value_or("null");
    ASSERT_EQ(outcomes.size(), 1u) << label;
    EXPECT_EQ(outcomes[0].success, test.success) << label;
    EXPECT_EQ(outcomes[0].filePath, "aa/a.bundle");
    const fs::path stored = persistent / (test.packet ? "packet" : "download") / "aa/a.bundle";
    if (test.success) {
      EXPECT_EQ(outcomes[0].error, "") << label;
      EXPECT_EQ(ReadFile(stored), "bundle-a") << label;
    } else {
      EXPECT_EQ(outcomes[0].error, "MD5_CHECK_ERROR") << label;
      EXPECT_FALSE(fs::exists(stored)) << label;
    }
  }
}

// Holds back two plain answers, restarts, then lets them go. Neither may reach its callback.
TEST_F(AssetDownloadManagerTest, AnswersAfterTheRestartAreDropped) {
  server.Route("/held", [](const peers::HttpRequestRecord&) {
    return peers::HttpReply{200, {}, "late", 30s};
  });
  AssetDownloadManager::DownloadFile(server.Url("/held"), "a.txt", Record(), std::nullopt);
  AssetDownloadManager::DownloadPacket(server.Url("/held"), "aa/b.bundle", Record(), std::nullopt,
                                       false, 0);
  // Both requests must have reached the server before the restart; otherwise there would be no
  // late answer to drop.
  ASSERT_TRUE(StepUntil([&] { return server.RequestCount() == 2; }));
  AssetDownloadManager::ResetEnv();
  server.Release();
  // Only the packet kind logs a dropped answer. The line shows that it did arrive; the extra
  // frames give the silent file answer time to arrive too.
  ASSERT_TRUE(StepUntil([&] { return log.Contains("[packet]DownloadPacket Env has Reset"); }));
  StepFrames(5);
  EXPECT_TRUE(outcomes.empty());
  EXPECT_FALSE(fs::exists(persistent / "download" / "a.txt"));
}

// Starts seven downloads that must all fail: five refused paths, one blocked write and one missing
// page.
TEST_F(AssetDownloadManagerTest, FailuresReachTheCallbackOnce) {
  // A file where the folder should be: the write cannot succeed.
  fs::create_directories(persistent / "download");
  std::ofstream(persistent / "download" / "aa") << "in the way";
  // Covers a parent step, an absolute path, a drive letter, an empty segment and a backslash.
  const std::string unsafe[] = {"../escape.txt", "/etc/x", "C:/x", "aa//x", "aa\\x"};
  for (const std::string& path : unsafe) {
    AssetDownloadManager::DownloadFile(server.Url("/aa/a.bundle"), path, Record(), std::nullopt);
  }
  AssetDownloadManager::DownloadFile(server.Url("/aa/a.bundle"), "aa/a.bundle", Record(),
                                     std::nullopt);
  AssetDownloadManager::DownloadFile(server.Url("/missing"), "m.txt", Record(), std::nullopt);
  ASSERT_TRUE(StepUntil([&] { return outcomes.size() == 7; }));
  StepFrames(3);
  ASSERT_EQ(outcomes.size(), 7u);
  // The refusals come first because they need only a posted call, while the other two wait for the
  // server.
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_FALSE(outcomes[i].success) << outcomes[i].filePath;
    EXPECT_EQ(outcomes[i].error, AssetDownloadManager::kInvalidPathError) << outcomes[i].filePath;
  }
  // From the download folder, "../escape.txt" would have ended up exactly here.
  EXPECT_FALSE(fs::exists(persistent / "escape.txt"));
  EXPECT_EQ(server.RequestCount(), 3u);  // the plain 404 is retried once
  // These two can finish in either order, so the check asks only for some error text from each.
  for (const Outcome& outcome : {outcomes[5], outcomes[6]}) {
    EXPECT_FALSE(outcome.success) << outcome.filePath;
    EXPECT_NE(outcome.error, "") << outcome.filePath;
  }
  EXPECT_TRUE(log.Contains("Download Error url: " + server.Url("/missing")));
}

// Follows three limited downloads from their shared speed to their return to the pool, then takes
// one of them out again.
TEST_F(AssetDownloadManagerTest, LimitedDownloadsShareTheSpeedAndReturnToThePool) {
  for (const char* name : {"b", "c"}) {
    server.Route(std::string("/aa/") + name + ".bundle", [name](const peers::HttpRequestRecord&) {
      return peers::HttpReply{200, {}, std::string("bundle-") + name};
    });
  }
  for (const char* name : {"a", "b", "c"}) {
    const std::string path = std::string("aa/") + name + ".bundle";
    AssetDownloadManager::DownloadPacket(server.Url("/" + path), path, Record(),
                                         Md5Of(std::string("bundle-") + name), true, 256);
  }
  std::vector<int> sleeps;
  // Read before any frame is stepped, while all three are still busy and in the order they
  // started.
  for (const auto& downloader : AssetDownloadManager::downloadingPacketDownloaderList) {
    sleeps.push_back(downloader->downloadHandler.m_SleepTime());
  }
  // The shares are 256 / 1 = 256, 256 / 2 = 128 and 256 / 3 = 85, and the pause grows as the share
  // shrinks: 272 x 256 and 544 x 128 both give 69632, and 69632 / 85 is 819 after rounding down.
  EXPECT_EQ(sleeps, (std::vector<int>{272, 544, 819}));
  ASSERT_TRUE(StepUntil([&] { return outcomes.size() == 3; }));
  for (const Outcome& outcome : outcomes) {
    EXPECT_TRUE(outcome.success) << outcome.filePath << " " << outcome.error;
    // Character 3 of "aa/b.bundle" is the letter that tells the three bodies apart.
    EXPECT_EQ(ReadFile(persistent / "packet" / outcome.filePath),
              "bundle-" + outcome.filePath.substr(3, 1));
    // A finished download leaves nothing behind in the staging folder.
    EXPECT_FALSE(fs::exists(persistent / "packet_download" / outcome.filePath));
  }
  EXPECT_TRUE(AssetDownloadManager::downloadingPacketDownloaderList.empty());
  EXPECT_EQ(AssetDownloadManager::packetDownloaderList.size(), 3u);

  // The pool is reused: the next download takes the last idle downloader.
  outcomes.clear();
  AssetDownloadManager::DownloadPacket(server.Url("/aa/a.bundle"), "aa/a.bundle", Record(),
                                       Md5Of("other"), true, 4096);
  EXPECT_EQ(AssetDownloadManager::packetDownloaderList.size(), 2u);
  ASSERT_TRUE(StepUntil([&] { return outcomes.size() == 1; }));
  EXPECT_EQ(outcomes[0].error, "MD5_CHECK_ERROR");
  // After a digest mismatch the fetched bytes are still in the staging folder under the same
  // relative path.
  EXPECT_EQ(ReadFile(persistent / "packet_download" / "aa/a.bundle"), "bundle-a");
}

// Unlike a plain request, a limited download cancelled by the restart still calls back, with a
// cancel error.
TEST_F(AssetDownloadManagerTest, RestartCancelsLimitedDownloadsThatStillReportOnce) {
  server.Route("/held", [](const peers::HttpRequestRecord&) {
    return peers::HttpReply{200, {}, "late", 30s};
  });
  AssetDownloadManager::DownloadPacket(server.Url("/held"), "aa/h.bundle", Record(), std::nullopt,
                                       true, 256);
  // The download must be waiting on the server by now, so that the restart cancels one that is
  // really running.
  ASSERT_TRUE(StepUntil([&] { return server.RequestCount() == 1; }));
  AssetDownloadManager::ResetEnv();
  EXPECT_TRUE(AssetDownloadManager::downloadingPacketDownloaderList.empty());
  ASSERT_EQ(AssetDownloadManager::packetDownloaderList.size(), 1u);

  // Taken again while it still winds down: busy, so the start fails.
  AssetDownloadManager::DownloadPacket(server.Url("/aa/a.bundle"), "aa/a.bundle", Record(),
                                       std::nullopt, true, 256);
  ASSERT_TRUE(StepUntil([&] { return outcomes.size() == 2; }));
  StepFrames(3);
  ASSERT_EQ(outcomes.size(), 2u);
  // The refused start reports from inside the call, so it comes before the cancelled download,
  // which needs some frames to wind down.
  EXPECT_EQ(outcomes[0].error, "StartDownloadError");
  EXPECT_EQ(outcomes[1].error, "download canceled");
  EXPECT_EQ(outcomes[1].filePath, "aa/h.bundle");
  // One downloader served both requests. It must be in the idle list once, although the restart
  // had already put it there before it finished.
  EXPECT_EQ(AssetDownloadManager::packetDownloaderList.size(), 1u);
  EXPECT_TRUE(AssetDownloadManager::downloadingPacketDownloaderList.empty());
}

// The three ways a file comes down, each with where it ends up.
struct DownloadKind {
  const char* name;
  const char* folder;
  std::function<void(const std::string& url, const std::string& path,
                     AssetDownloadManager::DownloadCallback callback)>
      start;
};
// The order matters: the expected errors of each case are listed in it, and the disk test picks
// the plain packet by index 1.
const DownloadKind kDownloadKinds[] = {
    {"hot-update file", "download",
     [](const std::string& url, const std::string& path, auto callback) {
       AssetDownloadManager::DownloadFile(url, path, std::move(callback), std::nullopt);
     }},
    {"plain packet", "packet",
     [](const std::string& url, const std::string& path, auto callback) {
       AssetDownloadManager::DownloadPacket(url, path, std::move(callback), std::nullopt, false, 0);
     }},
    {"limited packet", "packet",
     [](const std::string& url, const std::string& path, auto callback) {
       // No digest is given in any of the three, so a failure comes from the transfer or the write
       // and not from the check.
       AssetDownloadManager::DownloadPacket(url, path, std::move(callback), std::nullopt, true,
                                            4096);
     }},
};

// Puts each kind of download through five kinds of troublesome answer and checks the error text
// and what is left on disk.
TEST_F(AssetDownloadManagerTest, CutStalledFailingAndRedirectedAnswers) {
  // Three chunks, so an answer broken off 10 bytes into the second one has already delivered a
  // whole chunk that could have been written.
  const std::string body = Pattern(3 * HttpLimitDownloader::kChunkSize);
  // Both limits are far below the 30 seconds the stalled route holds its answer, so the timeout
  // ends the download first.
  AssetDownloadManager::timeout = 1000;
  HttpLimitDownloader::readTimeout = 300ms;
  struct Case {
    const char* name;
    // A factory instead of a handler: each download gets a fresh one, so "failing once" fails the
    // first request of every kind.
    std::function<peers::HttpHandler()> route;
    // Per kind: the start of the error text, or "" for a download that lands whole.
    std::string errors[std::size(kDownloadKinds)];
  };
  // Serves the whole body, both as the redirect's target and as the answer after the one failure.
  auto content = [&](const peers::HttpRequestRecord&) { return peers::HttpReply{200, {}, body}; };
  const Case cases[] = {
      {"closed mid-body",
       [&] {
         return [&](const peers::HttpRequestRecord&) {
           peers::HttpReply reply{200, {}, body};
           reply.closeAfter = HttpLimitDownloader::kChunkSize + 10;
           return reply;
         };
       },
       {"transfer closed", "transfer closed", "HttpReadStream: transfer closed"}},
      {"stalled mid-body",
       [&] {
         return [&](const peers::HttpRequestRecord&) {
           peers::HttpReply reply{200, {}, body, std::chrono::milliseconds(30s)};
           reply.holdAfter = HttpLimitDownloader::kChunkSize + 10;
           return reply;
         };
       },
       {"Request timeout", "Request timeout", std::string(engine::HttpReadStream::kTimeoutError)}},
      // A plain download retries once on its own; a limited one leaves that to its caller.
      {"failing once",
       [&] { return peers::FailFirst(1, 503, content); },
       {"", "", "The remote server returned an error: (503)."}},
      {"redirected",
       [&] {
         return [&](const peers::HttpRequestRecord&) { return peers::Redirect(302, "/content"); };
       },
       {"", "", ""}},
      {"redirected in a loop",
       [&] {
         // Redirects to the address that was asked for, so following it never gets anywhere; the
         // 301 itself becomes the error.
         return [&](const peers::HttpRequestRecord& request) {
           return peers::Redirect(301, request.target);
         };
       },
       {"HTTP/1.1 301 Moved Permanently", "HTTP/1.1 301 Moved Permanently",
        "The remote server returned an error: (301)."}},
  };
  server.Route("/content", content);
  for (const Case& test : cases) {
    for (std::size_t kind = 0; kind < std::size(kDownloadKinds); ++kind) {
      const DownloadKind& download = kDownloadKinds[kind];
      const std::string label = std::string(test.name) + ", " + download.name;
      // Case and kind numbers make the path unique, "/2/1" for instance, so no download meets
      // another one's route.
      const std::string target = "/" + std::to_string(&test - cases) + "/" + std::to_string(kind);
      server.Route(target, test.route());
      outcomes.clear();
      fs::remove_all(persistent);
      download.start(server.Url(target), "aa/x.bundle", Record());
      ASSERT_TRUE(StepUntil([&] { return !outcomes.empty(); })) << label;
      const std::string& error = test.errors[kind];
      EXPECT_EQ(outcomes[0].success, error.empty()) << label;
      EXPECT_EQ(outcomes[0].error.substr(0, error.size()), error) << label;
      const fs::path stored = persistent / download.folder / "aa/x.bundle";
      if (error.empty()) {
        // Compared inside EXPECT_TRUE, so a mismatch does not print the whole body.
        EXPECT_TRUE(ReadFile(stored) == body) << label;
        // The stored file must be the only one, which also rules out a staged copy left beside it
        // or in the staging folder.
        EXPECT_EQ(FilesBelow(persistent),
                  std::vector<std::string>{fs::relative(stored, persistent).string()})
            << label;
      } else {
        // A failure leaves no file at all, neither partial nor staged.
        EXPECT_EQ(FilesBelow(persistent), std::vector<std::string>{}) << label;
      }
    }
  }
  // Lets go of the stalled answers that the server is still holding.
  server.Release();
  // These settings are static, so they go back to their usual values for the tests that follow.
  AssetDownloadManager::timeout = 40000;
  HttpLimitDownloader::readTimeout =
      std::chrono::seconds(HttpLimitDownloader::DEFAULT_DOWNLOAD_TIMEOUT);
}

// Adds the kind of small disk as a parameter to the same server, engine and folder.
class AssetDownloadManagerDiskTest : public AssetDownloadManagerTest,
                                     public ::testing::WithParamInterface<SmallDisk::Kind> {};

// Runs out of space in the middle of a write with all three kinds of download, then again over an
// existing file.
TEST_P(AssetDownloadManagerDiskTest, AWriteCutByAFullDiskLeavesNoFileAndFails) {
  // Room for the first chunk of a limited download only. The short tail waits in the file's
  // buffer and meets the full disk only in the final flush.
  SmallDisk disk(GetParam(), HttpLimitDownloader::kChunkSize, persistent);
  if (!disk.ready()) GTEST_SKIP() << "this process may not mount a file system";
  // One full chunk fits on the disk exactly; the other 500 bytes do not.
  const std::string body = Pattern(HttpLimitDownloader::kChunkSize + 500);
  server.Route("/big", [&](const peers::HttpRequestRecord&) {
    return peers::HttpReply{200, {}, body};
  });
  for (const DownloadKind& download : kDownloadKinds) {
    outcomes.clear();
    // The folder itself may be the mount point: only what it holds goes.
    for (const auto& entry : fs::directory_iterator(persistent)) fs::remove_all(entry.path());
    download.start(server.Url("/big"), "aa/big.bundle", Record());
    ASSERT_TRUE(StepUntil([&] { return !outcomes.empty(); })) << download.name;
    EXPECT_FALSE(outcomes[0].success) << download.name;
    // The system's own reason has to reach the callback, not just the fact that the write failed.
    EXPECT_NE(outcomes[0].error.find("No space left on device"), std::string::npos)
        << download.name << ": " << outcomes[0].error;
    EXPECT_EQ(FilesBelow(persistent), std::vector<std::string>{}) << download.name;
  }

  // An older whole copy stays until a new one is complete.
  fs::create_directories(persistent / "packet/aa");
  // Stands in for a copy fetched earlier, at the very path the next download writes to.
  std::ofstream(persistent / "packet/aa/big.bundle") << "older";
  outcomes.clear();
  kDownloadKinds[1].start(server.Url("/big"), "aa/big.bundle", Record());
  ASSERT_TRUE(StepUntil([&] { return !outcomes.empty(); }));
  EXPECT_FALSE(outcomes[0].success);
  // The new bytes are staged beside the target, so the failed write did not touch the old content.
  EXPECT_TRUE(ReadFile(persistent / "packet/aa/big.bundle") == "older");
  // The staged part is gone as well, and the older copy is the only file left.
  EXPECT_EQ(FilesBelow(persistent), std::vector<std::string>{"packet/aa/big.bundle"});
}

// Runs the test once for each kind of disk, with the kind's name as the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Disks, AssetDownloadManagerDiskTest,
                         ::testing::Values(SmallDisk::Kind::FileSystem, SmallDisk::Kind::WriteHook),
                         [](const auto& info) { return SmallDisk::Name(info.param); });

}  // namespace
}  // namespace Mox::Dravel
