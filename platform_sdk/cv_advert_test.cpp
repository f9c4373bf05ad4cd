/*
 * Drives the advert module and its uploads end to end against a local peer server. A test writes a
 * package configuration, initialises the SDK, tracks events or starts uploads directly, and steps
 * the coroutines until the peer has seen the expected number of attempts. Results are checked in
 * four places: the handler's call list, the script callback, the peer's uploads and the stored
 * text. Handlers, registrations and CVAdvertHttp state outlive a single test, so the order of
 * resetting, seeding the store and calling InitSdk matters.
 */
#include "platform_sdk/cv_advert_module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/player_prefs.h"
#include "platform/reflect/class_builder.h"
#include "platform_sdk/corvel.h"
#include "platform_sdk/cv_advert_http.h"
#include "platform_sdk/stats_test_fixture.h"

namespace CorvelFramework {

// The app's advert handler, as tests need one: its server from its parameters, each tracked
// event uploaded as one log.
class TestAdvertHandler {
 public:
  // One object serves the whole process, as the module looks handlers up through "instance". Its
  // calls therefore carry over between tests until they are cleared.
  static TestAdvertHandler& instance() {
    static TestAdvertHandler handler;
    return handler;
  }
  // The results of Find are dereferenced unchecked, so the parameters must hold domain, app_id and
  // secret. InitSdk writes all three for each handler.
  void init(const reflect::Map& extr) {
    CVAdvertHttp::setDomain(TextForm(*extr.Find("domain")));
    CVAdvertHttp::setAppid(TextForm(*extr.Find("app_id")));
    CVAdvertHttp::setSecret(TextForm(*extr.Find("secret")));
    calls.push_back("init " + TextForm(reflect::Value(extr)));
  }
  void start() { calls.push_back("start"); }
  void report(const reflect::Map& event) {
    // The call is recorded before the upload coroutine is started, so a test can check it right
    // after Track, without stepping.
    calls.push_back("report " + TextForm(reflect::Value(event)));
    CVCoroutineStarterManager::Init()->StartCoroutine(CVAdvertHttp::report({event}));
  }

  std::vector<std::string> calls;
};

// A handler whose every call fails.
class FailingAdvertHandler {
 public:
  static FailingAdvertHandler& instance() {
    static FailingAdvertHandler handler;
    return handler;
  }
  void init(const reflect::Map&) { throw std::runtime_error("init broke"); }
  // Start returns normally because CVAdvertModule::start catches nothing: a throw here would skip
  // the remaining handlers and the re-send.
  void start() {}
  void report(const reflect::Map&) { throw std::runtime_error("report broke"); }
};

namespace {

using testing::ElementsAre;

void RegisterAdvertTestTypes() {
  // The initialiser of a function-local static runs once per process, so the types are registered
  // once although each test constructs a new fixture.
  static const bool registered = [] {
    RegisterSdkTypes();
    reflect::Class<TestAdvertHandler>("CorvelFramework.TestAdvertHandler")
        .StaticMethod("instance",
                      []() -> TestAdvertHandler& { return TestAdvertHandler::instance(); })
        .Method("init", &TestAdvertHandler::init)
        .Method("start", &TestAdvertHandler::start)
        .Method("report", &TestAdvertHandler::report);
    reflect::Class<FailingAdvertHandler>("CorvelFramework.FailingAdvertHandler")
        .StaticMethod("instance",
                      []() -> FailingAdvertHandler& { return FailingAdvertHandler::instance(); })
        .Method("init", &FailingAdvertHandler::init)
        .Method("start", &FailingAdvertHandler::start)
        .Method("report", &FailingAdvertHandler::report);
    return true;
  }();
  (void)registered;
}

// Shared set-up for the advert tests: a peer server, a package builder, and helpers that count
// uploads and read the store.
class AdvertTest : public StatsTest {
 protected:
  AdvertTest() {
    RegisterAdvertTestTypes();
    TestAdvertHandler::instance().calls.clear();
    // A new peer starts with no recorded uploads, which lets the tests compare Attempts with
    // absolute numbers.
    server = std::make_unique<peers::SdkServer>(authority, kAppId, kSecret);
  }

  // The SDK set up and started from a package with these advert handlers.
  void InitSdk(const std::vector<std::string>& handlers) {
    // The old package source is removed first, because some tests call InitSdk repeatedly with
    // different handlers.
    std::filesystem::remove_all(root / "source");
    std::string entries;
    for (const std::string& handler : handlers) {
      // The separator goes before every entry but the first. An empty handler list leaves entries
      // empty and gives "sdk_list": [].
      if (!entries.empty()) entries += ", ";
      entries += R"({"jar_name": ")" + handler + R"(", "extr": {"domain": ")" + server->Url() +
                 R"(", "app_id": ")" + kAppId + R"(", "secret": ")" + kSecret + "\"}}";
    }
    WriteConfig(R"({"config_sdk": )" +
                ModuleJson("CVConfigModule", R"({"op_id": 7, "game_id": "g1"})") +
                R"(, "ad_sdk": {"module_name": "m", "jar_name": "CVAdvertModule", "sdk_list": [)" +
                entries + "]}}");
    Pack();
    Corvel::GetInstance().Init(
        "SdkHost", "onMsg",
        [this](const std::string& m, const std::string& f, const std::string& r) {
          // Each result becomes "module|function|result", so one prefix check covers all three
          // parts.
          results.push_back(m + "|" + f + "|" + r);
        });
  }
  static void Track(const std::string& json) {
    Corvel::GetInstance().Call("ad_sdk", "track", json);
  }
  static std::string Stored() { return engine::PlayerPrefs::GetString(CVAdvertHttp::kStoreKey); }
  static reflect::List Logs(int id) {
    reflect::Map log;
    log.Set("event_id", id);
    return {reflect::Value(log)};
  }
  // Joins the ids in stored order, so reports 1 and 2 read "12". The ids checked this way have one
  // digit, which keeps the text unambiguous. The text must be valid JSON, as parse throws
  // otherwise.
  static std::string StoredIds(const std::string& text) {
    std::string ids;
    for (const auto& log : nlohmann::json::parse(text))
      ids += std::to_string(log["event_id"].get<int>());
    return ids;
  }
  std::size_t Attempts() const { return server->Uploads(peers::SdkServer::kAdvertPath).size(); }
  void Failing() {
    // The plan ignores the upload's index, so first attempts, retries and markers all get the
    // failing answer.
    server->SetPlan(peers::SdkServer::kAdvertPath, [](std::size_t) {
      return peers::SdkReply{200, 503};
    });
  }
  void Upload(int id) {
    // Goes straight to CVAdvertHttp, past the module and its handlers, so no handler call is
    // recorded.
    CVCoroutineStarterManager::Init()->StartCoroutine(CVAdvertHttp::report(Logs(id)));
  }
  // Anything started before has reached the peer once a later upload has: a marker upload is
  // sent and waited for (the peer answers it as planned).
  void Settle() {
    // The marker adds one to Attempts, which callers include in their expected totals. If the peer
    // fails uploads, retries should be off beforehand, or the marker is itself retried and stored.
    const std::size_t before = Attempts();
    Upload(99);
    ASSERT_TRUE(StepUntil([&] { return Attempts() > before; }));
    StepSeconds(1);
    // The marker must still be the last upload after the extra second, so a late retry or re-send
    // arriving behind it is noticed.
    EXPECT_EQ(server->Uploads(peers::SdkServer::kAdvertPath).back().list[0]["event_id"], 99);
  }

  std::vector<std::string> results;
};

TEST_F(AdvertTest, InitAddsEachHandlerOnceWithTheIdsAndTrackReportsToIt) {
  InitSdk({"TestAdvertHandler"});
  // The second set-up finds the same handler object, so the list stays at one entry although the
  // handler's init runs again.
  Corvel::GetInstance().Init("SdkHost", "onMsg", [](auto&&...) {});
  EXPECT_EQ(CVAdvertModule::handlers.size(), 1u);
  auto& calls = TestAdvertHandler::instance().calls;
  ASSERT_GE(calls.size(), 2u);
  // The package gives op_id as the number 7, and the handler receives the text "7" because getOpId
  // returns a text form. Both ids follow the package's own parameters, having been set last.
  EXPECT_THAT(calls[0], testing::HasSubstr(R"("op_id":"7","game_id":"g1"})"));
  // Drops the init and start entries, leaving just the tracked event to compare.
  calls.clear();
  Track(R"({"event_id": 4})");
  EXPECT_THAT(calls, ElementsAre(R"(report {"event_id":4})"));
  ASSERT_TRUE(StepUntil([&] { return Attempts() == 1; }));
  EXPECT_EQ(server->Uploads(peers::SdkServer::kAdvertPath)[0].list.dump(), R"([{"event_id":4}])");
}

TEST_F(AdvertTest, TrackFailuresEndTheLoopWithAResultOnlyWhenThereIsAHandler) {
  struct Case {
    std::vector<std::string> handlers;
    const char* param;
    std::size_t results;
    std::size_t reports;
  };
  // Without a handler the text is never parsed, so the first row expects no result. The last two
  // rows differ in order alone: a failing handler in front keeps the event from the second one (0
  // reports), while one behind it fails after the event was delivered (1 report).
  const Case cases[] = {
      {{}, "not json", 0, 0},
      {{"TestAdvertHandler"}, "not json", 1, 0},
      {{"TestAdvertHandler"}, "[1]", 1, 0},
      {{"FailingAdvertHandler", "TestAdvertHandler"}, R"({"a": 1})", 1, 0},
      {{"TestAdvertHandler", "FailingAdvertHandler"}, R"({"a": 1})", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param);
    ResetSdk();
    results.clear();
    TestAdvertHandler::instance().calls.clear();
    InitSdk(c.handlers);
    // InitSdk has just recorded init and start calls; clearing them makes the size below count
    // reports alone.
    TestAdvertHandler::instance().calls.clear();
    Track(c.param);
    EXPECT_EQ(results.size(), c.results);
    if (c.results > 0) {
      EXPECT_THAT(results[0], testing::StartsWith(R"(ad_sdk|track|{"code":-1,"msg":")"));
    }
    EXPECT_EQ(TestAdvertHandler::instance().calls.size(), c.reports);
  }
}

TEST_F(AdvertTest, AHandlerFailingInInitStaysAndEndsTheSetUp) {
  InitSdk({"FailingAdvertHandler", "TestAdvertHandler"});
  EXPECT_TRUE(log.Contains("[Corvel]:ad_sdk param handler:init broke"));
  // The failing handler was listed before its init threw, and the loop ended before the second was
  // looked up, which leaves one.
  EXPECT_EQ(CVAdvertModule::handlers.size(), 1u);
}

TEST_F(AdvertTest, AFailingUploadIsTriedFourTimesTenSecondsApartThenStored) {
  InitSdk({"TestAdvertHandler"});
  Failing();
  Upload(1);
  ASSERT_TRUE(StepUntil([&] { return Attempts() == 1; }));
  // Nine seconds is just short of the ten-second delay, so the second attempt must not have been
  // made yet.
  StepSeconds(9);
  EXPECT_EQ(Attempts(), 1u);
  ASSERT_TRUE(StepUntil([&] { return Attempts() == 2; }));
  ASSERT_TRUE(StepUntil([&] { return Attempts() == 4; }));
  ASSERT_TRUE(StepUntil([&] { return !Stored().empty(); }));
  EXPECT_EQ(StoredIds(Stored()), "1");
  // Twelve seconds is longer than one delay, so a fifth attempt would show up here.
  StepSeconds(12);
  // Keeps the marker upload from being retried or stored. The expected five attempts are the four
  // of the upload and the marker.
  CVAdvertHttp::DisableRetry();
  Settle();
  EXPECT_EQ(Attempts(), 5u);
}

TEST_F(AdvertTest, WithoutRetriesOneAttemptAndNothingStored) {
  InitSdk({"TestAdvertHandler"});
  Failing();
  CVAdvertHttp::DisableRetry();
  Upload(1);
  ASSERT_TRUE(StepUntil([&] { return Attempts() == 1; }));
  StepSeconds(12);
  Settle();
  // One attempt for the upload and one for the marker. A retry after ten seconds would have fallen
  // within the twelve stepped above.
  EXPECT_EQ(Attempts(), 2u);
  EXPECT_EQ(Stored(), "");
}

TEST_F(AdvertTest, AFailedSaveOfTheStoreIsLogged) {
  InitSdk({"TestAdvertHandler"});
  Failing();
  // A regular file stands where a folder is needed, so the data path below it cannot be created
  // and Save fails.
  std::ofstream(root / "blocker") << "a file where the store's folder would go";
  engine::Application::SetPersistentDataPath((root / "blocker" / "prefs").string());
  Upload(1);
  ASSERT_TRUE(StepUntil([&] { return log.Contains("the settings store was not saved"); }));
  // The value set before the failed save can still be read back in this process.
  EXPECT_EQ(StoredIds(Stored()), "1");
}

TEST_F(AdvertTest, UploadsThatFailInTheEndAreStoredInTheOrderTheyFailed) {
  InitSdk({"TestAdvertHandler"});
  Failing();
  Upload(2);
  // Both uploads wait three times ten seconds, so the one started three seconds earlier also fails
  // first: 2 is stored before 1.
  StepSeconds(3);
  Upload(1);
  ASSERT_TRUE(StepUntil([&] { return Attempts() == 8; }));
  // A store with one report, such as [{"event_id":1}], has 16 characters and one with two has 31,
  // so more than 20 means both are in.
  ASSERT_TRUE(StepUntil([&] { return Stored().size() > 20; }));
  EXPECT_EQ(StoredIds(Stored()), "21");
}

TEST_F(AdvertTest, AStartResendsTheStoredReportsOnce) {
  struct Case {
    const char* stored;
    bool succeed;
    std::size_t attempts;
    const char* after;
  };
  // An empty store and an empty array both end the re-send before a request is made, and the text
  // stays as it was. A delivered report leaves "[]", and a failed one leaves its text unchanged.
  const Case cases[] = {
      {"", true, 0, ""},
      {"[]", true, 0, "[]"},
      {R"([{"event_id":1}])", true, 1, "[]"},
      {R"([{"event_id":1}])", false, 1, R"([{"event_id":1}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ResetSdk();
    server = std::make_unique<peers::SdkServer>(authority, kAppId, kSecret);
    engine::TrustStore::AddAuthority(authority.certificatePem());
    if (!c.succeed) Failing();
    // The store is filled before InitSdk because the start it triggers is what reads it.
    if (*c.stored != '\0') engine::PlayerPrefs::SetString(CVAdvertHttp::kStoreKey, c.stored);
    InitSdk({"TestAdvertHandler"});
    if (c.attempts == 0) {
      Settle();
    } else {
      // After a failed re-send the text looks the same as before it, so the size of FailedReports
      // is what shows that the attempt has ended.
      ASSERT_TRUE(StepUntil([&] {
        return Attempts() == 1 && Stored() == c.after &&
               CVAdvertHttp::FailedReports.size() == (c.succeed ? 0u : 1u);
      }));
    }
    // The rows expecting no re-send have one attempt all the same, the marker sent by Settle.
    EXPECT_EQ(Attempts(), c.attempts + (c.attempts == 0 ? 1 : 0));
    EXPECT_EQ(Stored(), c.after);
  }
}

// A failed upload while a re-send is running: neither write may lose what the other still needs.
TEST_F(AdvertTest, TheStoreKeepsReportsFailedDuringAResend) {
  for (const bool resendSucceeds : {true, false}) {
    SCOPED_TRACE(resendSucceeds);
    ResetSdk();
    server = std::make_unique<peers::SdkServer>(authority, kAppId, kSecret);
    engine::TrustStore::AddAuthority(authority.certificatePem());
    // The re-send is held; the upload fails all its attempts meanwhile.
    server->SetPlan(peers::SdkServer::kAdvertPath, [resendSucceeds](std::size_t index) {
      // Index 0 is the re-send, as the test waits for it before starting the other upload. The
      // third value holds its answer back until Release.
      if (index == 0) return peers::SdkReply{200, resendSucceeds ? 200u : 503u, true};
      return peers::SdkReply{200, 503};
    });
    engine::PlayerPrefs::SetString(CVAdvertHttp::kStoreKey, R"([{"event_id":1}])");
    InitSdk({"TestAdvertHandler"});
    ASSERT_TRUE(StepUntil([&] { return Attempts() == 1; }));
    Upload(2);
    // Five attempts are the held re-send plus the four of the failing upload. Waiting for more
    // than 20 characters makes sure the second report has been written too.
    ASSERT_TRUE(StepUntil([&] { return Attempts() == 5 && Stored().size() > 20; }));
    EXPECT_EQ(StoredIds(Stored()), "12");
    server->Release();
    // A delivered re-send rewrites the store as "2". A failed one writes nothing, so the text
    // stays "12" while both reports end up in FailedReports.
    ASSERT_TRUE(StepUntil([&] {
      return CVAdvertHttp::FailedReports.size() == (resendSucceeds ? 1u : 2u) && Attempts() == 5 &&
             StoredIds(Stored()) == (resendSucceeds ? "2" : "12");
    }));
    StepSeconds(2);
    EXPECT_EQ(StoredIds(Stored()), resendSucceeds ? "2" : "12");
    EXPECT_EQ(CVAdvertHttp::FailedReports.size(), resendSucceeds ? 1u : 2u);
  }
}

TEST_F(AdvertTest, ASecondStartDuringAResendSendsNothingMore) {
  // The held answer keeps resendRunning_ set, so the second start meets the guard in
  // RetryFailedReports and returns without a request.
  server->SetPlan(peers::SdkServer::kAdvertPath, [](std::size_t) {
    return peers::SdkReply{200, 200, true};
  });
  engine::PlayerPrefs::SetString(CVAdvertHttp::kStoreKey, R"([{"event_id":1}])");
  InitSdk({"TestAdvertHandler"});
  ASSERT_TRUE(StepUntil([&] { return Attempts() == 1; }));
  Corvel::GetInstance().Call("ad_sdk", "start", "");
  StepSeconds(2);
  EXPECT_EQ(Attempts(), 1u);
  server->Release();
  // "[]" appears once the released answer has completed the first re-send; the attempt count must
  // still be one then.
  ASSERT_TRUE(StepUntil([&] { return Stored() == "[]"; }));
  EXPECT_EQ(Attempts(), 1u);
}

}  // namespace
}  // namespace CorvelFramework
