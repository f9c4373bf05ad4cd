/*
 * Plays a one-clip particle sequence against a packed template and checks what becomes of the
 * copy: how it is requested, placed, scaled, adopted, registered and released. The fixture writes
 * the template, and SparkEffect ties a clip to it by object name; the tests then step frames until
 * the copy arrives or its time has passed. Three tests at the end need no template and check the
 * scale formula, the simulation steps and the seed drawn at load by themselves.
 */
#include "effects/particle_control_track.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "assets/asset_manager.h"
#include "effects/particle_behaviour.h"
#include "effects/particle_control_asset.h"
#include "effects/particle_control_behaviour.h"
#include "effects/track_copy_test_fixture.h"
#include "platform/engine/animator.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/time.h"

namespace Vexel::testing {
namespace {

// The key that the template name fx_spark leads to: the folder fx matches the part of the name
// before the underscore, and the file is the whole name.
constexpr const char* kSparkKey = "VX/Effects/fx/fx_spark.prefab";

// A particle track of one clip over [0, 2) of a 4 s sequence, placing the copy at `pos`.
std::string ParticleClip(const std::string& fields = R"("pos": {"x": 3, "y": 4, "z": 0})") {
  // The fields argument is pasted between the braces of "fields" as it stands, so it must be bare
  // JSON members without braces of their own.
  return R"({"duration": 4, "tracks": [{"type": "Vexel.ParticleControlTrack", "name": "spark",
      "clips": [{"name": "spark", "start": 0, "duration": 2,
                 "asset": {"type": "Vexel.ParticleControlAsset", "fields": {)" +
         fields + "}}}]}]}";
}

// The shared setup for tests that need a loadable fx_spark; a clip names its particle through
// templateRoot, a separate object from the packed template.
class ParticleControlTest : public TrackCopyTest {
 protected:
  // The template's scale of 2 lets a test tell a copy left as loaded from one scaled to 1, and
  // with playOnAwake off a playing system shows that the clip started it.
  ParticleControlTest() {
    WriteTemplate("fx_spark", R"({"name": "fx_spark", "scale": [2, 2, 2],
        "components": [{"type": "engine.ParticleSystem", "fields": {"playOnAwake": false}}]})");
    PackAndStart();
    templateRoot = engine::GameObject::CreateTemplate("fx_spark");
  }

  // An effect whose particle clip names the template `name` (its root's object name).
  Effect SparkEffect(engine::Object* target, bool withUnit = true, const std::string& name = "") {
    // The sequence JSON has no transform, so it is set on the loaded clip here, before the caller
    // plays or evaluates the director. A given name renames templateRoot itself, not a copy of it.
    Effect effect = MakeEffect(ParticleClip(), target, withUnit);
    if (!name.empty()) templateRoot->SetName(name);
    FirstClip<ParticleControlAsset>(effect)->transform = templateRoot->transform();
    return effect;
  }

  // Null while the target has no child of that name, which is how the tests wait for an arrival.
  static engine::GameObject* CopyUnder(engine::GameObject* target, const std::string& name) {
    engine::Transform* child = target->transform()->Find(name);
    return child != nullptr ? child->gameObject() : nullptr;
  }

  // Keeps the template's load alive past a clip's release, as another user of the key would:
  // the copy requested by a clip that is gone still arrives.
  void HoldTemplate() {
    Mox::Dravel::AssetManager::Instance().LoadAssetAsync<engine::GameObject>(
        kSparkKey, std::function<void(engine::GameObject*)>([](engine::GameObject*) {}));
  }

  // Particle systems on scene objects (the loaded template is none).
  std::size_t SceneParticleSystems() const {
    // The whole scene is searched, so a copy left without a parent is counted as well.
    std::size_t count = 0;
    for (auto* system : engine.FindObjectsOfType<engine::ParticleSystem>()) {
      count += !system->gameObject()->isTemplate();
    }
    return count;
  }

  engine::GameObject* templateRoot;
};

TEST_F(ParticleControlTest, ACopyIsRequestedOncePlacedScaledToTheUIAndReleasedWithTheClip) {
  struct Case {
    int rootHeight;
    bool shareMaterial;
    // The expected scale is kUnitHeight over the UI's pixels per world unit: 108 / 108 = 1 at a
    // root height of 1080, and 108 / 54 = 2 at 540.
    engine::Vector3 scale;
  } cases[] = {{1080, false, {1, 1, 1}}, {540, true, {2, 2, 2}}};
  for (const Case& c : cases) {
    engine::Screen::SetResolution(960, c.rootHeight);
    StepFrames(1);
    engine::GameObject* target = engine::GameObject::Create("target");
    Effect effect = SparkEffect(target);
    effect.behaviour->shareMaterialBool = c.shareMaterial;
    effect.director->Play();
    ASSERT_TRUE(StepUntil([&] { return CopyUnder(target, "fx_spark") != nullptr; }));
    // The copy is adopted at the frame after it arrives, so isPlaying needs at least one more
    // frame. The extra frames would also raise the reference count if each one made a request.
    StepFrames(2);
    engine::GameObject* copy = CopyUnder(target, "fx_spark");
    EXPECT_EQ(Refs(kSparkKey), 1u) << "one request, however many frames";
    // At height 1080 the expected 1 differs from the template's own 2, which proves that the scale
    // was set; at 540 the two happen to be equal.
    EXPECT_EQ(copy->transform()->localScale(), c.scale) << "root height " << c.rootHeight;
    EXPECT_EQ(copy->transform()->localPosition(), (engine::Vector3{3, 4, 0}));
    EXPECT_EQ(copy->transform()->localRotation(), engine::Quaternion::identity());
    EXPECT_EQ(effect.unit->GetParticle("fx_spark"), copy);
    EXPECT_TRUE(copy->GetComponent<engine::ParticleSystem>()->isPlaying())
        << "adopted at the frame after it arrived";
    // The behaviour sits on the target, not on the copy, and takes the flag from the effect's
    // behaviour. The cases use both values, so a fixed default would fail one of them.
    const auto* behaviour = target->GetComponent<ParticleBehaviour>();
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(behaviour->shareMaterialBool, c.shareMaterial);

    effect.director->Stop();
    // No frame passes between Stop and this check: the reference must be given back during Stop
    // itself. The next case also relies on it, as it expects a count of 1 again.
    EXPECT_EQ(Refs(kSparkKey), 0u) << "released with its count when the clip instance went";
    EXPECT_EQ(CopyUnder(target, "fx_spark"), copy) << "the copy stays";
  }
}

TEST_F(ParticleControlTest, ACopyAlreadyUnderTheTargetIsAdoptedWithoutALoad) {
  engine::GameObject* target = engine::GameObject::Create("target");
  engine::GameObject* existing = engine::GameObject::Create("fx_spark");
  existing->transform()->SetParent(target->transform());
  auto* system = existing->AddComponent<engine::ParticleSystem>();
  // Off, so that isPlaying below can come only from the clip adopting the system.
  system->SetPlayOnAwake(false);
  auto* animator = existing->AddComponent<engine::Animator>();
  Effect effect = SparkEffect(target);
  effect.director->Play();
  StepFrames(3);
  EXPECT_TRUE(system->isPlaying());
  // An animator on the adopted copy is put into the state that bears the particle's name.
  EXPECT_EQ(animator->currentState(), "fx_spark");
  EXPECT_EQ(Manager().FindLoader(kSparkKey), nullptr) << "nothing requested";
}

// Each case takes away one thing that the arriving copy needs, after or before the request, and
// expects no scene particle system to remain.
TEST_F(ParticleControlTest, ACopyArrivingTooLateOrTwiceIsDestroyedAtOnce) {
  struct Case {
    const char* name;
    bool withUnit;
    bool registerFirst;
    bool destroyTarget;
    bool destroyDirector;
  } cases[] = {
      {"director gone", true, false, false, true},
      {"no unit", false, false, false, false},
      {"name already registered", true, true, false, false},
      {"target gone", true, false, true, false},
  };
  for (const Case& c : cases) {
    // Without this second reference, destroying the director could end the load, and the case
    // would pass with no copy ever arriving.
    HoldTemplate();
    engine::GameObject* target = engine::GameObject::Create("target");
    Effect effect = SparkEffect(target, c.withUnit);
    engine::GameObject* other = engine::GameObject::Create("other");
    if (c.registerFirst) effect.unit->AddParticleGo("fx_spark", other);
    // Requested outside a frame: the copy arrives in the next one, after what goes below.
    effect.director->Evaluate();
    // Destroyed at once rather than with Destroy, so that the object is already gone when the next
    // frame delivers the copy.
    if (c.destroyTarget) engine::DestroyImmediate(target);
    if (c.destroyDirector) engine::DestroyImmediate(effect.director->gameObject());
    StepFrames(4);
    EXPECT_EQ(SceneParticleSystems(), 0u) << c.name;
    // The object registered first keeps the name; the late copy must not replace it.
    if (c.registerFirst) {
      EXPECT_EQ(effect.unit->GetParticle("fx_spark"), other) << c.name;
    }
    // The director went with its object in that case and can no longer be called.
    if (!c.destroyDirector) effect.director->Stop();
    engine::Destroy(other);
    StepFrames(1);
  }
}

// The request is not cancelled with the clip: its copy still gets its parent, position and
// registration although no clip is left to adopt it.
TEST_F(ParticleControlTest, ACopyArrivingAfterItsClipInstanceWentIsStillPlaced) {
  HoldTemplate();
  engine::GameObject* target = engine::GameObject::Create("target");
  Effect effect = SparkEffect(target);
  effect.director->Play();
  // One frame lets the clip make its request; Stop then removes the instance that made it.
  StepFrames(1);
  effect.director->Stop();
  ASSERT_EQ(Refs(kSparkKey), 1u) << "only the holder's reference is left";
  ASSERT_TRUE(StepUntil([&] { return CopyUnder(target, "fx_spark") != nullptr; }));
  EXPECT_EQ(effect.unit->GetParticle("fx_spark"), CopyUnder(target, "fx_spark"));
  EXPECT_EQ(CopyUnder(target, "fx_spark")->transform()->localPosition(),
            (engine::Vector3{3, 4, 0}));
}

TEST_F(ParticleControlTest, ATemplateNameWithoutUnderscoreRequestsNothingAndLogsOneError) {
  engine::GameObject* target = engine::GameObject::Create("target");
  // Without an underscore the name gives no folder for the key, so there is nothing to load.
  Effect effect = SparkEffect(target, true, "fxspark");
  effect.director->Play();
  StepFrames(4);
  EXPECT_EQ(Manager().FindLoader("VX/Effects/fxspark.prefab"), nullptr);
  int errors = 0;
  // Each error entry adds 1. A total of 1 after four frames shows that the failure is remembered
  // and not logged again on each frame.
  for (const auto& entry : log.entries()) errors += entry.type == engine::LogType::Error;
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "fxspark"));
}

TEST_F(ParticleControlTest, AScaleFactorOfZeroOrBelowLeavesTheCopyAsLoaded) {
  // Must be set before the copy arrives, since it is scaled then. With a factor of 0 UIScale gives
  // none, and the copy keeps the 2, 2, 2 of its template.
  Loomkit::UIContentScaler::adapterScale = 0;
  engine::GameObject* target = engine::GameObject::Create("target");
  Effect effect = SparkEffect(target);
  effect.director->Play();
  ASSERT_TRUE(StepUntil([&] { return CopyUnder(target, "fx_spark") != nullptr; }));
  EXPECT_EQ(CopyUnder(target, "fx_spark")->transform()->localScale(), (engine::Vector3{2, 2, 2}));
}

// Pixels per world unit are rootHeight / (2 * orthographicSize), so 1080 and 5 give 108 and a
// ratio of 1. In the third case 2 / 2 = 1 and 3 / 2 = 1.5, while z is 1 from x and not 7 / 2 =
// 3.5.
TEST(ParticleControlScaleTest, TheScaleFollowsTheUIAndTakesZFromX) {
  struct Case {
    engine::Vector3 scale;
    float adapterScale, rootHeight, orthographicSize;
    std::optional<engine::Vector3> expected;
  } cases[] = {
      {{1, 1, 1}, 1, 1080, 5, engine::Vector3{1, 1, 1}},
      {{1, 1, 1}, 1, 540, 5, engine::Vector3{2, 2, 2}},
      {{2, 3, 7}, 2, 1080, 5, engine::Vector3{1, 1.5f, 1}},
      {{1, 1, 1}, 0, 1080, 5, std::nullopt},
      {{1, 1, 1}, -1, 1080, 5, std::nullopt},
      {{1, 1, 1}, 1, 0, 5, std::nullopt},
      {{1, 1, 1}, 1, 1080, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParticleControlBehaviour::UIScale(c.scale, c.adapterScale, c.rootHeight,
                                                c.orthographicSize),
              c.expected)
        << c.adapterScale << ", " << c.rootHeight << ", " << c.orthographicSize;
  }
}

// A restart is a step of 0 of its own; the steps after it pass false, or each would begin again.
// One second in steps of 0.25 is four steps with no remainder, as 0.25 is exact in binary. The
// last four cases expect no call at all, not even the restart.
TEST(ParticleControlSimulateTest, SimulatesInStepsOfTheLargestDeltaAndNothingWithoutAnEnd) {
  engine::Engine engine;
  struct Case {
    float time;
    float maximumDelta;
    bool restart;
    std::vector<std::string> calls;
  } cases[] = {
      {1,
       0.25f,
       true,
       {"Simulate(0, true, true, false)", "Simulate(0.25, true, false, false)",
        "Simulate(0.25, true, false, false)", "Simulate(0.25, true, false, false)",
        "Simulate(0.25, true, false, false)"}},
      {0.5f, 1, false, {"Simulate(0.5, true, false, false)"}},
      {1, 0, true, {}},
      {1, -0.25f, true, {}},
      {std::numeric_limits<float>::infinity(), 0.25f, true, {}},
      {std::numeric_limits<float>::quiet_NaN(), 0.25f, true, {}},
  };
  for (const Case& c : cases) {
    // A new system for each case, so that calls() holds the steps of this case alone.
    auto* system = engine::GameObject::Create("fx_sim")->AddComponent<engine::ParticleSystem>();
    ParticleControlBehaviour::SimulateInSteps(*system, c.time, c.restart, c.maximumDelta);
    EXPECT_EQ(system->calls(), c.calls) << c.time << " in steps of " << c.maximumDelta;
  }
}

// Draws of 0, 0.5 and 1 give the lowest, middle and highest seed, so even a draw of exactly 1
// stays at 9999. An authored 42 is kept whatever the draw.
TEST(ParticleControlSeedTest, AnAuthoredSeedOfZeroBecomesOneFrom1To9999WhenLoaded) {
  engine::Engine engine;
  // There is no fixture here, and the loader finds the track and asset types by their registered
  // names, so registration comes before the first Load.
  engine::RegisterEngineTypes();
  engine::RegisterAssetTypes();
  sequencer::RegisterSequencerTypes();
  RegisterVexelTypes();
  struct Case {
    std::uint32_t authored;
    float draw;
    std::uint32_t seed;
  } cases[] = {{0, 0, 1}, {0, 0.5f, 5000}, {0, 1, 9999}, {42, 0.5f, 42}};
  for (const Case& c : cases) {
    engine::Random::Script({c.draw});
    sequencer::SequenceAsset::Loaded loaded = sequencer::SequenceAsset::Load(
        "fx_seed", ParticleClip(R"("particleRandomSeed": )" + std::to_string(c.authored)));
    ASSERT_NE(loaded.asset, nullptr) << loaded.error;
    auto* asset = dynamic_cast<ParticleControlAsset*>(
        loaded.asset->tracks().at(0)->clips().at(0).asset.get());
    // The asset is read straight after loading, without a director or a played clip: the seed is
    // settled by Load.
    EXPECT_EQ(asset->particleRandomSeed, c.seed) << c.authored << " with a draw of " << c.draw;
  }
  // Ends the scripted draws, so that the generator seeded below supplies the numbers.
  engine::Random::Reset();
  engine::Random::InitState(7);
  std::vector<std::uint32_t> seeds;
  for (int i = 0; i < 2; ++i) {
    // Seeded again before each load, so both loads draw from the same state and must agree.
    engine::Random::InitState(7);
    auto loaded =
        sequencer::SequenceAsset::Load("fx_seed", ParticleClip(R"("particleRandomSeed": 0)"));
    seeds.push_back(
        dynamic_cast<ParticleControlAsset*>(loaded.asset->tracks().at(0)->clips().at(0).asset.get())
            ->particleRandomSeed);
  }
  EXPECT_EQ(seeds[0], seeds[1]) << "a seeded generator gives the same seed";
  EXPECT_GE(seeds[0], 1u);
  EXPECT_LT(seeds[0], 10000u);
  // The generator is shared by the whole process; later tests should not inherit this seed.
  engine::Random::Reset();
}

}  // namespace
}  // namespace Vexel::testing
