/*
 * Exercises the bridge against a fake Java layer: typed calls and their empty answers, the cache
 * that holds SDK results until both callbacks are set, native messages, and what the log may show
 * of a result. Tests get the bridge from the fixture's Bridge, which replaces both the fake layer
 * and the singleton, so no callback or cached result passes from one test to the next. Recorder
 * callbacks append to one shared list, which makes the order between host and scripts visible.
 */
#include "native_bridge/zenk.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "native_bridge/zenk_test_fixture.h"

namespace {

using java::JavaValue;

TEST_F(ZenkTest, OffAndroidEveryCallAnswersTheEmptyValueWithoutReachingJava) {
  java::FakePlatformLayer::Answers answers;
  // The table holds real answers, so the 0 and the empty string below show that the platform check
  // came first, not that the layer had nothing to give.
  answers.returns[{"tool_sdk", "getVersionCode"}] = 5;
  answers.returns[{"tool_sdk", "channel"}] = "cn";
  Zenk& bridge = Bridge(engine::RuntimePlatform::WindowsPlayer, answers);
  EXPECT_EQ(bridge.CallInt("tool_sdk", "getVersionCode", ""), 0);
  EXPECT_EQ(bridge.CallString("tool_sdk", "channel", ""), "");
  EXPECT_FALSE(bridge.CallBool("tool_sdk", "debug", ""));
  EXPECT_EQ(bridge.CallFloat("tool_sdk", "rate", ""), 0.0f);
  bridge.Call("tool_sdk", "alert", "{}");
  bridge.openLog(true);
  bridge.Init(Recorder("host"), "PersistRoot", "receiver");
  EXPECT_TRUE(layer->calls().empty());
  EXPECT_TRUE(log.Contains("Zenk: running on WindowsPlayer"));
}

TEST_F(ZenkTest, OnAndroidCallsGoToTheJavaClassAndAFailureGivesTheEmptyValue) {
  java::FakePlatformLayer::Answers answers;
  answers.returns[{"tool_sdk", "getVersionCode"}] = 5;
  // An int under a function that is read as a string provokes a cast failure on the Java side,
  // which must end as an empty string and a log line, not as an exception.
  answers.returns[{"tool_sdk", "channel"}] = 12;
  Zenk& bridge = Bridge(engine::RuntimePlatform::Android, answers);
  EXPECT_EQ(bridge.CallInt("tool_sdk", "getVersionCode", ""), 5);
  EXPECT_EQ(bridge.CallString("tool_sdk", "channel", ""), "") << "the Java side answered an int";
  EXPECT_TRUE(log.Contains(engine::LogType::Log, "ClassCastException"));
  bridge.Init(Recorder("host"), "PersistRoot", "receiver");
  bridge.openLog(false);

  const auto hostCalls = layer->CallsOf("setHostObject");
  ASSERT_EQ(hostCalls.size(), 1u);
  EXPECT_EQ(hostCalls[0].args,
            (std::vector<JavaValue>{std::string("PersistRoot"), std::string("receiver")}));
  EXPECT_EQ(layer->CallsOf("openLog").at(0).args, (std::vector<JavaValue>{false}));
  EXPECT_TRUE(log.Contains("ZenkInit: start"));
  EXPECT_TRUE(log.Contains("ZenkInit:Corvel:Init"));
}

TEST_F(ZenkTest, WithoutTheJavaClassEveryCallIsEmptyAndTheMissingClassIsLogged) {
  // Bridge is not used here because it would install the class. The platform is set before the
  // instance is made anew, and the registry is left without an entry for the class name.
  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  Zenk::ResetInstance();
  EXPECT_EQ(Zenk::GetInstance().CallInt("tool_sdk", "getVersionCode", ""), 0);
  EXPECT_TRUE(log.Contains("ClassNotFoundException: com.zenk.ZenkPlatform"));
}

TEST_F(ZenkTest, AResultBeforeTheScriptCallbackIsCachedThenReplayedInOrder) {
  Zenk& bridge = Bridge();
  bridge.Init(Recorder("host"), "PersistRoot", "receiver");
  // Only the host callback is set at this point. One of the two is not enough, so the host does
  // not see these results early either.
  bridge.OnCorvelCallBack("platform_sdk", "init", "x");
  bridge.OnCorvelCallBack("platform_sdk", "logout", "y");
  EXPECT_TRUE(log.Contains("onSdkEvent=>  cache moduleName:platform_sdk; funcName:init; result:x"));
  EXPECT_TRUE(delivered.empty());

  // Setting an empty callback goes through the same setter but must not start the replay, or the
  // two results would be used up without reaching the scripts.
  bridge.SetLuaCallBack(nullptr);
  EXPECT_EQ(bridge.cachedMessages().size(), 2u) << "no script callback: the cache stays";

  bridge.SetLuaCallBack(Recorder("script"));
  // Each result goes to the host and then to the scripts before the next one starts; the replay
  // does not run through the whole cache once per callback.
  EXPECT_EQ(delivered, (std::vector<std::string>{
                           "host:platform_sdk/init/x", "script:platform_sdk/init/x",
                           "host:platform_sdk/logout/y", "script:platform_sdk/logout/y"}));
  EXPECT_TRUE(bridge.cachedMessages().empty());
  EXPECT_TRUE(log.Contains("doNativeCbList=> moduleName:platform_sdk; funcName:logout; result:y"));

  bridge.OnCorvelCallBack("platform_sdk", "exit", "z");
  EXPECT_EQ(delivered.back(), "script:platform_sdk/exit/z") << "both set: delivered at once";
  EXPECT_TRUE(log.Contains("onSdkEvent=>moduleName:platform_sdk; funcName:exit; result:z"));
}

TEST_F(ZenkTest, AFailingCallbackDoesNotGetTheAnswersItAlreadyHadAgain) {
  Zenk& bridge = Bridge();
  // The host callback notes the call first and then throws, on its first run only, so the list
  // shows attempts and the second run can succeed.
  bool failOnce = true;
  bridge.Init(
      [&](const std::string&, const std::string& func, const std::string&) {
        delivered.push_back("host:" + func);
        if (std::exchange(failOnce, false)) throw std::runtime_error("host failed");
      },
      "PersistRoot", "receiver");
  bridge.OnCorvelCallBack("platform_sdk", "login", "ticket");
  bridge.OnCorvelCallBack("platform_sdk", "pay", "order");

  // The exception leaves through SetLuaCallBack. "login" is already out of the cache and its
  // script delivery is skipped, while "pay" is still waiting.
  EXPECT_THROW(bridge.SetLuaCallBack(Recorder("script")), std::runtime_error);
  EXPECT_EQ(bridge.cachedMessages().size(), 1u) << "the failed answer left the cache first";
  // The script callback stayed set despite the exception, so this replay delivers "pay" to both
  // and "login" to neither.
  bridge.doNativeCbList();
  EXPECT_EQ(delivered,
            (std::vector<std::string>{"host:login", "host:pay", "script:platform_sdk/pay/order"}));
}

TEST_F(ZenkTest, ANativeMessageReachesTheCallbacksSetAndIsNeverCached) {
  Zenk& bridge = Bridge();
  bridge.Init(Recorder("host"), "PersistRoot", "receiver");
  // Unlike an SDK result, a native message does not wait for the second callback: the host gets it
  // at once, and a script callback set later would not.
  bridge.ReceiveNativeMsg(R"({"ModuleName":"tool_sdk","FuncName":"alert","Result":"ok"})");
  EXPECT_EQ(delivered, (std::vector<std::string>{"host:tool_sdk/alert/ok"}));
  EXPECT_TRUE(bridge.cachedMessages().empty()) << "lost for the scripts";
  EXPECT_TRUE(log.Contains("onSdkEvent=>moduleName:tool_sdk; funcName:alert; result:ok"));
}

TEST_F(ZenkTest, AMalformedNativeMessageIsDroppedWithItsLengthAndKindOfErrorOnly) {
  struct Malformed {
    std::string text;
    const char* kind;
  };
  // Each holds the token where a parser's error text would quote it.
  const Malformed cases[] = {
      {R"({"ModuleName":"platform_sdk","FuncName":"login","Result":"tok-4711)", "not JSON"},
      {R"(["tok-4711"])", "not a JSON object"},
      {R"({"ModuleName":["tok-4711"],"FuncName":"login"})", "a member that is not text"},
  };
  Zenk& bridge = Bridge();
  bridge.Init(Recorder("host"), "PersistRoot", "receiver");
  for (const Malformed& c : cases) {
    // Cleared for each case, so the count of one entry also shows that no second line, such as one
    // with the parser's own text, was written.
    log.Clear();
    EXPECT_NO_THROW(bridge.ReceiveNativeMsg(c.text)) << c.kind;
    ASSERT_EQ(log.entries().size(), 1u) << c.kind;
    EXPECT_EQ(log.entries()[0].type, engine::LogType::Warning);
    EXPECT_EQ(log.entries()[0].text, "Zenk: dropped a malformed native message of " +
                                         std::to_string(c.text.size()) + " bytes: " + c.kind);
    // The token is part of each input, so finding it here would mean that message content had
    // leaked into the log.
    EXPECT_EQ(log.entries()[0].text.find("tok-4711"), std::string::npos);
  }
  EXPECT_TRUE(delivered.empty());
}

TEST_F(ZenkTest, LoginAndPaymentResultsAreMaskedInEveryLogLine) {
  Zenk& bridge = Bridge();
  bridge.Init(Recorder("host"), "PersistRoot", "receiver");
  // "secret-ticket" has 13 characters of one byte each, the number the masked line must show.
  bridge.OnCorvelCallBack("platform_sdk", "login", "secret-ticket");
  EXPECT_TRUE(log.Contains(
      "onSdkEvent=>  cache moduleName:platform_sdk; funcName:login; result:<masked 13 bytes>"));
  // This replays the cached login, which writes a log line of its own. With the native message and
  // the direct result below, each path that logs a result is covered.
  bridge.SetLuaCallBack(Recorder("script"));
  bridge.ReceiveNativeMsg(R"({"ModuleName":"platform_sdk","FuncName":"pay","Result":"order-7"})");
  // "payOrderId" is not the plain name "pay" but must be masked as well.
  bridge.OnCorvelCallBack("platform_sdk", "payOrderId", "order-8");

  for (const auto& entry : log.entries()) {
    EXPECT_EQ(entry.text.find("secret-ticket"), std::string::npos) << entry.text;
    EXPECT_EQ(entry.text.find("order-"), std::string::npos) << entry.text;
  }
  // Index 0 is the host's delivery of the login and index 1 the scripts'. Masking applies to log
  // lines and leaves the delivered result whole.
  EXPECT_EQ(delivered.at(1), "script:platform_sdk/login/secret-ticket") << "callbacks get it all";
}

TEST_F(ZenkTest, ResetEnvDropsTheScriptCallbackAndTheCacheButKeepsTheHostCallback) {
  Zenk& bridge = Bridge();
  bridge.Init(Recorder("host"), "PersistRoot", "receiver");
  bridge.OnCorvelCallBack("platform_sdk", "init", "x");
  bridge.ResetEnv();
  EXPECT_TRUE(bridge.cachedMessages().empty());
  EXPECT_TRUE(bridge.hasHostCallback());
  EXPECT_FALSE(bridge.hasScriptCallback());
  // With the host callback kept, this completes the pair and would replay at once if "init" were
  // still cached.
  bridge.SetLuaCallBack(Recorder("script"));
  EXPECT_TRUE(delivered.empty()) << "the next script callback starts with an empty cache";
}

}  // namespace
