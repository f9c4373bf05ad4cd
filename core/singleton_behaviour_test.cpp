/*
 * Checks the life of a per-type engine singleton: creation on first read, rejection of a second
 * component, the frame hooks, and the two outcomes of destroying the instance. A probe class
 * counts its hook calls in static storage, so the counts can still be read once the object is
 * gone. The tests advance frames by hand with engine.Step and then compare the counts and the
 * captured log.
 */
#include "core/singleton_behaviour.h"

#include <gtest/gtest.h>

#include <string_view>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"

namespace Mox::Dravel {
namespace {

struct HookCounts {
  int afterAwake = 0;
  int afterStart = 0;
  int afterUpdate = 0;
  int afterLateUpdate = 0;
  int afterDestroy = 0;
};

// Each test uses its own N, so the per-type state of one test never reaches another.
template <int N>
class Probe : public SingletonBehaviour<Probe<N>> {
 public:
  // The text is the same for every N, so the object name and the log texts expected below say
  // Probe whatever the number.
  static constexpr std::string_view kTypeName = "Probe";
  static inline HookCounts counts;

 protected:
  void AfterAwake() override { ++counts.afterAwake; }
  void AfterStart() override { ++counts.afterStart; }
  void AfterUpdate() override { ++counts.afterUpdate; }
  void AfterLateUpdate() override { ++counts.afterLateUpdate; }
  void AfterDestroy() override { ++counts.afterDestroy; }
};

class SingletonBehaviourTest : public ::testing::Test {
 protected:
  // Declared before the engine, so it is built first and destroyed last and covers the engine's
  // whole life.
  engine::LogCapture log;
  engine::Engine engine;
};

TEST_F(SingletonBehaviourTest, InstanceWithoutTInTheSceneCreatesAKeptObjectNamedAfterT) {
  using P = Probe<1>;
  P* instance = P::Instance();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->gameObject()->name(), "Probe");
  EXPECT_EQ(instance->gameObject()->scene(), engine.keptScene());
  EXPECT_EQ(P::Instance(), instance);
  EXPECT_EQ(P::counts.afterAwake, 1);
  EXPECT_TRUE(P::IsAwake());
}

TEST_F(SingletonBehaviourTest, ALaterDuplicateLogsAnErrorAndLosesItsComponentOnly) {
  using P = Probe<2>;
  P* first = engine::GameObject::Create("first")->AddComponent<P>();
  engine::GameObject* second = engine::GameObject::Create("second");
  second->AddComponent<P>();
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Probe instance repeated on object second"));
  engine.Step(0.02);
  EXPECT_EQ(second->GetComponent<P>(), nullptr);
  EXPECT_TRUE(engine::Alive(second));
  EXPECT_EQ(P::Instance(), first);
  // Still 1 although two components were added: the duplicate never got as far as this hook.
  EXPECT_EQ(P::counts.afterAwake, 1);
}

TEST_F(SingletonBehaviourTest, FrameHooksRunStartOnceThenUpdateAndLateUpdateEachFrame) {
  using P = Probe<3>;
  P::Instance();
  engine.Step(0.02);
  engine.Step(0.02);
  EXPECT_EQ(P::counts.afterStart, 1);
  EXPECT_EQ(P::counts.afterUpdate, 2);
  EXPECT_EQ(P::counts.afterLateUpdate, 2);
  EXPECT_TRUE(P::IsStart());
}

TEST_F(SingletonBehaviourTest, DestroyingAnInstanceWithEveryDontSaveFlagEndsTheSingleton) {
  using P = Probe<4>;
  P* instance = P::Instance();
  // This flag is what separates the case from the next test: with it, destruction ends the
  // singleton for the type, and a later read gives null and a warning.
  instance->gameObject()->SetHideFlags(engine::HideFlags::DontSave);
  engine.DestroyImmediate(instance->gameObject());
  EXPECT_TRUE(P::IsDestroy());
  EXPECT_EQ(P::counts.afterDestroy, 1);
  EXPECT_EQ(P::Instance(), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning,
                           "Probe instance already destroyed on application quit."));
}

TEST_F(SingletonBehaviourTest, DestroyingAnOrdinaryInstanceLetsTheNextReadMakeANewOne) {
  using P = Probe<5>;
  P* instance = P::Instance();
  engine.DestroyImmediate(instance->gameObject());
  EXPECT_FALSE(P::IsDestroy());
  EXPECT_EQ(P::counts.afterDestroy, 0);
  P* renewed = P::Instance();
  ASSERT_NE(renewed, nullptr);
  EXPECT_NE(renewed, instance);
  // Two instances have existed by now, yet the count stays 1: the hook does not run again for the
  // renewed object.
  EXPECT_EQ(P::counts.afterAwake, 1);
}

}  // namespace
}  // namespace Mox::Dravel
