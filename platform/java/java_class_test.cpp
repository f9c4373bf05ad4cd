/*
 * Checks the path from a JavaClass handle through the registry to a behaviour and back, with a
 * small Doubler as the Java side. The fixture installs it before each test and empties the
 * registry afterwards, because the registry is shared by the whole process. Failures are provoked
 * at each stage: finding the class, running the method, and matching the kind of the result.
 */
#include "platform/java/java_class.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/java/player_class.h"

namespace java {
namespace {

// Answers "twice" with twice its int argument and "name" with a text; anything else fails.
class Doubler : public JavaClassBehaviour {
 public:
  JavaValue CallStatic(std::string_view method, JavaType returns,
                       std::span<const JavaValue> args) override {
    if (method == "twice") return 2 * std::get<int>(args[0]);
    if (method == "name") return std::string("doubler");
    if (method == "echo") return args[0];
    // Picks a kind other than the one asked for: a bool when an int is wanted, otherwise an int.
    if (method == "wrongKind") return returns == JavaType::Int ? JavaValue(true) : JavaValue(1);
    throw JavaException("java.lang.NoSuchMethodError: " + std::string(method));
  }
};

class JavaClassTest : public ::testing::Test {
 protected:
  JavaClassTest() { JavaRegistry::Install("com.example.Doubler", std::make_shared<Doubler>()); }
  ~JavaClassTest() override { JavaRegistry::Reset(); }
};

TEST_F(JavaClassTest, AClassThatIsNotInstalledCannotBeFound) {
  EXPECT_THROW(JavaClass("com.example.Missing"), JavaException);
  // Removing the class affects later lookups, so a handle made from here on fails like one for an
  // unknown name.
  JavaRegistry::Uninstall("com.example.Doubler");
  EXPECT_THROW(JavaClass("com.example.Doubler"), JavaException);
}

TEST_F(JavaClassTest, StaticCallsReachTheInstalledBehaviourAndAnswerTheirKind) {
  const JavaClass doubler("com.example.Doubler");
  EXPECT_EQ(doubler.CallStatic<int>("twice", 21), 42);
  EXPECT_EQ(doubler.CallStatic<std::string>("name"), "doubler");
}

TEST_F(JavaClassTest, AFailingOrMistypedCallRaisesAJavaException) {
  const JavaClass doubler("com.example.Doubler");
  EXPECT_THROW(doubler.CallStatic("missing", "a"), JavaException);
  // Here the behaviour itself succeeds with a bool; the exception comes from the kind check in
  // JavaClass::Invoke.
  EXPECT_THROW(doubler.CallStatic<int>("wrongKind"), JavaException);
}

TEST_F(JavaClassTest, JavaObjectsCrossTheBridgeBothWays) {
  const JavaClass doubler("com.example.Doubler");
  const JavaObject service{"android.app.Service", 7};
  EXPECT_EQ(doubler.CallStatic<JavaObject>("echo", service), service);
  EXPECT_THROW(doubler.CallStatic<JavaObject>("name"), JavaException);
}

TEST_F(JavaClassTest, ThePlayerClassHoldsTheCurrentActivity) {
  PlayerClass::Install(42);
  const JavaClass player(PlayerClass::kClassName);
  const auto activity = player.GetStatic<JavaObject>(PlayerClass::kCurrentActivity);
  EXPECT_EQ(activity, (JavaObject{PlayerClass::kActivityClass, 42}));
  // The field exists but holds an object, so PlayerClass passes the request for a text to the base
  // class, which raises.
  EXPECT_THROW(player.GetStatic<std::string>(PlayerClass::kCurrentActivity), JavaException);
  EXPECT_THROW(player.GetStatic<JavaObject>("mainActivity"), JavaException);
  EXPECT_THROW(JavaClass("com.example.Doubler").GetStatic<int>("count"), JavaException)
      << "a class without fields has none";
  PlayerClass::Uninstall();
  EXPECT_THROW(JavaClass(PlayerClass::kClassName), JavaException);
}

}  // namespace
}  // namespace java
