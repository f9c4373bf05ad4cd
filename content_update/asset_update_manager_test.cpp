/*
 * Runs the hot update end to end: real files in a temporary folder, a loopback HTTP server as the
 * update root, and an engine stepped by hand. A typical test publishes files on the server, calls
 * Check to fetch and compare the manifest, calls StartUpdate, and steps the engine until the
 * expected events have arrived. It then looks at the event codes, the manager's static totals, and
 * the "download" and "upgrade" folders. Because the manager's state is process-wide, the fixture
 * resets it before and after each test.
 */
#include "content_update/asset_update_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "content_update/asset_download_manager.h"
#include "content_update/staged_file_writer.h"
#include "core/file_util.h"
#include "net/http_manager.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/frame_stepping.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "tests/peers/http_server.h"
#include "tools/pack/md5_manifest.h"
#include "tools/pack/packer.h"

namespace Mox::Dravel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Manager = AssetUpdateManager;
using Event = AssetUpdateManager::UPDATE_EVENT;

// A file that cannot be opened reads as an empty string, so tests about absence ask fs::exists
// instead.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Creates the parent folders first. The stream is a temporary that closes at the end of its
// statement, so the bytes are in the file when the function returns.
void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<int> Codes(std::initializer_list<Event> events) {
  std::vector<int> codes;
  for (Event event : events) codes.push_back(static_cast<int>(event));
  return codes;
}

// Adds nothing to Behaviour; it gives HttpManager a component to run its request routines on.
class RoutineHost : public engine::Behaviour {};

// Content packed into an app package, the same content served as the update root by a loopback
// server (where a test changes files and writes the manifest again), an engine whose requests
// run on a host object, and a persistent data folder. The manager's process-wide state starts
// fresh and records its events.
class AssetUpdateManagerTest : public ::testing::Test {
 protected:
  AssetUpdateManagerTest() {
    // Together with the process id this gives each fixture its own folder, both within one process
    // and between test processes running side by side.
    static std::atomic<int> counter{0};
    root = fs::temp_directory_path() /
           ("asset_update_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    WriteFile(root / "source" / "main.lua", "print('v1')");
    WriteFile(root / "source" / "data" / "note.txt", "first note");
    const pack::Packer::Result packed = pack::Packer::Pack(root / "source", shipped());
    EXPECT_TRUE(packed.ok()) << packed.error;
    fs::create_directories(served());
    // The served manifest starts as a copy of the shipped one, so until a test publishes something
    // the comparison finds no difference.
    fs::copy(shipped() / "aa", served() / "aa", fs::copy_options::recursive);
    fs::create_directories(persistent());
    engine::Application::SetStreamingAssetsPath(shipped().string());
    engine::Application::SetPersistentDataPath(persistent().string());

    host = engine::GameObject::Create("PersistRoot")->AddComponent<RoutineHost>();
    HttpManager::SetRoutineHost([this] { return host.get(); });
    server.ServeFolder("/cdn/", served());

    Manager::init();
    // init() leaves downloadFail, errMessage, md5Info and updatePath as they are, so leftovers of
    // an earlier test are cleared by hand.
    Manager::downloadFail = false;
    Manager::errMessage.clear();
    Manager::md5Info.reset();
    Manager::updatePath.reset();
    // Set after init(), which would drop the callback again.
    Manager::eventCallback = [this](int code) { events.push_back(code); };
  }
  ~AssetUpdateManagerTest() override {
    AssetDownloadManager::ResetEnv();
    // Drops the event callback, which captures this fixture, and raises the run generation so that
    // late completions are ignored.
    Manager::init();
    Manager::downloadFail = false;
    HttpManager::SetRoutineHost({});
    engine::Application::Reset();
    fs::remove_all(root);
  }

  fs::path shipped() const { return root / "shipped"; }
  fs::path served() const { return root / "served"; }
  fs::path persistent() const { return root / "persistent"; }
  fs::path download(const std::string& path) const { return persistent() / "download" / path; }
  fs::path upgrade(const std::string& path) const { return persistent() / "upgrade" / path; }
  std::string rootUrl() const { return server.Url("/cdn"); }

  // A file of the next content build, listed in its manifest.
  void Publish(const std::string& path, const std::string& bytes) {
    // The file goes in before the manifest is written, since the manifest is built from the served
    // folder. A test that wants a wrong file overwrites it after Publish and so leaves the right
    // digest listed.
    WriteFile(served() / path, bytes);
    ASSERT_EQ(pack::WriteMd5Manifest(served()), "");
  }

  std::size_t RequestsFor(const std::string& path) const {
    std::size_t count = 0;
    for (const peers::HttpRequestRecord& request : server.Requests()) {
      if (request.Path() == "/cdn/" + path) ++count;
    }
    return count;
  }

  bool StepUntil(const std::function<bool()>& condition) {
    return engine::StepUntil(engine, condition);
  }

  // CheckUpdate against the served root until its one event.
  void Check(const std::string& remote) {
    Manager::CheckUpdate(remote);
    // Waits for the event list to become non-empty, so the list must be empty on entry. With
    // events left from an earlier step the wait would end before the server's answer is handled.
    ASSERT_TRUE(StepUntil([this] { return !events.empty(); }));
  }

  engine::LogCapture log;
  fs::path root;
  peers::HttpServer server;
  engine::Engine engine;
  // Declared after the engine and therefore released before it.
  engine::Ref<RoutineHost> host;
  std::vector<int> events;
};

TEST_F(AssetUpdateManagerTest, AnIdenticalManifestFinishesAtOnceAndMovesOnlyTheManifest) {
  Check(rootUrl());
  EXPECT_EQ(events, Codes({Event::DownloadEnsure}));
  EXPECT_EQ(Manager::downloadCount, 0);
  EXPECT_EQ(Manager::size, 0u);
  EXPECT_TRUE(log.Contains("need update count 0"));
  const std::string serverManifest = ReadFile(served() / "aa" / "md5.bytes");
  // The staged copy must equal the server's file byte for byte, because the received bytes are
  // written as they came and not serialized again.
  EXPECT_EQ(ReadFile(download("aa/md5.bytes")), serverManifest);

  events.clear();
  // With 0 files to fetch, the counts 0 and 0 already match. StartUpdate raises DownloadFinish,
  // moves the manifest and raises CopyFinish within this one call, so no engine step is needed.
  Manager::StartUpdate();
  EXPECT_EQ(events, Codes({Event::DownloadFinish, Event::CopyFinish}));
  EXPECT_EQ(ReadFile(upgrade("aa/md5.bytes")), serverManifest);
  EXPECT_FALSE(fs::exists(download("aa/md5.bytes")));
  // DownloadEnd calls init() after CopyFinish, which clears the callback. A script that wants
  // another update must set it again.
  EXPECT_FALSE(Manager::eventCallback) << "the finished run is back in its initial state";
  EXPECT_EQ(RequestsFor("aa/md5.bytes"), 1u);
}

TEST_F(AssetUpdateManagerTest, AServerManifestThatCannotBeStagedIsNeverMovedIn) {
  // Left by an earlier run, and a disk with room for a few bytes only.
  WriteFile(download("aa/md5.bytes"), "an earlier run's manifest");
  // Four bytes are too few for the manifest, so writing the staged copy fails.
  StagedFileWriter::diskSpaceForTests = 4;
  Check(rootUrl());
  // The limit is a static of the writer and would carry over into later writes and tests.
  StagedFileWriter::diskSpaceForTests.reset();
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "staging the server md5 failed"));
  // The older manifest must go when the new one cannot be written. Otherwise the move step would
  // promote it as the result of this run.
  EXPECT_FALSE(fs::exists(download("aa/md5.bytes")));
  EXPECT_FALSE(fs::exists(download("aa/md5.bytes.tmp")));

  events.clear();
  Manager::StartUpdate();
  // A failed staging does not stop the comparison, so DownloadEnsure came as usual and nothing
  // needs downloading. The failure shows at the move step, where the manifest to move is absent.
  EXPECT_EQ(events, Codes({Event::DownloadFinish, Event::WriteFileError}));
  EXPECT_FALSE(fs::exists(upgrade("aa/md5.bytes")));
}

TEST_F(AssetUpdateManagerTest, ChangedFilesDownloadOnceReusingARightStagedCopyAndDroppingAStale) {
  Publish("aa/extra/missing.bin", "missing bytes");
  Publish("aa/extra/staged.bin", "staged bytes");
  Publish("aa/extra/stale.bin", "stale bytes, new");
  WriteFile(download("aa/extra/staged.bin"), "staged bytes");
  WriteFile(download("aa/extra/stale.bin"), "stale bytes, old");
  // Left set by a failure of an earlier run: this run must not stall on it.
  Manager::downloadFail = true;

  Check(rootUrl());
  ASSERT_EQ(events, Codes({Event::DownloadEnsure}));
  // Two of the three published files count: the one without a staged copy and the one whose staged
  // copy has the wrong digest. The matching copy goes straight to downloadKeys and adds to
  // copySize, not to size.
  EXPECT_EQ(Manager::downloadCount, 2);
  EXPECT_EQ(Manager::updateKeys,
            (std::vector<std::string>{"aa/extra/missing.bin", "aa/extra/stale.bin"}));
  // 13 + 16 = 29 bytes to download, against 12 bytes reused.
  EXPECT_EQ(Manager::size,
            std::string("missing bytes").size() + std::string("stale bytes, new").size());
  EXPECT_EQ(Manager::copySize, std::string("staged bytes").size());
  // The comparison itself deletes the stale copy, before a download starts.
  EXPECT_FALSE(fs::exists(download("aa/extra/stale.bin")));

  Manager::StartUpdate();
  // Five events in all: the one from Check, one success for each of the two downloads, then the
  // finish of the downloads and of the move.
  ASSERT_TRUE(StepUntil([this] { return events.size() == 5; })) << events.size();
  EXPECT_EQ(events, Codes({Event::DownloadEnsure, Event::DownloadSuccess, Event::DownloadSuccess,
                           Event::DownloadFinish, Event::CopyFinish}));
  for (const char* path : {"aa/extra/missing.bin", "aa/extra/staged.bin", "aa/extra/stale.bin"}) {
    EXPECT_EQ(ReadFile(upgrade(path)), ReadFile(served() / path)) << path;
    EXPECT_FALSE(fs::exists(download(path))) << path;
  }
  EXPECT_EQ(ReadFile(upgrade("aa/md5.bytes")), ReadFile(served() / "aa" / "md5.bytes"));
  EXPECT_EQ(RequestsFor("aa/extra/missing.bin"), 1u);
  EXPECT_EQ(RequestsFor("aa/extra/stale.bin"), 1u);
  // No request for this file shows that the staged copy was used as it lay.
  EXPECT_EQ(RequestsFor("aa/extra/staged.bin"), 0u);
}

TEST_F(AssetUpdateManagerTest, TwoWrongFilesRaiseOneErrorAndRetryFinishes) {
  Publish("aa/extra/one.bin", "one");
  Publish("aa/extra/two.bin", "two");
  // Written past Publish, so the manifest still lists the digests of "one" and "two" and both
  // downloads fail their MD5 check.
  WriteFile(served() / "aa/extra/one.bin", "broken one");
  WriteFile(served() / "aa/extra/two.bin", "broken two");
  Check(rootUrl());
  Manager::StartUpdate();
  // Waits on the queue because the second failure raises no event. StartUpdate takes both keys out
  // at once, as two fit within the four parallel downloads, and each failure puts its key back; a
  // size of 2 means both have failed.
  ASSERT_TRUE(StepUntil([] { return Manager::updateKeys.size() == 2; }));
  EXPECT_EQ(events, Codes({Event::DownloadEnsure, Event::DownloadFileError}));
  EXPECT_EQ(Manager::errMessage, "MD5_CHECK_ERROR");
  EXPECT_TRUE(Manager::downloadFail);

  WriteFile(served() / "aa/extra/one.bin", "one");
  WriteFile(served() / "aa/extra/two.bin", "two");
  events.clear();
  // Clears downloadFail and refills from the two requeued keys. No new comparison is needed, since
  // the server manifest and the counts of this run are still in place.
  Manager::RetryDownload();
  ASSERT_TRUE(StepUntil([this] { return events.size() == 4; })) << events.size();
  EXPECT_EQ(events, Codes({Event::DownloadSuccess, Event::DownloadSuccess, Event::DownloadFinish,
                           Event::CopyFinish}));
  EXPECT_EQ(ReadFile(upgrade("aa/extra/two.bin")), "two");
}

TEST_F(AssetUpdateManagerTest, ADownloadThatLandsAfterInitDoesNotCountInTheNewRun) {
  Publish("aa/extra/late.bin", "late");
  // The delay keeps the reply back, so the download is still under way when init() starts a new
  // run.
  server.Route("/cdn/aa/extra/late.bin", [](const peers::HttpRequestRecord&) {
    return peers::HttpReply{200, {}, "late", 20s};
  });
  Check(rootUrl());
  Manager::StartUpdate();
  // The request must have reached the server before init(), or the test would not cover a download
  // in flight.
  ASSERT_TRUE(StepUntil([this] { return RequestsFor("aa/extra/late.bin") == 1; }));
  Manager::init();
  server.Release();
  // init() does not cancel the transfer: the file still lands in "download". What the generation
  // check drops is the completion, so the totals stay untouched.
  ASSERT_TRUE(StepUntil([this] { return fs::exists(download("aa/extra/late.bin")); }));
  // A few more frames give the late completion time to arrive; the zeros below then mean that it
  // was ignored.
  for (int frame = 0; frame < 5; ++frame) engine.Step(1.0 / 30);
  EXPECT_EQ(Manager::downloadSuccessCount, 0);
  EXPECT_TRUE(Manager::downloadKeys.empty());
  EXPECT_EQ(Manager::downloadSize, 0u);
}

TEST_F(AssetUpdateManagerTest, ManifestsThatCannotBeTheNewOneRaiseMd5ErrorAndStageNothing) {
  // The listed digest is that of empty input and differs from the content of escape.txt. If the
  // key got as far as the comparison, the file would count as a wrong staged copy and be deleted,
  // which the check for "keep me" would reveal.
  cproto::MD5Message traversal;
  (*traversal.mutable_md5())["../escape.txt"].set_md5(FileUtil::GetSteamingMd5({}));
  // Where the traversal key would land below "download": it must survive the comparison.
  WriteFile(persistent() / "escape.txt", "keep me");
  struct Case {
    const char* name;
    unsigned status;
    std::string body;
  };
  // Each case stops at a different point: the 404 as a failed request, the HTML page in the
  // parser, the empty body before the parse result is looked at, and the last one at the path
  // check. An empty body needs its own test because zero bytes are a valid empty protobuf message.
  const Case cases[] = {
      {"missing", 404, "not here"},
      {"error-page", 200, "<html><body>maintenance</body></html>"},
      {"empty", 200, ""},
      {"traversal", 200, traversal.SerializeAsString()},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    events.clear();
    server.Route(std::string("/") + test.name + "/aa/md5.bytes",
                 [test](const peers::HttpRequestRecord&) {
                   return peers::HttpReply{test.status, {}, test.body};
                 });
    Check(server.Url(std::string("/") + test.name));
    EXPECT_EQ(events, Codes({Event::DownloadMD5Error}));
    // CheckUpdate stores the path before it sends the request, so it is set after a failure too.
    EXPECT_EQ(Manager::updatePath, server.Url(std::string("/") + test.name));
    EXPECT_FALSE(fs::exists(download("aa/md5.bytes")));
    // md5Info is assigned after the refusal checks, so a refused answer leaves it as it was.
    EXPECT_FALSE(Manager::md5Info.has_value());
    EXPECT_EQ(ReadFile(persistent() / "escape.txt"), "keep me");
  }
}

TEST_F(AssetUpdateManagerTest, TheLocalManifestIsTheUpgradeCopyElseTheShippedOne) {
  struct Case {
    const char* name;
    std::optional<std::string> upgradeCopy;
    bool shippedCopy;
    Event expected;
  };
  const std::string current = ReadFile(shipped() / "aa" / "md5.bytes");
  // A damaged upgrade copy falls back to the shipped one, so the third case succeeds while the
  // fourth, with nothing to fall back to, ends in the error.
  const Case cases[] = {
      {"shipped only", std::nullopt, true, Event::DownloadEnsure},
      {"upgrade only", current, false, Event::DownloadEnsure},
      {"damaged upgrade, shipped", "\xff\xff damaged", true, Event::DownloadEnsure},
      {"damaged upgrade only", "\xff\xff damaged", false, Event::ReadLocalMD5Error},
      {"neither", std::nullopt, false, Event::ReadLocalMD5Error},
  };
  const fs::path shippedCopy = shipped() / "aa" / "md5.bytes";
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // init() also drops the event callback, which is why it is set again below for each case.
    Manager::init();
    events.clear();
    Manager::eventCallback = [this](int code) { events.push_back(code); };
    // Also removes the manifest that the previous case staged in "download".
    fs::remove_all(persistent());
    if (test.upgradeCopy) WriteFile(upgrade("aa/md5.bytes"), *test.upgradeCopy);
    if (test.shippedCopy) {
      WriteFile(shippedCopy, current);
    } else {
      fs::remove(shippedCopy);
    }

    Check(rootUrl());
    EXPECT_EQ(events, Codes({test.expected}));
    if (test.expected == Event::DownloadEnsure) {
      // A count of 0 also shows that the right content was read: against an empty local manifest
      // the listed files would count as new.
      EXPECT_EQ(Manager::downloadCount, 0) << "the local manifest equals the server's";
    } else {
      EXPECT_TRUE(log.Contains("load local md5 error"));
    }
  }
}

TEST_F(AssetUpdateManagerTest, TotalsCountPastFourGibibytes) {
  // 3 GiB is 3221225472, which still fits the 32-bit size field of one entry. Two of them make
  // 6442450944, which a 32-bit total would wrap to 2147483648.
  constexpr std::uint32_t kThreeGiB = 3u << 30;
  cproto::MD5Message manifest;
  for (const char* path : {"aa/huge/a.bin", "aa/huge/b.bin"}) {
    cproto::MD5Struct& entry = (*manifest.mutable_md5())[path];
    // A placeholder digest is enough: neither file is known locally or staged, so both are queued,
    // and the test ends before a download starts.
    entry.set_md5("0123456789abcdef0123456789abcdef");
    entry.set_sizeb(kThreeGiB);
  }
  WriteFile(served() / "aa" / "md5.bytes", manifest.SerializeAsString());
  Check(rootUrl());
  EXPECT_EQ(Manager::size, 2 * std::uint64_t{kThreeGiB});
}

TEST_F(AssetUpdateManagerTest, ARepeatedMoveStepMovesOnlyWhatIsLeft) {
  Publish("aa/extra/first.bin", "first");
  Publish("aa/extra/second.bin", "second");
  // Right copies already staged: both are ready after the comparison, in the manifest's order.
  WriteFile(download("aa/extra/first.bin"), "first");
  WriteFile(download("aa/extra/second.bin"), "second");
  // A folder in the way makes the second move fail.
  fs::create_directories(upgrade("aa/extra/second.bin") / "blocker");
  Check(rootUrl());
  ASSERT_EQ(Manager::downloadKeys,
            (std::vector<std::string>{"aa/extra/first.bin", "aa/extra/second.bin"}));

  Manager::StartUpdate();
  // Both files were staged beforehand, so the download count is 0 and the move step runs inside
  // StartUpdate.
  EXPECT_EQ(events, Codes({Event::DownloadEnsure, Event::DownloadFinish, Event::WriteFileError}));
  EXPECT_FALSE(Manager::errMessage.empty());
  // A key leaves the list after its own move succeeds, so the first is gone and the failed second
  // is still at the front.
  EXPECT_EQ(Manager::downloadKeys, std::vector<std::string>{"aa/extra/second.bin"});
  EXPECT_FALSE(fs::exists(upgrade("aa/md5.bytes"))) << "the old manifest stays the local one";

  fs::remove_all(upgrade("aa/extra/second.bin"));
  events.clear();
  // The failure did not reset the run: the comparison still stands and the counts still match.
  // Calling DownloadEnd directly resumes with the remaining file and the manifest, without a
  // second DownloadFinish.
  Manager::DownloadEnd();
  EXPECT_EQ(events, Codes({Event::CopyFinish}));
  EXPECT_EQ(ReadFile(upgrade("aa/extra/first.bin")), "first");
  EXPECT_EQ(ReadFile(upgrade("aa/extra/second.bin")), "second");
  EXPECT_EQ(ReadFile(upgrade("aa/md5.bytes")), ReadFile(served() / "aa" / "md5.bytes"));
}

TEST_F(AssetUpdateManagerTest, AManifestStagedByAnInterruptedRunMovesOnlyAfterThisRunsComparison) {
  Publish("aa/extra/new.bin", "new bytes");
  Check(rootUrl());
  ASSERT_EQ(events, Codes({Event::DownloadEnsure}));
  ASSERT_TRUE(fs::exists(download("aa/md5.bytes")));

  // The app quit before StartUpdate; the next run asks for the update without comparing first.
  Manager::init();
  events.clear();
  Manager::eventCallback = [this](int code) { events.push_back(code); };
  Manager::StartUpdate();
  Manager::DownloadEnd();
  // Both calls return with a warning and raise nothing, so a script waiting for an event must
  // compare first.
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(log.Contains("[Update] StartUpdate before this run's comparison is done, ignored"));
  EXPECT_FALSE(fs::exists(upgrade("aa/md5.bytes")));
  EXPECT_TRUE(fs::exists(download("aa/md5.bytes")));

  // Nor may a run move it before it has downloaded what its comparison listed.
  Check(rootUrl());
  ASSERT_EQ(Manager::downloadCount, 1) << "the new file is still to fetch";
  // The comparison is done this time, but 0 of 1 downloads have succeeded, so the move is still
  // refused.
  Manager::DownloadEnd();
  EXPECT_EQ(events, Codes({Event::DownloadEnsure}));
  EXPECT_FALSE(fs::exists(upgrade("aa/md5.bytes")));

  Manager::StartUpdate();
  ASSERT_TRUE(StepUntil([this] { return events.size() == 4; })) << events.size();
  EXPECT_EQ(events, Codes({Event::DownloadEnsure, Event::DownloadSuccess, Event::DownloadFinish,
                           Event::CopyFinish}));
  EXPECT_EQ(ReadFile(upgrade("aa/extra/new.bin")), "new bytes");
  EXPECT_EQ(ReadFile(upgrade("aa/md5.bytes")), ReadFile(served() / "aa" / "md5.bytes"));
}

TEST_F(AssetUpdateManagerTest, VideoPositionFollowsTheUpgradeFolder) {
  WriteFile(upgrade("video/intro.mp4"), "frames");
  EXPECT_EQ(Manager::CheckVideoPos("video/intro.mp4"), Manager::VIDEO_POS::DOWNLOAD);
  EXPECT_EQ(Manager::CheckVideoPos("data/note.txt"), Manager::VIDEO_POS::STREAMING);
  // The path leads to the same existing file, but its ".." is refused before the disk is asked.
  EXPECT_EQ(Manager::CheckVideoPos("../upgrade/video/intro.mp4"), Manager::VIDEO_POS::STREAMING);
}

}  // namespace
}  // namespace Mox::Dravel
