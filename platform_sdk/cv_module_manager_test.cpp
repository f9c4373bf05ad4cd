/*
 * Runs the SDK facade and the module host over packed configurations whose entries name small
 * classes registered in the global type registry. Those classes write a line to one class-wide
 * list as they are set up, called or started, and the tests compare that list, the log and the
 * returned values with what routing should give. A test writes its configuration with Configure
 * first and runs Init after it, since Init is what turns the entries into modules. Tests that look
 * at one phase clear the list or the log just before it.
 */
#include "platform_sdk/cv_module_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/reflect/access.h"
#include "platform/reflect/class_builder.h"
#include "platform/reflect/error.h"
#include "platform_sdk/result_text.h"
#include "platform_sdk/sdk_test_fixture.h"
#include "platform_sdk/sdk_types.h"
#include "platform_sdk/text_form.h"

namespace CorvelFramework {

// What the test modules saw, class-wide like the state of real modules.
struct Recorded {
  // Static because the host makes a new instance for a routed call, so a line kept in an instance
  // would be lost with it. The order of the lines is part of what the tests check.
  static inline std::vector<std::string> calls;
};

// A statistics module recording its set-up and events.
class RecordingStats {
 public:
  // Set-up reaches the class through this one instance, while routed calls build their own through
  // the registered constructor; both write to the same list.
  static RecordingStats& GetInstance() {
    static RecordingStats instance;
    return instance;
  }
  void init(const reflect::Map& extr, const std::string& jarName) {
    Recorded::calls.push_back("stats.init " + TextFormOf(extr) + " " + jarName);
  }
  void updateBaseServer(const std::string& json) {
    Recorded::calls.push_back("stats.updateBaseServer " + json);
  }
  void report(const std::string& json) { Recorded::calls.push_back("stats.report " + json); }
  void start() { Recorded::calls.push_back("stats.start"); }

 private:
  static std::string TextFormOf(const reflect::Map& map);
};

// A routed module with both call forms, one-form methods and each kind of answer.
class TestModule {
 public:
  // The two forms of `m` show the choice by argument text: an empty text picks this one and
  // answers "none", while "x" picks the other and answers "got x".
  std::string m() { return "none"; }
  std::string m(const std::string& text) { return "got " + text; }
  std::string onlyText(const std::string& text) { return text; }
  std::string onlyNone() { return "only"; }
  // Returns no value, so CallString answers "" and logs that the result was empty.
  void nothing() { Recorded::calls.push_back("nothing"); }
  bool yes() { return true; }
  // Answers the word "true" as text, to show that CallBool wants a real bool and doesn't read one
  // out of a string.
  std::string text() { return "true"; }
  // Throws an exception with another nested inside it. The log must name the innermost, "inner
  // cause", and that only works if the host unwraps the chain.
  std::string raise(const std::string&) {
    try {
      throw std::runtime_error("inner cause");
    } catch (...) {
      std::throw_with_nested(std::runtime_error("outer"));
    }
  }
  // Fails on the path without an argument, which has a log text of its own, unlike the one that
  // `raise` takes.
  void raiseNone() { throw std::runtime_error("boom"); }
  void start() { Recorded::calls.push_back("module.start"); }
  static std::string twice(const std::string& text) { return text + text; }
  // Takes a map so that the failure log of invokeStatic can be checked for the argument's kind as
  // well as the message.
  static std::string fail(const reflect::Map&) { throw std::runtime_error("bad map"); }
};

// Its failure must end up in the log and must not leave StartEngine or Init.
class ThrowingStart {
 public:
  void start() { throw std::runtime_error("start broke"); }
};

// A module whose start runs Init again on a larger configuration.
class ReInit {
 public:
  // Static, as the instance whose start runs is made by the host and the test has no handle on it.
  static inline std::function<void()> onStart;
  void start() {
    Recorded::calls.push_back("reinit.start");
    // The exchange empties the hook before running it, so a start reached again from inside finds
    // nothing to run and can't recurse. The local copy also keeps the function alive while it
    // executes.
    if (const auto again = std::exchange(onStart, nullptr)) again();
  }
};

// The game-server, H5 and advert modules' set-up calls.
class RecordingSetUp {
 public:
  static RecordingSetUp& GetInstance() {
    static RecordingSetUp instance;
    return instance;
  }
  void init(const reflect::Map& extr, const std::string& jarName) {
    Recorded::calls.push_back("server.init " + TextForm(reflect::Value(extr)) + " " + jarName);
  }
  // Writes one line per SDK entry, so the list shows both how many entries arrived and their
  // order.
  void init(const std::vector<SDK>& sdks) {
    for (const SDK& sdk : sdks) Recorded::calls.push_back("ad.init " + sdk.jar_name);
  }
};

// Registered without a constructor, so a call fails when the instance is created and `start` is
// not reached.
class NoConstructor {
 public:
  void start() {}
};

// Wraps the map in a Value because TextForm works on values; the map {stat_url: s} is recorded as
// {"stat_url":"s"}.
std::string RecordingStats::TextFormOf(const reflect::Map& map) {
  return TextForm(reflect::Value(map));
}

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// The static's initializer runs once per process, however many fixtures are built. Later tests
// depend on the global registry still holding the classes from that first run.
void RegisterTestModules() {
  static const bool registered = [] {
    RegisterSdkTypes();
    reflect::Class<RecordingStats>("CorvelFramework.RecordingStats")
        .Constructor<>()
        .StaticMethod("GetInstance",
                      []() -> RecordingStats& { return RecordingStats::GetInstance(); })
        .Method("init", &RecordingStats::init)
        .Method("updateBaseServer", &RecordingStats::updateBaseServer)
        .Method("report", &RecordingStats::report)
        .Method("start", &RecordingStats::start);
    // `m` is overloaded, so its plain address is ambiguous; Select names the signature meant. Both
    // forms go under the same name, which is what the matching rules are tested on.
    reflect::Class<TestModule>("CorvelFramework.TestModule")
        .Constructor<>()
        .Method("m", reflect::Select<std::string()>(&TestModule::m))
        .Method("m", reflect::Select<std::string(const std::string&)>(&TestModule::m))
        .Method("onlyText", &TestModule::onlyText)
        .Method("onlyNone", &TestModule::onlyNone)
        .Method("nothing", &TestModule::nothing)
        .Method("yes", &TestModule::yes)
        .Method("text", &TestModule::text)
        .Method("raise", &TestModule::raise)
        .Method("raiseNone", &TestModule::raiseNone)
        .Method("start", &TestModule::start)
        .StaticMethod("twice", &TestModule::twice)
        .StaticMethod("fail", &TestModule::fail);
    reflect::Class<ThrowingStart>("CorvelFramework.ThrowingStart")
        .Constructor<>()
        .Method("start", &ThrowingStart::start);
    reflect::Class<ReInit>("CorvelFramework.ReInit")
        .Constructor<>()
        .Method("start", &ReInit::start);
    // GetInstance is the only way to an object here, as no constructor is registered. That is
    // enough for tests that set modules up without starting them or calling into them.
    reflect::Class<RecordingSetUp>("CorvelFramework.RecordingSetUp")
        .StaticMethod("GetInstance",
                      []() -> RecordingSetUp& { return RecordingSetUp::GetInstance(); })
        .Method("init", reflect::Select<void(const reflect::Map&, const std::string&)>(
                            &RecordingSetUp::init))
        .Method("init", reflect::Select<void(const std::vector<SDK>&)>(&RecordingSetUp::init));
    reflect::Class<NoConstructor>("CorvelFramework.NoConstructor")
        .Method("start", &NoConstructor::start);
    return true;
  }();
  (void)registered;
}

class ModuleHostTest : public SdkTest {
 protected:
  // The list is shared by the whole process, so it is emptied before each test. The "Canvas"
  // object gives the routine host something to attach to when the object named by a test is
  // absent.
  ModuleHostTest() {
    RegisterTestModules();
    Recorded::calls.clear();
    engine::GameObject::Create("Canvas");
  }
  ~ModuleHostTest() override { Recorded::calls.clear(); }

  // A configuration module of ids 7 and "g1", and the given further modules.
  void Configure(const std::string& modules) {
    // Without this, files from an earlier Configure in the same test would be left beside the new
    // ones.
    std::filesystem::remove_all(root / "source");
    // The separator is added only when further modules are given, so Configure("") still yields
    // valid JSON holding config_sdk alone.
    WriteConfig(R"({"config_sdk": )" +
                ModuleJson("CVConfigModule", R"({"op_id": 7, "game_id": "g1"})") +
                (modules.empty() ? "" : ", " + modules) + "}");
    Pack();
  }
  // `key` is the module's place in the table and `jarName` the class behind it. Each entry carries
  // the same stat_url, which returns as {"stat_url":"s"} in the recorded set-up lines.
  static std::string Entry(const char* key, const char* jarName) {
    return "\"" + std::string(key) + "\": " + ModuleJson(jarName, R"({"stat_url": "s"})");
  }

  static Corvel& Sdk() { return Corvel::GetInstance(); }
  static CVModuleManager& Host() { return CVModuleManager::instance(); }
  static CVModuleManager::Callback Ignore() {
    return [](const std::string&, const std::string&, const std::string&) {};
  }
};

// Init with only a callback leaves the modules unstarted until setGameObjectName is called.
TEST_F(ModuleHostTest, InitAloneSetsUpAndSendsTheStartEventButStartsNothing) {
  Configure(Entry("stat_sdk", "RecordingStats") + ", " + Entry("tool_sdk", "TestModule"));
  Sdk().Init(Ignore());
  EXPECT_TRUE(Sdk().isInit);
  // The order matters: the statistics module is set up, then given the base ids, and only then
  // receives the first event. The numeric op_id 7 arrives as the text "7".
  EXPECT_THAT(
      Recorded::calls,
      ElementsAre(R"(stats.init {"stat_url":"s"} handler)",
                  R"(stats.updateBaseServer {"game_id":"g1","op_id":"7"})",
                  R"(stats.report {"log_type":3,"type_name":"SDK初始化开始","sub_type":3001})"));
  Recorded::calls.clear();
  // No object has this name, so the routine host falls back to "Canvas", yet the modules are
  // started all the same.
  Sdk().setGameObjectName("NoSuchObject");
  EXPECT_THAT(Recorded::calls, ElementsAre("stats.start", "module.start"));
  EXPECT_EQ(CVCoroutineStarterManager::Instance()->gameObject()->name(), "Canvas");

  Recorded::calls.clear();
  // The "extra" key appears because a text is given; the start event above was sent without one
  // and has no such key.
  Corvel::CorvelStat(CorvelLogType::Login, 5001, "SDK登录", "e");
  EXPECT_THAT(
      Recorded::calls,
      ElementsAre(
          R"(stats.report {"log_type":5,"type_name":"SDK登录","sub_type":5001,"extra":"e"})"));
}

TEST_F(ModuleHostTest, InitWithAnObjectStartsEveryModuleInTableOrderBeforeItReturns) {
  engine::GameObject* named = engine::GameObject::Create("SdkHost");
  // Written as push, tool, stat, while the starts are expected as stat, tool, push: the table's
  // order decides, not the configuration's.
  Configure(Entry("push_sdk", "ThrowingStart") + ", " + Entry("tool_sdk", "TestModule") + ", " +
            Entry("stat_sdk", "RecordingStats"));
  Sdk().Init("SdkHost", "unused", Ignore());
  // Skips the set-up lines recorded earlier in Init and compares only what follows from the first
  // start on.
  const auto started = std::find(Recorded::calls.begin(), Recorded::calls.end(), "stats.start");
  ASSERT_NE(started, Recorded::calls.end());
  EXPECT_THAT(std::vector(started, Recorded::calls.end()),
              ElementsAre("stats.start", "module.start"))
      << "stat_sdk, tool_sdk, then push_sdk";
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "无参方法调用失败：start broke"));
  EXPECT_EQ(CVCoroutineStarterManager::Instance()->gameObject(), named);
}

// The game-server and H5 entries name the same class, yet just one server.init line is expected:
// H5 set-up doesn't call this `init`. The advert module receives its whole sdk_list in one call.
TEST_F(ModuleHostTest, GameServerAndAdvertModulesGetTheirSdkEntries) {
  Configure(Entry("server_sdk", "RecordingSetUp") + ", " + Entry("h5_sdk", "RecordingSetUp") +
            R"(, "ad_sdk": {"jar_name": "RecordingSetUp", "sdk_list": [{"jar_name": "first"},
                {"jar_name": "second"}]})");
  Sdk().Init(Ignore());
  EXPECT_THAT(Recorded::calls, ElementsAre(R"(server.init {"stat_url":"s"} handler)",
                                           "ad.init first", "ad.init second"));
  // A game-server class that doesn't exist is an error from Init itself, not a logged failure.
  Configure(Entry("server_sdk", "Missing"));
  EXPECT_THROW(Sdk().Init(Ignore()), std::exception);
}

// The handler stays nil without a stat_sdk entry, and both Init's own event and an explicit one
// must then pass without effect.
TEST_F(ModuleHostTest, WithoutStatisticsEveryEventIsDroppedSilently) {
  Configure(Entry("tool_sdk", "TestModule"));
  Sdk().Init(Ignore());
  EXPECT_TRUE(Host().stathandler.IsNil());
  Corvel::CorvelStat(CorvelLogType::Pay, 7001, "发起支付", std::nullopt);
  EXPECT_TRUE(Recorded::calls.empty());
}

// Each row is a function, its argument text, the expected answer and a log text. An empty argument
// means "no argument" and not "an empty text", so onlyText with "" finds no method, just as
// onlyNone with "x" finds none.
TEST_F(ModuleHostTest, RoutedCallsMatchTheirFormAndAnswer) {
  Configure(Entry("tool_sdk", "TestModule"));
  Sdk().Init(Ignore());
  const struct {
    const char* func;
    const char* args;
    std::string text;
    const char* logged;  // or null
  } cases[] = {
      {"m", "", "none", nullptr},
      {"m", "x", "got x", nullptr},
      {"onlyText", "", "", "方法不存在：onlyText in CorvelFramework.TestModule"},
      {"onlyNone", "x", "", "方法不存在：onlyNone in CorvelFramework.TestModule"},
      {"nothing", "", "", "CallString返回空值 [tool_sdk.nothing]"},
      {"yes", "", "true", nullptr},
      {"raise", "x", "", "带参方法调用失败：inner cause"},
      {"raiseNone", "", "", "无参方法调用失败：boom"},
      {"absent", "", "", "方法不存在：absent in CorvelFramework.TestModule"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.func + std::string("(") + c.args + ")");
    // Cleared for each row so that a message left by an earlier row can't satisfy this one.
    log.Clear();
    EXPECT_EQ(Sdk().CallString("tool_sdk", c.func, c.args), c.text);
    EXPECT_TRUE(log.Contains(std::string("[Corvel]:CallString:tool_sdkfunc：") + c.func));
    if (c.logged != nullptr) {
      EXPECT_TRUE(log.Contains(c.logged));
    }
  }
  EXPECT_TRUE(Sdk().CallBool("tool_sdk", "yes", ""));
  EXPECT_FALSE(Sdk().CallBool("tool_sdk", "text", "")) << "a text is no bool";
  log.Clear();
  Sdk().Call("tool_sdk", "nothing", "");
  EXPECT_TRUE(log.Contains("[Corvel]:call :tool_sdkfunc：nothing"));
  EXPECT_EQ(Recorded::calls.back(), "nothing");
}

// A missing class behind tool_sdk doesn't stop Init, unlike one behind stat_sdk; it shows up as a
// logged failure when the module is called.
TEST_F(ModuleHostTest, MissingClassesKeysAndConstructorsAreFailureValues) {
  Configure(Entry("tool_sdk", "Nope") + ", " + Entry("push_sdk", "NoConstructor"));
  Sdk().Init(Ignore());
  EXPECT_EQ(Sdk().CallString("tool_sdk", "m", ""), "");
  EXPECT_TRUE(
      log.Contains(engine::LogType::Error, "反射调用失败：类型 CorvelFramework.Nope 不存在"));
  EXPECT_EQ(Sdk().CallString("push_sdk", "start", ""), "");
  EXPECT_TRUE(log.Contains("创建实例失败：CorvelFramework.NoConstructor 缺少无参构造函数"));

  log.Clear();
  // For a key that isn't configured the host raises an error. The facade catches it, logs it under
  // the prefix of the entry point used, and answers "" or false.
  Sdk().Call("share_sdk", "m", "");
  EXPECT_EQ(Sdk().CallString("share_sdk", "m", ""), "");
  EXPECT_FALSE(Sdk().CallBool("share_sdk", "m", ""));
  for (const char* prefix :
       {"[Corvel]:call handler:", "[Corvel]:CallString handler:", "[Corvel]:CallBool handler:"}) {
    EXPECT_TRUE(log.Contains(std::string(prefix) + "no module share_sdk is configured")) << prefix;
  }
}

TEST_F(ModuleHostTest, StaticInstanceAndByNameCallsFollowTheirMatchingRules) {
  Configure("");
  Sdk().Init(Ignore());
  EXPECT_EQ(Host().invokeStatic("TestModule", "twice", "ab"), reflect::Value("abab"));
  // The number 3 is not converted to text, so no form of `twice` fits and the answer is nil.
  EXPECT_TRUE(Host().invokeStatic("TestModule", "twice", 3).IsNil());
  EXPECT_TRUE(log.Contains("方法不存在：twice in CorvelFramework.TestModule"));
  EXPECT_TRUE(Host().invokeStatic("TestModule", "fail", reflect::Map()).IsNil());
  EXPECT_TRUE(log.Contains("参数类型不匹配：map → bad map"));
  EXPECT_TRUE(Host().invokeStatic("Nope", "twice", "ab").IsNil());

  const reflect::Value module =
      reflect::Create(reflect::Registry::Global(), "CorvelFramework.TestModule").value;
  EXPECT_EQ(Host().invokeInstance(module, "m", reflect::List{"t"}), reflect::Value("got t"));
  EXPECT_EQ(Host().invokeInstance(module, "m", std::nullopt), reflect::Value("none"));
  EXPECT_THROW(Host().invokeInstance(module, "onlyText", reflect::List{reflect::Value()}),
               reflect::ArgumentError)
      << "nil matches no parameter: found by name, the call itself fails";
  // A missing method on an existing object answers false, whereas getInstance answers nil for one.
  EXPECT_EQ(Host().invokeInstance(module, "absent", std::nullopt), reflect::Value(false));
  // The number fits neither form of `m`, and falling back to the name needs exactly one method of
  // that name.
  EXPECT_THROW(Host().invokeInstance(module, "m", reflect::List{1}), std::exception)
      << "two overloads: no match by name alone";

  EXPECT_EQ(Host().getInstance("RecordingStats", "GetInstance").IsObject(), true);
  EXPECT_TRUE(Host().getInstance("TestModule", "absent").IsNil());
  EXPECT_EQ(Host().invokeDic("TestModule", "onlyText", "d"), reflect::Value("d"));
  log.Clear();
  EXPECT_THROW(Host().invokeDic("Nope", "m", "d"), std::exception);
  EXPECT_THROW(Host().invokeDic("TestModule", "absent", "d"), std::exception);
  EXPECT_TRUE(log.entries().empty()) << "invokeDic logs nothing";
}

// The error leaves Init before isInit is set, before a module records anything and before a
// routine host exists.
TEST_F(ModuleHostTest, AMissingStatisticsClassStopsInitBeforeAnythingStarts) {
  Configure(Entry("stat_sdk", "NoSuchStats") + ", " + Entry("tool_sdk", "TestModule"));
  EXPECT_THROW(Sdk().Init("Canvas", "m", Ignore()), std::exception);
  EXPECT_FALSE(Sdk().isInit);
  EXPECT_TRUE(Recorded::calls.empty());
  EXPECT_EQ(CVCoroutineStarterManager::Instance(), nullptr);
}

TEST_F(ModuleHostTest, AStartThatRunsInitAgainDoesNotUpsetTheWalk) {
  Configure(Entry("platform_sdk", "ReInit"));
  // Runs inside the first Init's walk over the modules and enlarges the configuration from one
  // further module to five. The inner Init takes only a callback, so it starts nothing itself.
  ReInit::onStart = [this] {
    Configure(Entry("platform_sdk", "ReInit") + ", " + Entry("stat_sdk", "RecordingStats") + ", " +
              Entry("tool_sdk", "TestModule") + ", " + Entry("push_sdk", "TestModule") + ", " +
              Entry("ad_sdk", "TestModule"));
    Sdk().Init(Ignore());
  };
  Sdk().Init("Canvas", "m", Ignore());
  EXPECT_EQ(std::count(Recorded::calls.begin(), Recorded::calls.end(), "reinit.start"), 1);
  EXPECT_EQ(std::count(Recorded::calls.begin(), Recorded::calls.end(), "module.start"), 0)
      << "modules added by the second Init are not part of the walk that ran it";
}

TEST_F(ModuleHostTest, ResultsReachTheCallbackOnceAndARaisingCallbackGoesNoFurther) {
  Configure("");
  std::vector<std::string> seen;
  // Records first and throws afterwards, so `seen` would show a second delivery if the failure
  // caused one.
  Sdk().Init([&](const std::string& m, const std::string& f, const std::string& r) {
    seen.push_back(m + "/" + f + "/" + r);
    throw std::runtime_error("callback broke");
  });
  // NullMsg decides about an absent message: Write keeps "msg":null, and Omit drops the key, as
  // the -4 case shows.
  const std::string result = ResultText(200, "d", std::nullopt, NullMsg::Write);
  EXPECT_EQ(result, R"({"code":200,"data":"d","msg":null})");
  EXPECT_NO_THROW(Host().callback("platform_sdk", "login", result));
  EXPECT_THAT(seen, ElementsAre("platform_sdk/login/" + result));
  EXPECT_TRUE(log.Contains(engine::LogType::Exception, "callback broke"));
  EXPECT_EQ(ResultText(-1, std::nullopt, "m", NullMsg::Omit), R"({"code":-1,"msg":"m"})");
  EXPECT_EQ(ResultText(-4, std::nullopt, std::nullopt, NullMsg::Omit), R"({"code":-4})");
}

TEST_F(ModuleHostTest, TheRoutineHostIsTheSdksOwnWhenNoObjectFitsAndIsMadeAgainWhenGone) {
  // Renamed so that no object fits and the SDK has to make its own, which logs a warning.
  engine::GameObject::Find("Canvas")->SetName("NotCanvas");
  CVCoroutineStarter* host = CVCoroutineStarterManager::Init();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->gameObject()->name(), CVCoroutineStarterManager::kOwnHostName);
  EXPECT_EQ(CVCoroutineStarterManager::Init(), host);
  // The comparison adds 1 for each warning. The count stays 1 after the repeated Init, so a host
  // that already exists is returned without a new one being made.
  const auto warnings = [this] {
    int count = 0;
    for (const auto& entry : log.entries()) count += entry.type == engine::LogType::Warning;
    return count;
  };
  EXPECT_EQ(warnings(), 1);
  engine::SceneManager::LoadScene("Next");
  Step();
  ASSERT_EQ(CVCoroutineStarterManager::Instance(), host) << "kept across scene loads";
  // The old pointer must not be used after this. The new host is checked only against null, as its
  // address could happen to equal the old one.
  engine::Destroy(host->gameObject());
  Step();
  EXPECT_EQ(CVCoroutineStarterManager::Instance(), nullptr);
  CVCoroutineStarter* again = CVCoroutineStarterManager::Init();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(warnings(), 2);
}

TEST_F(ModuleHostTest, TheNameConstantsAreAsNamed) {
  // Adding or removing a name constant means changing this count too.
  EXPECT_EQ(CorvelFuncConstants().size(), 71u);
  const reflect::Type* func = reflect::Registry::Global().Find("CorvelFramework.CorvelFunc");
  ASSERT_NE(func, nullptr);
  const struct {
    const char* name;
    const char* value;
  } cases[] = {{"FUNC_OPEN_CUSOMER_SERVICE", "openCustomerService"},
               {"FUNC_CREATE_ROLE", "createRole"},
               {"FUNC_GS_CREATE_ROLE", "createRole"},
               {"OTHER_FUNC_PARAMS", "other_func_params"},
               {"FUNC_SHARE", "oShare"}};
  // Constants are looked up by name as text, so the spelling has to match the registered one
  // exactly. Two names may share a value, as both createRole entries do.
  for (const auto& c : cases) {
    EXPECT_EQ(reflect::GetStatic(*func, c.name).value, reflect::Value(c.value)) << c.name;
  }
  const reflect::Type* codes = reflect::Registry::Global().Find("CorvelFramework.ErrorCode");
  ASSERT_NE(codes, nullptr);
  EXPECT_EQ(codes->FindConstant("RiskControl")->value, -101);
  EXPECT_EQ(static_cast<int>(CorvelLogType::Pay), 7);
  EXPECT_STREQ(CorvelModule::MODULE_GSERVER, "server_sdk");
}

}  // namespace
}  // namespace CorvelFramework
