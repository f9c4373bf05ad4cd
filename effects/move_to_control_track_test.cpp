/*
 * Checks move-to clips against a target that carries a MoveToCurve and three pairs of markers.
 * MoveClips writes the sequence, StarEffect fills the clip assets with template and markers, and
 * the tests then step the director and compare the copies with the expected fraction of the way.
 * They also cover adoption by a second clip, pauses near the end, scaling, late arrivals and
 * template names that give no key.
 */
#include "effects/move_to_control_track.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "assets/asset_manager.h"
#include "effects/move_to_control_asset.h"
#include "effects/move_to_control_behaviour.h"
#include "effects/move_to_curve.h"
#include "effects/particle_behaviour.h"
#include "effects/track_copy_test_fixture.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace Vexel::testing {
namespace {

// The packed path for the name "fx_star", with the part before the underscore as its folder.
// Reference counts are read under this key.
constexpr const char* kStarKey = "VX/Effects/fx/fx_star.prefab";

// A move-to track whose clips lie over the given [start, end) stretches of a `total` s sequence.
std::string MoveClips(const std::vector<std::pair<double, double>>& clips, double total = 4) {
  std::string list;
  for (const auto& [start, end] : clips) {
    if (!list.empty()) list += ", ";
    // The end is turned into a duration: the pair {1, 2} becomes start 1 and duration 1.
    list += R"({"name": "fly", "start": )" + std::to_string(start) + R"(, "duration": )" +
            std::to_string(end - start) + R"(, "asset": {"type": "Vexel.MoveToControlAsset"}})";
  }
  return R"({"duration": )" + std::to_string(total) +
         R"(, "tracks": [{"type": "Vexel.MoveToControlTrack", "name": "fly", "clips": [)" + list +
         "]}]}";
}

bool Near(engine::Vector3 a, engine::Vector3 b) {
  return engine::Vector3::Distance(a, b) < 1e-4f;
}

class MoveToControlTest : public TrackCopyTest {
 protected:
  MoveToControlTest() {
    // The scale of 4 differs from what a target gives its copies, so a test can tell a replaced
    // scale from an untouched one.
    WriteTemplate("fx_star", R"({"name": "fx_star", "scale": [4, 4, 4],
        "components": [{"type": "engine.ParticleSystem", "fields": {"playOnAwake": false}}]})");
    PackAndStart();
    // This object lends its name and transform to the clip assets. The copies themselves are
    // loaded from the packed template that the name leads to.
    templateRoot = engine::GameObject::CreateTemplate("fx_star");
    target = engine::GameObject::Create("target");
    // The curve sits on the target because the behaviour looks for it on the bound object.
    curve = target->AddComponent<MoveToCurve>();
    // Each pair shares its x and runs from y 0 to y 8, so x tells the copies apart and y shows the
    // way done.
    for (int i = 0; i < 3; ++i) {
      starts.push_back(Marker("start", {float(i), 0, 0}));
      dests.push_back(Marker("dest", {float(i), 8, 0}));
    }
  }

  engine::Transform* Marker(const char* name, engine::Vector3 position) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->transform()->SetPosition(position);
    return object->transform();
  }

  // An effect on the target whose clips copy the template named `name` between the markers.
  Effect StarEffect(const std::vector<std::pair<double, double>>& clips,
                    const std::string& name = "fx_star") {
    Effect effect = MakeEffect(MoveClips(clips), target);
    // Name and lists are set before the test plays or evaluates the director, as a clip instance
    // reads both when it is created.
    templateRoot->SetName(name);
    for (const sequencer::Clip& clip : effect.director->playableAsset()->tracks().at(0)->clips()) {
      auto* asset = dynamic_cast<MoveToControlAsset*>(clip.asset.get());
      asset->transform = templateRoot->transform();
      asset->startPosList.assign(starts.begin(), starts.end());
      asset->destPosList.assign(dests.begin(), dests.end());
      asset->count = 3;
    }
    return effect;
  }

  engine::GameObject* Copy(int index) const {
    engine::Transform* child = target->transform()->Find("fx_star_" + std::to_string(index));
    // Null until the copy has arrived, which is why tests wait for AllCopies first.
    return child != nullptr ? child->gameObject() : nullptr;
  }
  bool AllCopies() const { return Copy(0) && Copy(1) && Copy(2); }

  // Whether every copy lies `fraction` of its way.
  ::testing::AssertionResult CopiesAt(float fraction) const {
    // Call this once the copies exist, since Copy(i) is used unchecked. At a fraction of 0.25 each
    // copy is expected at y 2. Local positions can be compared with the markers because the target
    // is left at the origin.
    for (int i = 0; i < 3; ++i) {
      const engine::Vector3 expected{float(i), 8 * fraction, 0};
      const engine::Vector3 seen = Copy(i)->transform()->localPosition();
      if (!Near(seen, expected)) {
        return ::testing::AssertionFailure()
               << "copy " << i << " at y " << seen.y << ", expected " << expected.y;
      }
    }
    return ::testing::AssertionSuccess();
  }

  void HoldTemplate() {
    // Loading the template ahead shortens the wait for later copies. The callback is empty because
    // the loaded object itself is not needed.
    Mox::Dravel::AssetManager::Instance().LoadAssetAsync<engine::GameObject>(
        kStarKey, std::function<void(engine::GameObject*)>([](engine::GameObject*) {}));
  }

  engine::GameObject* templateRoot;
  engine::GameObject* target;
  MoveToCurve* curve;
  std::vector<engine::Transform*> starts;
  std::vector<engine::Transform*> dests;
};

TEST_F(MoveToControlTest, ThreeStartsGiveThreeCopiesMovingLinearlyReleasedAsThree) {
  Effect effect = StarEffect({{0, 1}});
  // A target that is an effect object itself registers the copies with its unit.
  target->AddComponent<VexelBehaviour>()->initUnit(effect.unit.get());
  effect.director->Play();
  ASSERT_TRUE(StepUntil([&] { return AllCopies(); }));
  // One reference for each of the three requested copies.
  EXPECT_EQ(Refs(kStarKey), 3u);
  while (effect.director->time() < 0.5) StepFrames(1);
  EXPECT_TRUE(CopiesAt(0.5f));
  EXPECT_EQ(effect.unit->GetParticle("fx_star_1"), Copy(1));
  EXPECT_NE(target->GetComponent<ParticleBehaviour>(), nullptr);

  // Stopped about half way, too far from the end for the pause to land anything, so the landing
  // checked below comes from OnDestroy.
  effect.director->Stop();
  EXPECT_EQ(Refs(kStarKey), 0u) << "released with the count of 3";
  EXPECT_TRUE(CopiesAt(1)) << "landed when the clip instance went";
  EXPECT_TRUE(AllCopies()) << "the copies stay";
}

TEST_F(MoveToControlTest, ASecondClipAdoptsTheCopiesAndRequestsNothing) {
  Effect effect = StarEffect({{0, 1}, {1, 2}});
  effect.director->Play();
  ASSERT_TRUE(StepUntil([&] { return AllCopies(); }));
  while (effect.director->time() < 1.25) StepFrames(1);
  // The copies of the first clip are found by name, so the count stays at 3 instead of rising to
  // 6.
  EXPECT_EQ(Refs(kStarKey), 3u) << "the second clip requested nothing";
  EXPECT_EQ(curve->moveGoList.size(), 3u) << "a fresh mover list over the adopted copies";
  // At 1.25 the second clip, which began at 1, is a quarter through its 1 s.
  EXPECT_TRUE(CopiesAt(0.25f)) << "the second clip moves them from their starts again";
}

TEST_F(MoveToControlTest, APauseCloseToTheEndLandsTheCopies) {
  struct Case {
    double length;
    // Paused at 1, the first clip is 0.04 s short of its end and lands. The second is 0.06 s
    // short, outside the 0.05 s allowed, and stays at 1 / 1.06, about 0.943 of the way.
    float fraction;
  } cases[] = {{1.04, 1}, {1.06, float(1 / 1.06)}};
  for (const Case& c : cases) {
    // The second round uses the same target, so its clip adopts the copies left by the first.
    Effect effect = StarEffect({{0, c.length}});
    effect.director->Play();
    ASSERT_TRUE(StepUntil([&] { return AllCopies(); }));
    while (effect.director->time() < 1) StepFrames(1);
    effect.director->Pause();
    EXPECT_TRUE(CopiesAt(c.fraction)) << "paused " << c.length - 1 << " s before the end";
    effect.director->Stop();
  }
}

TEST_F(MoveToControlTest, CopiesTakeTheTargetsWorldScaleOverTheAdapterScaleZFromX) {
  target->transform()->SetLocalScale({2, 3, 1});
  Loomkit::UIContentScaler::adapterScale = 2;
  Effect effect = StarEffect({{0, 1}});
  effect.director->Play();
  ASSERT_TRUE(StepUntil([&] { return AllCopies(); }));
  // z is 2 / 2 = 1, from the target's x; its own z of 1 would have given 0.5.
  EXPECT_EQ(Copy(0)->transform()->localScale(), (engine::Vector3{1, 1.5f, 1}));
}

TEST_F(MoveToControlTest, AnAdapterScaleOfZeroLeavesTheCopiesAsLoaded) {
  Loomkit::UIContentScaler::adapterScale = 0;
  Effect effect = StarEffect({{0, 1}});
  effect.director->Play();
  ASSERT_TRUE(StepUntil([&] { return AllCopies(); }));
  // The scale of 4 written into the template is still there, as the scaling step is skipped.
  EXPECT_EQ(Copy(2)->transform()->localScale(), (engine::Vector3{4, 4, 4}));
}

TEST_F(MoveToControlTest, AClipEnteredMidwayMovesOverAFullDurationFromThen) {
  // With the template loaded in advance, the copies can arrive within the single step allowed
  // below.
  HoldTemplate();
  StepFrames(3);
  Effect effect = StarEffect({{0.5, 1.5}});
  // Half a second into the clip. Counted from the clip's own start the copies would be half way,
  // but they are expected at 0.
  effect.director->SetTime(1);
  effect.director->Play();
  ASSERT_TRUE(StepUntil([&] { return AllCopies(); }, 1));
  EXPECT_TRUE(CopiesAt(0)) << "at their starts when the clip was entered";
  for (int frame = 0; frame < 3; ++frame) {
    StepFrames(1);
    // The way done is the time since the entry at 1, over the clip's full second.
    EXPECT_TRUE(CopiesAt(float(effect.director->time() - 1))) << effect.director->time();
  }
}

TEST_F(MoveToControlTest, ACopyArrivingAfterItsTargetIsGoneIsDestroyed) {
  HoldTemplate();
  Effect effect = StarEffect({{0, 1}});
  // Evaluating creates the clip instance and sends the requests without stepping a frame, so the
  // target can be destroyed before a copy arrives.
  effect.director->Evaluate();
  engine::DestroyImmediate(target);
  StepFrames(3);
  // A particle system outside a template would belong to a copy left behind.
  for (auto* system : engine.FindObjectsOfType<engine::ParticleSystem>()) {
    EXPECT_TRUE(system->gameObject()->isTemplate()) << system->name();
  }
}

TEST_F(MoveToControlTest, CopiesArrivingAfterTheirClipInstanceWentAreStillPlaced) {
  HoldTemplate();
  Effect effect = StarEffect({{0, 1}});
  effect.director->Evaluate();
  // The instance is gone before the copies come, so placing them rests on the handles stored with
  // each request.
  effect.director->Stop();
  ASSERT_TRUE(StepUntil([&] { return AllCopies(); }));
  // The late copies also joined the curve, which outlives the clip instance.
  EXPECT_EQ(curve->moveGoList.size(), 3u);
}

TEST_F(MoveToControlTest, ATemplateNameWithoutUnderscoreRequestsNothingAndLogsOneError) {
  // Without an underscore the name gives no template key, so nothing can be requested.
  Effect effect = StarEffect({{0, 1}}, "fxstar");
  effect.director->Play();
  StepFrames(4);
  EXPECT_EQ(Manager().FindLoader("VX/Effects/fxstar.prefab"), nullptr);
  int errors = 0;
  for (const auto& entry : log.entries()) errors += entry.type == engine::LogType::Error;
  EXPECT_EQ(errors, 1) << "one for three start objects";
}

TEST(MoveToFractionTest, LinearAtMostOneAndOneWithoutLength) {
  struct Case {
    // The last two cases have no length and count as done even at 0. Times past the end stay at 1,
    // and the quotients are exact in binary, so plain equality holds.
    double elapsed, duration, fraction;
  } cases[] = {{0, 2, 0}, {0.5, 2, 0.25}, {2, 2, 1}, {3, 2, 1}, {0, 0, 1}, {0.125, 0, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(MoveToControlBehaviour::Fraction(c.elapsed, c.duration), c.fraction)
        << c.elapsed << " of " << c.duration;
  }
}

}  // namespace
}  // namespace Vexel::testing
