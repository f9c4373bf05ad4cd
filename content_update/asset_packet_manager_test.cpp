/*
 * Exercises the packet manager end to end: content is packed with some bundles left out, the
 * catalogue starts on it, and the missing bundles are fetched from a loopback server while engine
 * frames are stepped. Each test calls PackAndStart first, because that writes the bundle list and
 * the served files, then changes files or settings, and only then calls Init, which builds the
 * table of missing bundles. Callbacks append to one shared event list, so the order of state
 * changes and completions can be compared. The manager and its neighbours are process-wide
 * singletons, so the fixture puts them back both before and after a test.
 */
#include "content_update/asset_packet_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <any>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "content_update/asset_download_manager.h"
#include "content_update/http_limit_downloader.h"
#include "content_update/small_disk_fixture.h"
#include "core/local_storage.h"
#include "launcher/global_lua_env.h"
#include "native_bridge/zenk.h"
#include "net/http_manager.h"
#include "platform/catalog/catalog.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/frame_stepping.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/java/fake_platform_layer.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_table.h"
#include "platform/reflect/value.h"
#include "tests/peers/http_server.h"
#include "tools/pack/md5_manifest.h"
#include "tools/pack/packer.h"

namespace Mox::Dravel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using LeftOut = std::vector<std::pair<std::string, int>>;

// One path names a bundle in three places: as a key of the shipped list, on the server below
// "/cdn/" and on disk below the packet folder.
constexpr const char* kX = "aa/Android/x_assets_x.bundle";
constexpr const char* kLogin = "aa/Android/loom_assets_loom/login.bundle";
constexpr const char* kShop = "aa/Android/loom_assets_loom/shop.bundle";
constexpr const char* kFire = "aa/Android/battle_assets_battle/effects/fire.bundle";
constexpr const char* kIce = "aa/Android/battle_assets_battle/effects/ice.bundle";
// Its path holds "aa/" a second time, inside "kaa/".
constexpr const char* kPool = "aa/Android/kaa_assets_kaa/pool.bundle";
// The version code test spells this number as the text "5" in its case table, so the two must
// change together.
constexpr int kVersionCode = 5;

AssetPacketManager& Manager() {
  return AssetPacketManager::Instance();
}

// A file that cannot be opened reads as an empty text instead of failing; binary mode keeps the
// bytes exactly as stored.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Missing parent folders are created and old content is replaced. The stream is a temporary, so it
// is closed, and the text written out, before the next statement runs.
void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Adds nothing to Behaviour; it only gives HttpManager a component to run its routines on.
class RoutineHost : public engine::Behaviour {};

// Content packed as a packet build: the left-out bundles are served by a loopback content
// server below "/cdn", the rest is shipped; the catalogue is started on it, the native layer
// answers version code 5, and the packet manager starts from its defaults.
class AssetPacketManagerTest : public ::testing::Test {
 protected:
  AssetPacketManagerTest() {
    // The process id keeps parallel runs apart and the counter keeps tests of one run apart:
    // process 812 would use packet_manager_812_0, then packet_manager_812_1.
    static std::atomic<int> counter{0};
    root = fs::temp_directory_path() /
           ("packet_manager_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(persistent());
    engine::Application::SetStreamingAssetsPath(shipped().string());
    engine::Application::SetPersistentDataPath(persistent().string());
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    java::FakePlatformLayer::Answers answers;
    answers.returns[{"tool_sdk", "getVersionCode"}] = kVersionCode;
    java::JavaRegistry::Install(Zenk::ANDROID_CLASS,
                                std::make_shared<java::FakePlatformLayer>(std::move(answers)));
    // The instance is dropped after the fake layer is installed, so one created earlier does not
    // stay in use with other answers.
    Zenk::ResetInstance();
    host = engine::GameObject::Create("PersistRoot")->AddComponent<RoutineHost>();
    // The function captures this fixture, so the destructor has to clear it before the fixture is
    // gone.
    HttpManager::SetRoutineHost([this] { return host.get(); });
    HttpLimitDownloader::sleepHook = [](int) {};
    catalog::Catalog::ResetInstance();
    ResetManager();
    LocalStorage::SetValue(AssetPacketManager::downloadFinishStroageKey, "false");
    LocalStorage::SetValue(AssetPacketManager::integrityStroageKey, "false");
    // The folder is still empty here. Packing fills it later, and some tests delete and rewrite
    // files in it between requests.
    server.ServeFolder("/cdn/", served());

    // Each file contains its own key, so the bundles differ in content and a mix-up shows when
    // bytes or digests are compared. Seven keys give seven bundles: the two loom, two effects and
    // one kaa file are split, x and shaders get one each.
    for (const char* key :
         {"x/one.txt", "loom/login/panel.txt", "loom/shop/panel.txt", "battle/effects/fire.txt",
          "battle/effects/ice.txt", "kaa/pool/water.txt", "shaders/ui.txt"}) {
      WriteText(root / "source" / key, std::string("content of ") + key);
    }
  }

  // The order matters: the managers are reset first, then running downloads are stepped to their
  // end while the engine and the routine host still exist, and only then are hooks and singletons
  // cleared. The downloader lists are static, so leftovers would reach the next test. The folder
  // goes last, when nothing should be using it.
  ~AssetPacketManagerTest() override {
    ResetManager();
    AssetDownloadManager::ResetEnv();
    server.Release();
    StepUntil([] { return AssetDownloadManager::downloadingPacketDownloaderList.empty(); });
    AssetDownloadManager::packetDownloaderList.clear();
    HttpLimitDownloader::sleepHook = nullptr;
    HttpManager::SetRoutineHost({});
    catalog::Catalog::ResetInstance();
    Zenk::ResetInstance();
    java::JavaRegistry::Reset();
    engine::Application::Reset();
    fs::remove_all(root);
  }

  // ResetEnv keeps the settings: tests that change them must not leak into the next one.
  static void ResetManager() {
    AssetPacketManager& manager = Manager();
    manager.ResetEnv();
    // Some expectations rest on these values: with a limit of 3, for instance, a background pass
    // can hold two bundles at the same time.
    manager.staticListLimit = 3;
    manager.checkIntegrity = false;
    manager.mustDownloadAll = false;
    manager.onlyDownloadWithWifi = false;
    manager.enableLimitDownload = true;
    manager.enableMD5Check = true;
  }

  fs::path shipped() const { return root / "shipped"; }
  fs::path persistent() const { return root / "persistent"; }
  fs::path served() const { return root / "server"; }
  fs::path Served(const std::string& path) const { return served() / path; }
  // Where a download ends up: "aa/Android/x_assets_x.bundle" becomes
  // persistent/packet/aa/Android/x_assets_x.bundle.
  fs::path Fetched(const std::string& path) const { return persistent() / "packet" / path; }

  // Takes pairs of a bundle path's beginning and a download level; what matches is left out of the
  // shipped content and goes to the server folder. It returns void because the ASSERT macros need
  // that.
  void PackAndStart(const LeftOut& leftOut) {
    pack::PackOptions options;
    // Below these folders each direct child becomes its own bundle: loom/login/panel.txt lands in
    // login.bundle and battle/effects/fire.txt in fire.bundle.
    options.splitFolders = {"loom", "battle/effects", "kaa"};
    options.leaveOut = leftOut;
    options.packetOut = served().string();
    const pack::Packer::Result packed = pack::Packer::Pack(root / "source", shipped(), options);
    ASSERT_TRUE(packed.ok()) << packed.error;
    auto started = catalog::Catalog::Instance().InitializeAsync(false);
    // The number of frames is bounded, so a catalogue that never finishes fails at the status
    // check instead of hanging the run.
    for (int frame = 0; frame < 5 && !started.IsDone(); ++frame) engine.Step(1.0 / 30);
    ASSERT_EQ(started.Status(), catalog::AsyncOperationStatus::Succeeded);
    // The handle is given back only after its status has been read.
    started.Release();
  }

  // Kept apart from PackAndStart so that a test can edit the list, place bundles or change
  // settings in between.
  void Init() { Manager().init(server.Url("/cdn")); }

  // As if an earlier run had fetched the bundle.
  void PlaceFetched(const std::string& path) {
    // Needs PackAndStart first, since the bytes come from the served file; they therefore match
    // the digest in the list.
    fs::create_directories(Fetched(path).parent_path());
    fs::copy_file(Served(path), Fetched(path), fs::copy_options::overwrite_existing);
  }

  // The bundle paths the server was asked for, in the order asked.
  std::vector<std::string> BundleRequests() const {
    // Repeated requests stay in the result, so retries are visible. Dropping five characters
    // removes "/cdn/" and leaves the path as the constants spell it.
    std::vector<std::string> paths;
    for (const peers::HttpRequestRecord& request : server.Requests()) {
      if (request.Path().starts_with("/cdn/")) paths.push_back(request.Path().substr(5));
    }
    return paths;
  }

  std::size_t RequestsFor(const std::string& path) const {
    // Working on one copy keeps begin and end in the same sequence and leaves out requests that
    // arrive during the count.
    const auto requests = server.Requests();
    return static_cast<std::size_t>(std::count_if(
        requests.begin(), requests.end(),
        [&](const peers::HttpRequestRecord& request) { return request.Path() == "/cdn/" + path; }));
  }

  void RecordStates() {
    Manager().setStateChangeCB([this](int state, const std::any& param) {
      // The pointer form of any_cast gives null for another type instead of throwing, so a state
      // whose parameter is not a string is recorded by its number alone, as in "state 3".
      const auto* text = std::any_cast<std::string>(&param);
      events.push_back("state " + std::to_string(state) + (text ? " " + *text : ""));
    });
  }
  void RecordOutcomes() {
    // The stored finish flag is read inside the callback, so the event shows what storage held at
    // that very moment. That is how a test can tell whether the flag was written before or after
    // the completion was reported.
    Manager().setDownloadCompleteCB(
        [this](bool success, const std::string& path, const ABInfo&, const std::string& error) {
          events.push_back(
              std::string(success ? "done " : "failed ") + path + " " + error + " finish=" +
              LocalStorage::GetValue(AssetPacketManager::downloadFinishStroageKey).value_or(""));
        });
  }
  // Matches beginnings, so "failed " plus a path counts failures of that bundle whatever the error
  // text is.
  std::size_t Count(const std::string& prefix) const {
    return static_cast<std::size_t>(std::count_if(
        events.begin(), events.end(), [&](const std::string& e) { return e.starts_with(prefix); }));
  }

  bool StepUntil(const std::function<bool()>& condition) {
    return engine::StepUntil(engine, condition);
  }
  void StepFrames(int frames) { engine::StepFrames(engine, frames); }

  // Members are destroyed in reverse order, so the log capture outlives the server and the engine,
  // and the host reference is dropped before the engine.
  engine::LogCapture log;
  peers::HttpServer server;
  engine::Engine engine;
  engine::Ref<RoutineHost> host;
  fs::path root;
  std::vector<std::string> events;
};

TEST_F(AssetPacketManagerTest, TheTableHoldsTheAbsentBundlesByLevelWithTheSpecialHeadsLifted) {
  // Six bundles are left out. The entry for ice gives it level 2, while fire falls under the entry
  // for the whole folder with level 0.
  PackAndStart({{"aa/Android/battle_assets_battle/effects/ice", 2},
                {"aa/Android/battle_assets_battle/effects/", 0},
                {"aa/Android/loom_assets_loom/", 3},
                {"aa/Android/kaa_assets_kaa/", 0},
                {"aa/Android/x_assets_x", 0}});
  // Two of the six are already on disk, which leaves the four missing ones counted below.
  PlaceFetched(kShop);
  PlaceFetched(kPool);
  // A path that would leave the packet folder is refused, not looked up on disk.
  const fs::path listFile = shipped() / "aa" / AssetPacketManager::packetFileName;
  nlohmann::ordered_json list = nlohmann::ordered_json::parse(ReadText(listFile));
  // The entry has to be added between packing and Init, because Init reads the list.
  list["md5"]["aa/../escape.bundle"] = {{"md5", "0"}, {"sizeB", 1}};
  WriteText(listFile, list.dump());
  Init();

  AssetPacketManager& manager = Manager();
  EXPECT_TRUE(manager.isPacket);
  EXPECT_FALSE(manager.hasDownloadFinish);
  struct Expected {
    const char* path;
    int level;
  };
  // Only fire differs from the level it was packed with: 0 is lifted to 1. Ice keeps 2, login
  // keeps 3, and x stays at 0 because its path is not one of the special ones.
  const Expected missing[] = {{kFire, 1}, {kIce, 2}, {kLogin, 3}, {kX, 0}};
  ASSERT_EQ(manager.getMissABCount(), 4);
  std::int64_t total = 0;
  for (const Expected& bundle : missing) {
    const ABInfo* info = manager.missABDict.find(bundle.path);
    ASSERT_NE(info, nullptr) << bundle.path;
    EXPECT_EQ(info->level, bundle.level) << bundle.path;
    EXPECT_EQ(info->md5, pack::FileMd5(Served(bundle.path))) << bundle.path;
    EXPECT_EQ(info->size, static_cast<std::int64_t>(fs::file_size(Served(bundle.path))));
    total += info->size;
  }
  EXPECT_EQ(manager.totalSize, total);
  // The index of the outer list is the level, so x at level 0 comes first and login at level 3
  // last.
  EXPECT_EQ(manager.priorityList,
            (std::vector<std::vector<std::string>>{{kX}, {kFire}, {kIce}, {kLogin}}));
  // Removing every "aa/" would turn the path into "Android/kaa_assets_kpool.bundle", and the
  // bundle placed on disk would not be found under that name.
  EXPECT_FALSE(manager.missABDict.contains(kPool)) << "only the leading aa/ is stripped";
  EXPECT_FALSE(manager.missABDict.contains("aa/../escape.bundle"));
  EXPECT_EQ(manager.getUIABPriority("login"), 3);
  EXPECT_EQ(manager.getUIABPriority("shop"), 3) << "a present UI bundle keeps its level";
  // No listed bundle has this name, so the answer is the fixed value for absent ones and not a
  // level.
  EXPECT_EQ(manager.getUIABPriority("settings"), AssetPacketManager::kAbsentUIPriority);
}

TEST_F(AssetPacketManagerTest, TheListsValuesAreReadByItsRules) {
  using nlohmann::ordered_json;
  struct Case {
    const char* name;
    std::string path;
    ordered_json entry;              // with "md5" added when it is an object
    std::optional<ABInfo> expected;  // its md5 is the listed one; none: the entry is left out
  };
  // A level is kept between 0 and this limit: -2 becomes 0, and 2147483647, which still fits 32
  // bits, is cut to the limit. 4294967296 does not fit, so it counts as unreadable and gives 0,
  // not the limit.
  constexpr std::int32_t kHighest = AssetPacketManager::kHighestLevel;
  // Sizes must be whole 64-bit numbers, given as number or text. 12.5 gives 0 and is not cut to
  // 12, and 9223372036854775808 is one past the largest value, so it gives 0 too. A negative size
  // is kept, unlike a negative level. An unreadable value never drops the entry; only a wrong
  // entry type or a refused path does.
  const Case cases[] = {
      {"size as text", kX, {{"sizeB", "12345"}, {"downloadLevel", 2}}, ABInfo{"", 12345, 2}},
      {"size with a fraction", kX, {{"sizeB", "12.5"}}, ABInfo{"", 0, 0}},
      {"size as a fraction", kX, {{"sizeB", 12.5}}, ABInfo{"", 0, 0}},
      {"size as letters", kX, {{"sizeB", "abc"}}, ABInfo{"", 0, 0}},
      {"size with blanks and a plus", kX, {{"sizeB", " +77 "}}, ABInfo{"", 77, 0}},
      {"size with both signs", kX, {{"sizeB", "+-5"}}, ABInfo{"", 0, 0}},
      {"size negative", kX, {{"sizeB", -5}}, ABInfo{"", -5, 0}},
      {"size past 64 bits", kX, {{"sizeB", "9223372036854775808"}}, ABInfo{"", 0, 0}},
      {"level as text", kX, {{"downloadLevel", "3"}}, ABInfo{"", 0, 3}},
      {"level negative", kX, {{"downloadLevel", -2}}, ABInfo{"", 0, 0}},
      {"level past the highest", kX, {{"downloadLevel", 2147483647}}, ABInfo{"", 0, kHighest}},
      {"level past 32 bits", kX, {{"downloadLevel", 4294967296}}, ABInfo{"", 0, 0}},
      {"level as letters", kX, {{"downloadLevel", "high"}}, ABInfo{"", 0, 0}},
      {"no level", kX, ordered_json::object(), ABInfo{"", 0, 0}},
      {"entry as text", kX, "aa/Android/x_assets_x.bundle", std::nullopt},
      {"entry as a list", kX, ordered_json::array({1, 2}), std::nullopt},
      {"path with a parent step", "aa/../x.bundle", ordered_json::object(), std::nullopt},
      {"path from the root", "/aa/x.bundle", ordered_json::object(), std::nullopt},
      {"path with backslashes", "aa\\Android\\x.bundle", ordered_json::object(), std::nullopt},
      {"path with an empty step", "aa//x.bundle", ordered_json::object(), std::nullopt},
      {"path with a drive", "C:/aa/x.bundle", ordered_json::object(), std::nullopt},
  };
  // Login is never altered; it shows that one bad entry does not stop the others from being read.
  PackAndStart({{"aa/Android/x_assets_x", 0}, {"aa/Android/loom_assets_loom/login", 0}});
  const fs::path listFile = shipped() / "aa" / AssetPacketManager::packetFileName;
  const ordered_json packed = ordered_json::parse(ReadText(listFile));
  const std::string digest = packed["md5"][kX]["md5"];
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ordered_json list = packed;
    // The packed entry goes away first, so in the path cases x is not listed under its proper name
    // as well and only login remains to be counted.
    list["md5"].erase(kX);
    ordered_json entry = test.entry;
    // Indexing a JSON text or array by a key throws, so only objects get the digest.
    if (entry.is_object()) entry["md5"] = digest;
    list["md5"][test.path] = entry;
    WriteText(listFile, list.dump());
    // Init starts from a reset manager in each case, and the log is cleared so that a refusal
    // found below belongs to this case.
    ResetManager();
    log.Clear();
    Init();

    AssetPacketManager& manager = Manager();
    EXPECT_TRUE(manager.missABDict.contains(kLogin)) << "the other entries are read";
    const ABInfo* info = manager.missABDict.find(test.path);
    if (!test.expected) {
      EXPECT_EQ(info, nullptr);
      EXPECT_EQ(manager.getMissABCount(), 1);
      // The refusal message concerns the path, so it is expected only where the entry itself is
      // well formed.
      if (entry.is_object()) {
        EXPECT_TRUE(log.Contains("[packet] refused the bundle path \"" + test.path + "\""));
      }
      continue;
    }
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->md5, digest);
    EXPECT_EQ(info->size, test.expected->size);
    EXPECT_EQ(info->level, test.expected->level);
    // Guards the index on the next line: a level of 3 needs at least four lists.
    ASSERT_GT(manager.priorityList.size(), std::size_t(info->level));
    EXPECT_TRUE(std::ranges::count(manager.priorityList[std::size_t(info->level)], test.path));
  }
}

TEST_F(AssetPacketManagerTest, TheBackgroundHandsOutHighestLevelsFirstAndFinishesTheRecord) {
  PackAndStart({{"aa/Android/x_assets_x", 2}, {"aa/Android/loom_assets_loom/login", 0}});
  Init();
  AssetPacketManager& manager = Manager();
  std::vector<int> levels;
  manager.setPriorityLoadedCB([&levels](int level) { levels.push_back(level); });
  RecordStates();
  RecordOutcomes();

  manager.startDownload();
  EXPECT_EQ(levels, (std::vector<int>{2, 1, 0})) << "level 1 is empty and handed out at once";
  // Both bundles fit within the limit of 3, so they are taken in the same call, the higher level
  // first.
  EXPECT_EQ(manager.staticDownloadingList, (std::vector<std::string>{kX, kLogin}));
  ASSERT_TRUE(StepUntil([&] { return !manager.isDownloading; }));

  EXPECT_EQ(events.front(), "state 2");
  EXPECT_EQ(Count("state 3"), 2u);
  std::vector<std::string> outcomes;
  std::copy_if(events.begin(), events.end(), std::back_inserter(outcomes),
               [](const std::string& e) { return !e.starts_with("state"); });
  ASSERT_EQ(outcomes.size(), 2u);
  // Which of the two downloads ends first is left open. The first completion must still see
  // "false", since the other bundle is missing, and the second must see "true".
  EXPECT_TRUE(outcomes[0].ends_with(" finish=false")) << outcomes[0];
  EXPECT_TRUE(outcomes[1].starts_with("done ")) << outcomes[1];
  EXPECT_TRUE(outcomes[1].ends_with(" finish=true")) << "stored before the completion";
  EXPECT_EQ(events.back(), "state 1") << "the stop comes after the last completion";
  EXPECT_TRUE(manager.hasDownloadFinish);
  EXPECT_EQ(ReadText(Fetched(kX)), ReadText(Served(kX)));
  EXPECT_EQ(ReadText(Fetched(kLogin)), ReadText(Served(kLogin)));
}

TEST_F(AssetPacketManagerTest, OffTheLocalNetworkTheWifiOnlyBackgroundStopsBeforePicking) {
  PackAndStart({{"aa/Android/x_assets_x", 0}});
  Init();
  RecordStates();
  Manager().onlyDownloadWithWifi = true;
  engine::Application::SetInternetReachability(
      engine::NetworkReachability::ReachableViaCarrierDataNetwork);
  // No frame is stepped before the checks, so the whole pass, from its start through state 7 to
  // its stop, has to happen inside this call.
  Manager().startDownload();
  EXPECT_EQ(events, (std::vector<std::string>{"state 2", "state 7", "state 1"}));
  EXPECT_FALSE(Manager().isDownloading);
  EXPECT_TRUE(Manager().staticDownloadingList.empty());

  // On the local network it goes ahead.
  events.clear();
  engine::Application::SetInternetReachability(
      engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  Manager().startDownload();
  ASSERT_TRUE(StepUntil([] { return !Manager().isDownloading; }));
  EXPECT_EQ(events.front(), "state 2");
  EXPECT_EQ(events.back(), "state 1");
  EXPECT_EQ(Manager().getMissABCount(), 0);
}

TEST_F(AssetPacketManagerTest, APathWithoutTheContentHeadIsFetchedUnderIt) {
  PackAndStart({{"aa/Android/x_assets_x", 0}});
  Init();
  RecordStates();
  std::vector<bool> answers;
  // This bundle is shipped, so the answer arrives within the call, without a frame or a request.
  Manager().downloadAB("Android/shaders_assets_shaders.bundle",
                       [&answers](bool ok) { answers.push_back(ok); });
  EXPECT_EQ(answers, std::vector<bool>{true}) << "a bundle that is not missing answers at once";

  Manager().downloadAB("Android/x_assets_x.bundle", [&answers](bool ok) { answers.push_back(ok); });
  // The state carries the path with "aa/" in front, although the caller left it out, and both
  // states are sent before the first frame.
  EXPECT_EQ(events, (std::vector<std::string>{"state 5 " + std::string(kX), "state 3"}));
  // The shared vector already holds the first call's answer, so the download is done at two.
  ASSERT_TRUE(StepUntil([&] { return answers.size() == 2; }));
  EXPECT_TRUE(answers[1]);
  EXPECT_EQ(RequestsFor(kX), 1u);
  EXPECT_EQ(ReadText(Fetched(kX)), ReadText(Served(kX)));
  EXPECT_EQ(Manager().getMissABCount(), 0);
  EXPECT_TRUE(Manager().dynamicDownloadingList.empty());
}

TEST_F(AssetPacketManagerTest, TwoCallersOfOneMissingBundleShareItsDownload) {
  PackAndStart({{"aa/Android/x_assets_x", 0}, {"aa/Android/loom_assets_loom/login", 0}});
  Init();
  std::vector<std::string> answers;
  Manager().downloadAB(kX, [&answers](bool ok) { answers.push_back(ok ? "first" : "first lost"); });
  // The two lambdas are separate functions, so both are kept and answered in the order of the
  // calls, while the request is made once.
  Manager().downloadAB(kX, [&answers](bool ok) { answers.push_back(ok ? "second" : "lost"); });
  ASSERT_TRUE(StepUntil([&] { return answers.size() == 2; }));
  // Extra frames give a repeated answer or a second request time to show up before the counts are
  // checked.
  StepFrames(3);
  EXPECT_EQ(answers, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(RequestsFor(kX), 1u);
  EXPECT_FALSE(Manager().hasDownloadFinish) << "the other bundle is still missing";
}

TEST_F(AssetPacketManagerTest, ABundleCutByAFullDiskIsStillMissingAtTheNextStart) {
  PackAndStart({{"aa/Android/x_assets_x", 0}});
  Init();
  std::vector<bool> answers;
  {
    // Room for half the bundle makes the write fail midway. The limit lasts as long as this
    // object, so the block has to close before the next start is played.
    SmallDisk disk(SmallDisk::Kind::WriteHook, fs::file_size(Served(kX)) / 2, persistent());
    Manager().downloadAB(kX, [&answers](bool ok) { answers.push_back(ok); });
    ASSERT_TRUE(StepUntil([&] { return !answers.empty(); }));
  }
  EXPECT_EQ(answers, std::vector<bool>{false});
  // A cut file left at this path could pass for a fetched bundle at the next start.
  EXPECT_FALSE(fs::exists(Fetched(kX)));

  // Reset plus Init stands for a new run: the manager's memory is cleared, while files and stored
  // values remain.
  ResetManager();
  Init();
  EXPECT_TRUE(Manager().missABDict.contains(kX));
  EXPECT_FALSE(Manager().hasDownloadFinish);
  EXPECT_EQ(LocalStorage::GetValue(AssetPacketManager::downloadFinishStroageKey), "false");
}

TEST_F(AssetPacketManagerTest, ABundleFailingEveryAttemptIsGivenUpWithItsPathAndSize) {
  struct Case {
    const char* name;
    bool background;
    bool mustDownloadAll;
    std::size_t attempts;
    std::size_t requests;  // a plain attempt asks twice, a limited one once
  };
  // Requests are attempts times requests per attempt: 4 x 2 = 8 on demand and 2 x 1 = 2 in the
  // background. Having to download everything does not raise the number.
  const Case cases[] = {{"on demand", false, false, 4, 8},
                        {"background", true, false, 2, 2},
                        {"background, must download all", true, true, 2, 2}};
  PackAndStart({{"aa/Android/x_assets_x", 0}});
  // Read before the served file is removed, because its size is needed for the expected cancel
  // text. With the file gone, every request for it fails.
  const std::string body = ReadText(Served(kX));
  fs::remove(Served(kX));
  for (const Case& test : cases) {
    ResetManager();
    events.clear();
    // The server's record runs on through all cases, so each one counts only what was added since
    // this point.
    const std::size_t before = RequestsFor(kX);
    AssetPacketManager& manager = Manager();
    // Set after ResetManager, which would turn it off again.
    manager.mustDownloadAll = test.mustDownloadAll;
    Init();
    // Path and size are joined without a separator: a bundle of 321 bytes would give
    // "...x_assets_x.bundle321".
    const std::string cancel = "state 6 " + std::string(kX) + std::to_string(body.size());
    RecordStates();
    RecordOutcomes();
    std::vector<bool> answers;
    if (test.background) {
      manager.startDownload();
    } else {
      manager.downloadAB(kX, [&answers](bool ok) { answers.push_back(ok); });
    }
    ASSERT_TRUE(StepUntil([&] { return Count(cancel) == 1; })) << test.name;
    StepFrames(5);
    EXPECT_EQ(RequestsFor(kX) - before, test.requests) << test.name;
    EXPECT_EQ(Count("failed " + std::string(kX)), test.attempts) << test.name;
    EXPECT_EQ(Count("state 3"), test.attempts) << test.name;
    // The counter is back at 0 once the bundle is given up, so a later request for it starts with
    // its full number of attempts.
    EXPECT_EQ(manager.retryTimesDict.at(kX), 0) << test.name;
    EXPECT_TRUE(manager.missABDict.contains(kX)) << test.name;
    EXPECT_TRUE(manager.dynamicDownloadingList.empty() && manager.staticDownloadingList.empty());
    if (test.background) {
      // Queued again or not, the pass does not pick it again: nothing else is left, so it ends.
      EXPECT_FALSE(manager.isDownloading) << test.name;
      EXPECT_EQ(events.back(), "state 1") << test.name;
      EXPECT_TRUE(manager.priorityList.empty()) << test.name;
    } else {
      EXPECT_EQ(answers, std::vector<bool>{false});
    }
  }
}

TEST_F(AssetPacketManagerTest, ABackgroundPassSkipsWhatItGaveUpAndTheNextPassTriesItAgain) {
  PackAndStart({{"aa/Android/x_assets_x", 0},
                {"aa/Android/loom_assets_loom/", 0},
                {"aa/Android/kaa_assets_kaa/", 0}});
  Init();
  AssetPacketManager& manager = Manager();
  // One at a time, so the requests show the order of the picks.
  manager.staticListLimit = 1;
  // The table's own order is recorded up front, since the second pass is compared with it;
  // bodies[i] belongs to table[i].
  std::vector<std::string> table;
  for (const auto& [path, info] : manager.missABDict.entries()) table.push_back(path);
  ASSERT_EQ(table.size(), 4u);
  std::vector<std::string> bodies;
  for (const std::string& path : table) {
    bodies.push_back(ReadText(Served(path)));
    fs::remove(Served(path));
  }
  RecordStates();

  // Every bundle fails: each gets its two attempts and the pass ends.
  manager.startDownload();
  ASSERT_TRUE(StepUntil([&] { return !manager.isDownloading; }));
  StepFrames(5);
  // Four bundles with two attempts each make eight requests.
  EXPECT_EQ(BundleRequests().size(), 2 * table.size());
  for (const std::string& path : table) EXPECT_EQ(RequestsFor(path), 2u) << path;
  EXPECT_EQ(Count("state 6 "), table.size());
  EXPECT_EQ(events.back(), "state 1");
  EXPECT_EQ(manager.getMissABCount(), 4);

  // The next pass picks from the table in its order: the first still fails and is given up, the
  // others follow it in their order instead of it being asked for again.
  for (std::size_t i = 1; i < table.size(); ++i) WriteText(Served(table[i]), bodies[i]);
  events.clear();
  // Marks where the first pass ended in the server's record, so the comparison below sees only the
  // second pass.
  const std::size_t before = BundleRequests().size();
  manager.startDownload();
  ASSERT_TRUE(StepUntil([&] { return !manager.isDownloading; }));
  StepFrames(5);
  const std::vector<std::string> requests = BundleRequests();
  // Five requests: the first bundle uses both attempts in a row, then each of the other three
  // succeeds at once.
  EXPECT_EQ(std::vector<std::string>(requests.begin() + std::ptrdiff_t(before), requests.end()),
            (std::vector<std::string>{table[0], table[0], table[1], table[2], table[3]}));
  EXPECT_EQ(Count("state 6 "), 1u);
  EXPECT_EQ(events.back(), "state 1");
  EXPECT_EQ(manager.getMissABCount(), 1);
  EXPECT_TRUE(manager.missABDict.contains(table[0]));
  for (std::size_t i = 1; i < table.size(); ++i) {
    EXPECT_EQ(ReadText(Fetched(table[i])), bodies[i]) << table[i];
  }
}

TEST_F(AssetPacketManagerTest, AChangedVersionCodeDiscardsTheFetchedBundles) {
  struct Case {
    const char* stored;  // null: no "packet.txt" yet
    bool discarded;
  };
  // The running code is 5. No stored code counts as unchanged, so the bundles are kept; only a
  // different one, here 3, discards them.
  const Case cases[] = {{nullptr, false}, {"5", false}, {"3", true}};
  PackAndStart({{"aa/Android/x_assets_x", 0}});
  for (const Case& test : cases) {
    ResetManager();
    const std::string label = test.stored ? test.stored : "none";
    fs::remove(persistent() / "data" / "packet.txt");
    if (test.stored) LocalStorage::SavePacket(test.stored);
    PlaceFetched(kX);
    // A partial download is kept or discarded together with the finished bundles.
    WriteText(persistent() / "packet_download" / kX, "half");
    // The record starts as finished in each case, so it can be seen to turn back to "false" when
    // the bundles are discarded.
    Manager().updateDownloadFinishRecord(true);

    Init();
    // The current code is stored in every case, also after a discard, so the next start with the
    // same code has no change to react to.
    EXPECT_EQ(LocalStorage::ReadPacket(), std::to_string(kVersionCode)) << label;
    EXPECT_EQ(fs::exists(Fetched(kX)), !test.discarded) << label;
    EXPECT_EQ(fs::exists(persistent() / "packet_download" / kX), !test.discarded) << label;
    EXPECT_EQ(Manager().missABDict.contains(kX), test.discarded) << label;
    EXPECT_EQ(Manager().hasDownloadFinish, !test.discarded) << label;
    EXPECT_EQ(LocalStorage::GetValue(AssetPacketManager::downloadFinishStroageKey),
              test.discarded ? "false" : "true")
        << label;
  }
}

TEST_F(AssetPacketManagerTest, TheIntegrityCheckDeletesACorruptedBundleAndListsItAgain) {
  PackAndStart({{"aa/Android/x_assets_x", 0}, {"aa/Android/loom_assets_loom/login", 0}});
  PlaceFetched(kLogin);
  WriteText(Fetched(kX), "corrupted");
  // Taken before Init, which deletes the file; the log line is compared with this digest.
  const std::string corrupted = pack::FileMd5(Fetched(kX));
  // This is where "aa/../escape.bundle" leads below the packet folder. Its listed digest "0"
  // cannot match, so the check would delete the file if the path were accepted.
  const fs::path outside = persistent() / "packet" / "escape.bundle";
  WriteText(outside, "not a listed file");
  const fs::path listFile = shipped() / "aa" / AssetPacketManager::packetFileName;
  nlohmann::ordered_json list = nlohmann::ordered_json::parse(ReadText(listFile));
  list["md5"]["aa/../escape.bundle"] = {{"md5", "0"}, {"sizeB", 1}};
  WriteText(listFile, list.dump());
  Manager().updateDownloadFinishRecord(true);
  // Must be set before Init, which runs the check.
  Manager().checkIntegrity = true;

  Init();
  EXPECT_FALSE(fs::exists(Fetched(kX)));
  EXPECT_TRUE(fs::exists(Fetched(kLogin)));
  EXPECT_TRUE(fs::exists(outside)) << "a refused path is never deleted";
  EXPECT_EQ(Manager().getMissABCount(), 1);
  EXPECT_TRUE(Manager().missABDict.contains(kX));
  EXPECT_FALSE(Manager().hasDownloadFinish);
  EXPECT_EQ(LocalStorage::GetValue(AssetPacketManager::downloadFinishStroageKey), "false");
  // A check that found a bad bundle is not recorded as passed.
  EXPECT_EQ(LocalStorage::GetValue(AssetPacketManager::integrityStroageKey), "false");
  EXPECT_TRUE(log.Contains("[packet] _checkResIntegrity md5 error:" + std::string(kX) + " " +
                           pack::FileMd5(Served(kX)) + " " + corrupted));

  // Fetched again, the next start verifies once and records it.
  bool fetched = false;
  Manager().downloadAB(kX, [&fetched](bool ok) { fetched = ok; });
  ASSERT_TRUE(StepUntil([&] { return fetched; }));
  ResetManager();
  // ResetManager has just switched the check off, so it is switched on again for this start.
  Manager().checkIntegrity = true;
  fs::remove(outside);
  Init();
  EXPECT_EQ(Manager().getMissABCount(), 0);
  EXPECT_TRUE(Manager().hasDownloadFinish);
  EXPECT_EQ(LocalStorage::GetValue(AssetPacketManager::integrityStroageKey), "true");
}

TEST_F(AssetPacketManagerTest, AKeyIsDownloadedOnceEveryBundleItDependsOnIsPresent) {
  PackAndStart({{"aa/Android/x_assets_x", 0}});
  Init();
  AssetPacketManager& manager = Manager();
  // The key's bundle is missing, while the other key's bundle is shipped; the answer depends on
  // bundles, not on the key itself.
  EXPECT_FALSE(manager.hasResDownloaded("x/one.txt"));
  EXPECT_TRUE(manager.hasResDownloaded("shaders/ui.txt"));

  std::vector<bool> unknown;
  manager.downloadRes("no/such/key.txt", [&unknown](bool ok) { unknown.push_back(ok); });
  EXPECT_EQ(unknown, std::vector<bool>{true}) << "nothing to fetch answers at once";
  // For an unknown key, true means only that no bundle is missing for it, not that the key exists.
  EXPECT_TRUE(manager.hasResDownloaded("no/such/key.txt"));

  std::vector<bool> answers;
  manager.downloadRes("x/one.txt", [&answers](bool ok) { answers.push_back(ok); });
  ASSERT_TRUE(StepUntil([&] { return !answers.empty(); }));
  StepFrames(3);
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_TRUE(manager.hasResDownloaded("x/one.txt"));
  EXPECT_TRUE(log.Contains("[packet] downloadRes key:x/one.txt"));
}

TEST_F(AssetPacketManagerTest, ScriptsDriveThePacketManagerAndOneFunctionIsHeldOnce) {
  PackAndStart({{"aa/Android/x_assets_x", 0}});
  Init();
  GlobalLuaEnv& lua = GlobalLuaEnv::Instance();
  lua.Initialize();
  // Handing the path over as a global keeps the script on the same constant as the checks.
  lua.LuaEnv()->Global().Set("PATH", reflect::Value(std::string(kX)));
  // Results are left in globals so that the checks can read them. The missing count is taken
  // before the downloads start and is therefore 1. The same local function is passed twice on
  // purpose: it has one identity, unlike two separate lambdas.
  lua.DoString(R"(
    local Packet = host.Mox.Dravel.AssetPacketManager
    local manager = Packet.Instance
    cancel, limit, missing = Packet.STATE.DOWNLOAD_CANCEL, manager.dynamicListLimit,
        manager:getMissABCount()
    manager.curSpeed = 128
    manager:setStateChangeCB(function(state, param)
      if state == Packet.STATE.DYNAMIC_DOWNLOAD_START then started = param end
    end)
    calls = 0
    local function done(ok) calls = calls + 1; result = ok end
    manager:downloadAB(PATH, done)
    manager:downloadAB(PATH, done)
  )",
               "test");
  const auto global = [&](std::string_view key) { return lua.LuaEnv()->Global().RawGet(key); };
  // Waits for at least one call and not for exactly one, so that a second call during the extra
  // frames still fails the count below.
  ASSERT_TRUE(StepUntil([&] { return global("calls").AsInt() > 0; }));
  StepFrames(3);
  EXPECT_EQ(global("calls").AsInt(), 1) << "the same script function is held once";
  EXPECT_EQ(global("result").AsBool(), true);
  EXPECT_EQ(global("started").AsString(), kX);
  // The script sees the same number that the other tests record as "state 6" when a bundle is
  // given up.
  EXPECT_EQ(global("cancel").AsInt(), 6);
  EXPECT_EQ(global("limit").AsInt(), 10);
  EXPECT_EQ(global("missing").AsInt(), 1);
  EXPECT_EQ(Manager().curSpeed, 128);
  // ResetManager does not assign this field itself, so the script's 128 is replaced here.
  Manager().curSpeed = 256;
  // The manager may still hold script functions, so it is reset while the Lua environment is
  // alive.
  ResetManager();
  lua.Destroy();
}

}  // namespace
}  // namespace Mox::Dravel
