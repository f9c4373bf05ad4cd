/*
 * Exercises the bridge in both directions, with a fake layer standing in for the Java class.
 * Outgoing calls are checked through what the layer recorded, incoming ones by passing text to
 * setReceive and looking at received and the log. Receiving does not touch the Java class, so
 * those tests install none.
 */
#include "platform_sdk/corvel_native.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/java/fake_platform_layer.h"
#include "platform/java/player_class.h"
#include "platform_sdk/sdk_test_fixture.h"

namespace CorvelFramework {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class CorvelNativeTest : public SdkTest {
 protected:
  // The answers are keyed by module and function and must be filled in before they are moved into
  // the layer. The test keeps the returned layer to inspect its calls.
  std::shared_ptr<java::FakePlatformLayer> InstallJavaSide() {
    java::FakePlatformLayer::Answers answers;
    answers.returns[{"stat_sdk", "channel"}] = "cn";
    answers.returns[{"stat_sdk", "ready"}] = true;
    auto layer = std::make_shared<java::FakePlatformLayer>(std::move(answers));
    java::JavaRegistry::Install(CorvelNative::kJavaClass, layer);
    return layer;
  }
  static CorvelNative& Native() { return CorvelNative::instance(); }

  std::vector<std::string> received;
  // The callback points to this fixture, so it must not be called after the test ends.
  CorvelNative::Callback Record() {
    return [this](const std::string& m, const std::string& f, const std::string& r) {
      received.push_back(m + "|" + f + "|" + r);
    };
  }
};

TEST_F(CorvelNativeTest, AMessageBeforeInitCorvelIsLoggedAndDropped) {
  // Goes through the facade with the flag unset, showing that messages reach the bridge regardless
  // of routing.
  Corvel::GetInstance().setReceive(
      R"({"ModuleName": "tool_sdk", "FuncName": "alert", "Result": "ok"})");
  EXPECT_TRUE(log.Contains("onSdkEvent=>moduleName:tool_sdk; funcName:alert; result:ok"));
  Native().sdkCallback = Record();
  Native().setReceive(R"({"ModuleName": "tool_sdk", "FuncName": "alert", "Result": "again"})");
  // Only the second message arrives, so the first was dropped and not queued for a later callback.
  EXPECT_THAT(received, ElementsAre("tool_sdk|alert|again"));
}

TEST_F(CorvelNativeTest, TextThatIsNoMessageRaisesAndCallsNothing) {
  Native().sdkCallback = Record();
  // One text for each check: not JSON, JSON but no object, and a member that is not a text.
  for (const char* text : {"not json", "[1]", R"({"ModuleName": 3})"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(Native().setReceive(text), std::exception);
  }
  EXPECT_TRUE(received.empty());
}

TEST_F(CorvelNativeTest, LoginResultsAreMaskedInTheLogAndWholeForTheCallback) {
  const std::string ticket = R"({"code":200,"cvdk_ticket":"T0P-S3CRET"})";
  // The ticket is JSON inside a text, so dump escapes its quotes and parsing must restore them
  // exactly.
  nlohmann::json message{{"ModuleName", "platform_sdk"}, {"FuncName", "login"}, {"Result", ticket}};
  Native().sdkCallback = [&](const std::string& m, const std::string& f, const std::string& r) {
    received.push_back(m + "|" + f + "|" + r);
    // Throws after recording, so the test sees both the delivery and that the exception stops
    // inside setReceive.
    throw std::runtime_error("script broke");
  };
  EXPECT_NO_THROW(Native().setReceive(message.dump()));
  EXPECT_THAT(received, ElementsAre("platform_sdk|login|" + ticket));
  // The expected line uses the same masking function, so it does not fix the mask's form; the
  // check below proves that the secret itself is absent.
  EXPECT_TRUE(log.Contains("onSdkEvent=>moduleName:platform_sdk; funcName:login; result:" +
                           Zenk::ResultForLog("login", ticket)));
  EXPECT_FALSE(log.Contains("T0P-S3CRET"));
  EXPECT_TRUE(log.Contains(engine::LogType::Exception, "script broke"));
}

TEST_F(CorvelNativeTest, InitPassesThePlayerClassesCurrentActivity) {
  const auto layer = InstallJavaSide();
  java::PlayerClass::Install(9);
  Native()._init_corvel("SdkHost", "onMessage", Record());
  EXPECT_EQ(layer->hostObject(), (java::FakePlatformLayer::Pair{"SdkHost", "onMessage"}));
  Native()._init();
  // Stops the test here if no call was made, since front() on an empty list is undefined.
  ASSERT_EQ(layer->CallsOf("init").size(), 1u);
  // The 9 given to Install comes back in the argument, proving that this very activity was passed.
  EXPECT_EQ(layer->CallsOf("init").front().args,
            (std::vector<java::JavaValue>{java::JavaObject{java::PlayerClass::kActivityClass, 9}}));
  java::PlayerClass::Uninstall();
  EXPECT_THROW(Native()._init(), java::JavaException) << "no player class, no activity";
}

TEST_F(CorvelNativeTest, AMissingJavaClassFailsEachCallUntilItIsInstalled) {
  // Without the flag these calls would go to the module manager and never reach Java.
  CorvelNative::flag = true;
  Corvel& sdk = Corvel::GetInstance();
  sdk.Call("stat_sdk", "track", "{}");
  EXPECT_EQ(sdk.CallString("stat_sdk", "channel", ""), "");
  EXPECT_FALSE(sdk.CallBool("stat_sdk", "ready", ""));
  for (const char* prefix :
       {"[Corvel]:call handler:", "[Corvel]:CallString handler:", "[Corvel]:CallBool handler:"}) {
    EXPECT_TRUE(log.Contains(std::string(prefix) +
                             "java.lang.ClassNotFoundException: " + CorvelNative::kJavaClass))
        << prefix;
  }
  // Logged rather than raised, unlike a direct call.
  Native().SetHostObject("SdkHost", "onMessage");
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "java.lang.ClassNotFoundException"));

  const auto layer = InstallJavaSide();
  // Nothing was reset in between, so a failed binding is not remembered.
  EXPECT_EQ(sdk.CallString("stat_sdk", "channel", ""), "cn");
  EXPECT_TRUE(sdk.CallBool("stat_sdk", "ready", ""));
  sdk.Call("stat_sdk", "track", "{}");
  // Exactly one, because the earlier track failed before it reached Java.
  ASSERT_EQ(layer->CallsOf("call").size(), 1u);
  EXPECT_EQ(layer->CallsOf("call").front().args,
            (std::vector<java::JavaValue>{"stat_sdk", "track", "{}"}));

  // Cleared so that the error found below can only come from the platform call.
  log.Clear();
  EXPECT_EQ(sdk.CallString("platform_sdk", "login", ""), "") << "the platform module stays here";
  // The flag is still set, yet the error is the module manager's and not a missing class, which
  // proves the route.
  EXPECT_TRUE(log.Contains("[Corvel]:CallString handler:no module platform_sdk is configured"));
}

}  // namespace
}  // namespace CorvelFramework
