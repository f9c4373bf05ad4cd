#include "platform/java/fake_platform_layer.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/engine.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/game_object.h"
#include "platform/reflect/class_builder.h"

namespace java {
namespace {

// The engine-side receiver of the layer's messages.
class Receiver : public engine::Behaviour {
 public:
  void receiver(const std::string& message) { received.push_back(message); }
  std::vector<std::string> received;
};

// The static's initialiser runs once per process, however many fixtures are built, so the type is
// registered a single time. The method name "receiver" is the text the tests later pass to
// setHostObject.
void RegisterReceiver() {
  static const bool registered = [] {
    engine::RegisterEngineTypes();
    reflect::Class<Receiver>("java_test.Receiver")
        .Base<engine::Behaviour>()
        .Method("receiver", &Receiver::receiver);
    return true;
  }();
  (void)registered;
}

class FakePlatformLayerTest : public ::testing::Test {
 protected:
  // The engine member is constructed before this body runs, so it already exists when Root is
  // created.
  FakePlatformLayerTest() {
    RegisterReceiver();
    receiver = engine::GameObject::Create("Root")->AddComponent<Receiver>();
  }

  // A parse failure is reported with its error, and the test goes on with an empty table because
  // EXPECT_TRUE does not stop it.
  FakePlatformLayer::Answers Parse(const std::string& json) {
    FakePlatformLayer::Loaded loaded = FakePlatformLayer::ParseAnswers(json);
    EXPECT_TRUE(loaded.answers) << loaded.error;
    return loaded.answers.value_or(FakePlatformLayer::Answers{});
  }

  engine::Engine engine;
  Receiver* receiver = nullptr;
};

TEST_F(FakePlatformLayerTest, AnswersFromItsTableAndRecordsEveryCall) {
  auto layer = std::make_shared<FakePlatformLayer>(
      Parse(R"({"returns": {"tool_sdk": {"getVersionCode": 7, "channel": "cn", "rate": 1.5,
                                         "debug": true}}})"));
  JavaRegistry::Install("com.example.Layer", layer);
  const JavaClass java("com.example.Layer");

  EXPECT_EQ(java.CallStatic<int>("callInt", "tool_sdk", "getVersionCode", ""), 7);
  EXPECT_EQ(java.CallStatic<std::string>("callString", "tool_sdk", "channel", ""), "cn");
  EXPECT_FLOAT_EQ(java.CallStatic<float>("callFloat", "tool_sdk", "rate", ""), 1.5f);
  EXPECT_TRUE(java.CallStatic<bool>("callBool", "tool_sdk", "debug", ""));
  EXPECT_EQ(java.CallStatic<int>("callInt", "tool_sdk", "unknown", ""), 0) << "the empty value";
  // The table holds the text "cn" for this pair, so asking for an int raises, unlike the missing
  // pair above, which gives 0.
  EXPECT_THROW(java.CallStatic<int>("callInt", "tool_sdk", "channel", ""), JavaException);
  java.CallStatic("openLog", true);
  const JavaObject activity{"android.app.Activity", 3};
  java.CallStatic("init", activity);
  EXPECT_THROW(java.CallStatic("init", "activity"), JavaException) << "init takes an object";

  // Six value calls, openLog and two init calls make nine: the two that threw are recorded as
  // well.
  ASSERT_EQ(layer->calls().size(), 9u);
  EXPECT_EQ(layer->calls()[0].method, "callInt");
  EXPECT_EQ(layer->calls()[0].args,
            (std::vector<JavaValue>{"tool_sdk", "getVersionCode", std::string()}));
  EXPECT_EQ(layer->CallsOf("openLog").front().args, (std::vector<JavaValue>{true}));
  EXPECT_EQ(layer->CallsOf("init").front().args, (std::vector<JavaValue>{activity}));
  JavaRegistry::Reset();
}

TEST_F(FakePlatformLayerTest, MessagesReachTheHostObjectOnTheNextFrame) {
  FakePlatformLayer layer(Parse(R"({
      "replies": {"tool_sdk": {"alert": "ok"}},
      "onSetHostObject": [{"ModuleName": "platform_sdk", "FuncName": "init", "Result": "200"}]})"));
  layer.Send({"early", "dropped", "no receiver named yet"});
  // The object's name comes first, then the method on it, as the fixture created and registered
  // them.
  const JavaValue none[] = {std::string("Root"), std::string("receiver")};
  layer.CallStatic("setHostObject", JavaType::Void, none);
  const JavaValue alert[] = {std::string("tool_sdk"), std::string("alert"), std::string("{}")};
  layer.CallStatic("call", JavaType::Void, alert);
  EXPECT_TRUE(receiver->received.empty()) << "delivered by the frame, not inside the call";

  engine.Step(1.0 / 30);
  // The texts are compared exactly, so member order and the absence of spaces count. The
  // onSetHostObject message comes first because the receiver was named before alert was called.
  EXPECT_EQ(
      receiver->received,
      (std::vector<std::string>{R"({"ModuleName":"platform_sdk","FuncName":"init","Result":"200"})",
                                R"({"ModuleName":"tool_sdk","FuncName":"alert","Result":"ok"})"}));
}

TEST_F(FakePlatformLayerTest, TheDefaultsAnswerVersionOneAndASuccessfulInit) {
  FakePlatformLayer layer;
  const JavaValue version[] = {std::string("tool_sdk"), std::string("getVersionCode"),
                               std::string()};
  // Calling the layer directly skips JavaClass and its kind check, so the variant itself is
  // compared: it must hold the int 1.
  EXPECT_EQ(layer.CallStatic("callInt", JavaType::Int, version), JavaValue(1));
  const JavaValue host[] = {std::string("Root"), std::string("receiver")};
  layer.CallStatic("setHostObject", JavaType::Void, host);
  engine.Step(1.0 / 30);
  ASSERT_EQ(receiver->received.size(), 1u);
  EXPECT_NE(receiver->received[0].find(R"("FuncName":"init")"), std::string::npos);
  EXPECT_NE(receiver->received[0].find("200"), std::string::npos);
}

TEST(FakePlatformLayerAnswers, AMalformedAnswersFileNamesWhatIsWrong) {
  const std::pair<const char*, const char*> cases[] = {
      {"[1]", "not a JSON object"},
      {"{", "not a JSON object"},
      {R"({"colour": {}})", "unknown member colour"},
      {R"({"returns": {"tool_sdk": {"x": [1]}}})", "returns.tool_sdk.x: unsupported value"},
      {R"({"replies": {"tool_sdk": {"alert": 3}}})", "replies.tool_sdk.alert"},
      {R"({"onSetHostObject": [{"ModuleName": "m"}]})", "each message has the texts"},
  };
  for (const auto& [json, error] : cases) {
    const FakePlatformLayer::Loaded loaded = FakePlatformLayer::ParseAnswers(json);
    EXPECT_FALSE(loaded.answers) << json;
    // Only a fragment is searched for, so the wording around it may change.
    EXPECT_NE(loaded.error.find(error), std::string::npos) << json << " -> " << loaded.error;
  }
}

}  // namespace
}  // namespace java
