/*
 * Drives particle systems through a live engine and checks their playing state, particle counts,
 * seeds and recorded calls. Time moves only when a test calls Step or Simulate, so the counts are
 * exact products of rate and time. A root system with one child shows which calls reach children,
 * while separate systems cover sub-emitters and starting on awake. The last two tests build
 * copies, one from JSON text and one from a live object, and read the settings back from the copy.
 */
#include "platform/engine/particle_system.h"

#include <gtest/gtest.h>

#include "platform/engine/asset_types.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/engine/random.h"
#include "platform/engine/renderer.h"
#include "platform/engine/sorting_group.h"
#include "platform/engine/transform.h"

namespace engine {
namespace {

// Gives every test a fresh engine with a parent and a child system that stay idle until the test
// plays them.
class ParticleSystemTest : public ::testing::Test {
 protected:
  // Awake playing is switched off right after the component is added and before any Step, so a
  // test that steps the engine sees only the emission it asked for.
  ParticleSystem* Make(const std::string& name, Transform* parent = nullptr) {
    GameObject* object = GameObject::Create(name);
    if (parent != nullptr) object->transform()->SetParent(parent, false);
    auto* system = object->AddComponent<ParticleSystem>();
    system->SetPlayOnAwake(false);
    return system;
  }

  // Declaration order matters: the engine must exist before Make creates objects, and root must
  // exist before child asks for its transform.
  Engine engine;
  ParticleSystem* root = Make("root");
  ParticleSystem* child = Make("child", root->transform());
};

TEST_F(ParticleSystemTest, CountsWhatItEmitsAndStopsWithOrWithoutClearing) {
  EXPECT_NE(root->renderer(), nullptr) << "a particle system comes with its renderer";
  root->Play();
  EXPECT_TRUE(child->isPlaying()) << "with children by default";
  // Steps of 0.125 s are exact in binary floating point, so four of them add up to 0.5 s with no
  // rounding that could shift the count.
  for (int i = 0; i < 4; ++i) engine.Step(0.125);
  EXPECT_EQ(root->particleCount(), 5) << "10 per second for 0.5 s";
  root->Stop(false);
  EXPECT_FALSE(root->isPlaying());
  EXPECT_TRUE(child->isPlaying()) << "stopped without its children";
  EXPECT_EQ(root->particleCount(), 5) << "stopping keeps what was emitted";
  // Time passes after the stop, and the count stays at 5: nothing new is emitted and the old
  // particles have not yet expired.
  engine.Step(0.125);
  EXPECT_EQ(root->particleCount(), 5);
  root->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(root->particleCount(), 0);
  EXPECT_EQ(child->particleCount(), 0);
  EXPECT_FALSE(child->isPlaying());
  // The log spells out default arguments, so Play() reads as Play(true) and Stop(false) names its
  // StopEmitting behaviour. Only calls made on root appear in it.
  EXPECT_EQ(root->calls(), (std::vector<std::string>{"Play(true)", "Stop(false, StopEmitting)",
                                                     "Stop(true, StopEmittingAndClear)"}));
}

TEST_F(ParticleSystemTest, SimulateLeavesItStoppedWithWhatTheTimeEmitted) {
  // At 10 per second, a restart counts just the 2 s of the second Simulate, giving 20. Without a
  // restart the earlier 0.5 s is kept, giving 5 + 20 = 25.
  const struct {
    bool loop;
    bool restart;
    int count;
  } cases[] = {{true, true, 20}, {true, false, 25}, {false, false, 25}, {false, true, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "loop " << c.loop << ", restart " << c.restart);
    root->SetLoop(c.loop);
    // The duration equals 0.5 + 2, so even the non-looping case without a restart emits for the
    // whole time and the loop flag changes no count.
    root->SetDuration(2.5f);
    // Restart defaults to true here, which drops the particles of the previous case and lets the
    // cases share one system.
    root->Simulate(0.5f, false);
    root->Play(false);
    root->Simulate(2, false, c.restart, false);
    EXPECT_FALSE(root->isPlaying());
    EXPECT_EQ(root->particleCount(), c.count);
    EXPECT_EQ(child->particleCount(), 0) << "not with children";
  }
  // With the defaults the child is simulated too: 1 s at 10 per second gives it 10 particles.
  root->Simulate(1);
  EXPECT_EQ(child->particleCount(), 10);
  EXPECT_EQ(root->calls().back(), "Simulate(1, true, true, true)");
}

TEST_F(ParticleSystemTest, AutoSeedsChangeAtEveryStartAndFixedSeedsStay) {
  // A fixed random state keeps the run repeatable.
  Random::InitState(7);
  root->Play(false);
  const std::uint32_t first = root->randomSeed();
  root->Play(false);
  EXPECT_EQ(root->randomSeed(), first) << "playing again while playing keeps the seed";
  // The seed changes only on a start from the stopped state, so the system has to stop before the
  // next Play can show a new one.
  root->Stop(false);
  root->Play(false);
  EXPECT_NE(root->randomSeed(), first);
  root->Stop(false);
  root->SetUseAutoRandomSeed(false);
  root->SetRandomSeed(42);
  root->Play(false);
  EXPECT_EQ(root->randomSeed(), 42u);
}

TEST_F(ParticleSystemTest, SubEmittersFollowTheirSystem) {
  ParticleSystem* spark = Make("spark");
  root->AddSubEmitter(spark);
  // Adding a system to itself is ignored, which the count of 1 below confirms; index 1 is then out
  // of range and reads as null.
  root->AddSubEmitter(root);
  ASSERT_EQ(root->subEmittersCount(), 1) << "not its own sub-emitter";
  EXPECT_EQ(root->GetSubEmitterSystem(0), spark);
  EXPECT_EQ(root->GetSubEmitterSystem(1), nullptr);
  // Playing without children still starts the sub-emitter, since spark is linked through the list
  // and not through the transform hierarchy.
  root->Play(false);
  EXPECT_TRUE(spark->isPlaying());
  EXPECT_FALSE(child->isPlaying());
  root->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_FALSE(spark->isPlaying());
  engine.DestroyImmediate(spark->gameObject());
  EXPECT_EQ(root->GetSubEmitterSystem(0), nullptr) << "a destroyed sub-emitter reads as none";
  // The entry of a destroyed system is still removed by its index.
  root->RemoveSubEmitter(0);
  EXPECT_EQ(root->subEmittersCount(), 0);
}

TEST_F(ParticleSystemTest, PlayOnAwakeStartsAtStartAndANonLoopingOneStopsEmitting) {
  // Created without Make, so playing on awake keeps its default and the first Step starts the
  // system.
  ParticleSystem* burst = GameObject::Create("burst")->AddComponent<ParticleSystem>();
  burst->SetLoop(false);
  burst->SetDuration(0.25f);
  burst->SetStartColor({1, 0.5f, 0, 1});
  engine.Step(0.125);
  EXPECT_TRUE(burst->isPlaying());
  // Five steps make 0.625 s, well past the 0.25 s duration. Emission ends with 10 * 0.25 = 2.5, so
  // 2 whole particles, and the system still counts as playing while they live.
  for (int i = 0; i < 4; ++i) engine.Step(0.125);
  EXPECT_TRUE(burst->isPlaying());
  EXPECT_FALSE(burst->isEmitting());
  EXPECT_EQ(burst->particleCount(), 2);
  EXPECT_EQ(burst->startColor(), (Color{1, 0.5f, 0, 1}));
}

TEST_F(ParticleSystemTest, TemplateCopiesCarryTheMainSettings) {
  // Type registration comes before the build, because the text refers to the component by its type
  // name.
  RegisterEngineTypes();
  RegisterAssetTypes();
  const ObjectTemplate::Result made = ObjectTemplate::BuildFromText(R"({"name": "fx",
      "components": [{"type": "engine.ParticleSystem",
                      "fields": {"main": {"loop": false, "startColor": {"g": 0.5}}}}]})");
  ASSERT_TRUE(made.ok()) << made.error;
  // The check runs on an instance of the built root, so the settings have to survive both the
  // parsing and the copying.
  auto* copy = Instantiate(made.root)->GetComponent<ParticleSystem>();
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->loop());
  EXPECT_EQ(copy->startColor(), (Color{1, 0.5f, 1, 1})) << "members not given keep theirs";
}

TEST_F(ParticleSystemTest, TemplateCopiesCarryTheStateKeptBehindSetters) {
  RegisterEngineTypes();
  RegisterAssetTypes();
  root->SetDuration(2.5f);
  root->SetEmissionRate(12);
  root->SetUseAutoRandomSeed(false);
  root->SetRandomSeed(42);
  // The child gets the opposite of root's value, so a copy that mixed the two up would fail.
  child->SetPlayOnAwake(true);
  ParticleSystemRenderer* renderer = root->renderer();
  Material* glow = engine.CreateObject<Material>(nullptr, "glow");
  renderer->SetSharedMaterial(glow);
  renderer->SetSortingOrder(7);
  auto* group = root->gameObject()->AddComponent<SortingGroup>();
  group->SetSortingOrder(3);
  group->SetSortingLayerName("UI");

  GameObject* copy = Instantiate(root->gameObject());
  auto* system = copy->GetComponent<ParticleSystem>();
  ASSERT_NE(system, nullptr);
  EXPECT_FALSE(system->playOnAwake());
  EXPECT_FLOAT_EQ(system->duration(), 2.5f);
  EXPECT_FLOAT_EQ(system->emissionRate(), 12);
  EXPECT_FALSE(system->useAutoRandomSeed());
  EXPECT_EQ(system->randomSeed(), 42u);
  // The child is reached through the copied hierarchy, which shows that nested objects are copied
  // with their own settings.
  EXPECT_TRUE(copy->transform()->GetChild(0)->GetComponent<ParticleSystem>()->playOnAwake());
  ParticleSystemRenderer* copiedRenderer = system->renderer();
  ASSERT_NE(copiedRenderer, nullptr);
  EXPECT_EQ(copiedRenderer->sharedMaterial(), glow) << "copies share the template's material";
  EXPECT_EQ(copiedRenderer->sortingOrder(), 7);
  auto* copiedGroup = copy->GetComponent<SortingGroup>();
  ASSERT_NE(copiedGroup, nullptr);
  EXPECT_EQ(copiedGroup->sortingOrder(), 3);
  EXPECT_EQ(copiedGroup->sortingLayerName(), "UI");
}

}  // namespace
}  // namespace engine
