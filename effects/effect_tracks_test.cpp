/*
 * Runs particle and move-to tracks through the whole path: packed JSON, AddEffect on the panel,
 * then frames until the copies of the template show up under the track's target. The parts are
 * tied by name, from the description to its sequence and from each entry to its track. Loading
 * takes some frames, so copies are looked up after stepping and not right after the start.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effects/effect_test_fixture.h"
#include "effects/particle_behaviour.h"
#include "effects/vexel_helper.h"
#include "effects/vexel_unit.h"
#include "platform/engine/particle_system.h"
#include "platform/engine/screen.h"
#include "ui/toolkit/g_image.h"
#include "ui/toolkit/ui_content_scaler.h"

namespace Vexel::testing {
namespace {

// A particle track started with a whole effect: description, sequence and template packed,
// the track bound by its handle, the copy made by the clip.
class EffectParticleTrackTest : public EffectTest {
 protected:
  EffectParticleTrackTest() {
    // The names pair up: the timeline name is the one the sequence is written under, and the
    // entry's track name "spark" is also the name of the track in it.
    WriteEffect("fx_glow", Description("fx_glow_seq", {Entry("spark", "icon", 6)}));
    WriteSequence("fx_glow_seq",
                  Sequence(2, {R"({"type": "Vexel.ParticleControlTrack", "name": "spark",
        "clips": [{"name": "spark", "start": 0, "duration": 2,
                   "asset": {"type": "Vexel.ParticleControlAsset", "fields": {
                     "transform": {"asset": "VX/Effects/fx/fx_spark.prefab"},
                     "pos": {"x": 0, "y": 5, "z": 0}}}}]})"}));
    Write("VX/Effects/fx/fx_spark.prefab", R"({"name": "fx_spark",
        "components": [{"type": "engine.ParticleSystem", "fields": {"playOnAwake": false}}]})");
    // Comes after the writes, since it packs what has been written so far.
    PackAndStart();
    // Resolution and adapter scale are global, so they are fixed here to keep the result
    // independent of the tests run before.
    engine::Screen::SetResolution(1280, 720);
    Loomkit::UIContentScaler::adapterScale = 1;
  }
};

TEST_F(EffectParticleTrackTest, TheCopyHangsUnderTheTrackTargetRegisteredWithTheUnit) {
  Start("fx_glow");
  engine::GameObject* target = ObjectOf(*icon);
  engine::Transform* copy = nullptr;
  // Waits at most ten frames, 1.25 s, which stays inside the 2 s clip.
  for (int frame = 0; frame < 10 && copy == nullptr; ++frame) {
    Frame();
    copy = target->transform()->Find("fx_spark");
  }
  ASSERT_NE(copy, nullptr) << ::testing::PrintToString(Errors());
  ASSERT_EQ(created.size(), 1u);
  VexelUnit* unit = created[0];
  EXPECT_EQ(unit->GetParticle("fx_spark"), copy->gameObject());
  // The local position is the clip's authored "pos", measured from the icon.
  EXPECT_EQ(copy->localPosition(), (engine::Vector3{0, 5, 0}));
  EXPECT_NE(target->GetComponent<ParticleBehaviour>(), nullptr);
  Frame(2);
  // The template has playOnAwake off, so a playing system shows that the effect started it.
  EXPECT_TRUE(copy->gameObject()->GetComponent<engine::ParticleSystem>()->isPlaying());

  unit->SetParticlePos("fx_spark", {1, 2, 0});
  unit->RemoveParticle("fx_spark");
  Frame();
  EXPECT_EQ(target->transform()->Find("fx_spark"), nullptr) << "the unit removes what it holds";
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
}

// A move-to track started with a whole effect, its start and destination objects handed over
// by the create callback.
TEST_F(EffectTest, MoveToCopiesFlyBetweenTheObjectsTheScriptHandsOver) {
  WriteEffect("fx_fly", Description("fx_fly_seq", {Entry("fly", "caption", 14)}));
  WriteSequence("fx_fly_seq", Sequence(2, {R"({"type": "Vexel.MoveToControlTrack", "name": "fly",
      "clips": [{"name": "path", "start": 0, "duration": 1,
                 "asset": {"type": "Vexel.MoveToControlAsset", "fields": {
                   "transform": {"asset": "VX/Effects/fx/fx_star.prefab"}}}}]})"}));
  // This template has no particle system: a move-to copy needs none.
  Write("VX/Effects/fx/fx_star.prefab", R"({"name": "fx_star"})");
  PackAndStart();
  Loomkit::UIContentScaler::adapterScale = 1;
  std::vector<std::shared_ptr<Loomkit::GImage>> marks;
  for (int i = 0; i < 4; ++i) {
    marks.push_back(std::make_shared<Loomkit::GImage>());
    // Integer division puts the first two marks at y 0 and the last two at y 100: (0, 0), (10, 0),
    // (20, 100) and (30, 100).
    marks.back()->SetXY(float(10 * i), float(100 * (i / 2)));
    panel->AddChild(marks.back());
  }
  VexelHelper::AddEffect(
      "fx_fly", panel.get(),
      [&](VexelUnit* unit) {
        // The key is the track name "fly" and the clip name "path" joined by an underscore. The
        // lists are handed over here because a clip instance takes them as they are when it is
        // created.
        unit->SetMoveAssetData("fly_path", {marks[0].get(), marks[1].get()},
                               {marks[2].get(), marks[3].get()});
      },
      {}, {}, nullptr, nullptr);
  // Twelve frames are 1.5 s, past the end of the 1 s clip, so the copies have landed.
  Frame(12);
  engine::Transform* parent = ObjectOf(*caption)->transform();
  for (int i = 0; i < 2; ++i) {
    engine::Transform* copy = parent->Find("fx_star_" + std::to_string(i));
    ASSERT_NE(copy, nullptr) << i << ::testing::PrintToString(Errors());
    // Compared in world space, because the copies hang under the caption while the marks hang
    // under the panel. Copy 0 belongs to mark 2 and copy 1 to mark 3.
    const engine::Vector3 dest = ObjectOf(*marks[2 + i])->transform()->position();
    EXPECT_LT(engine::Vector3::Distance(copy->position(), dest), 1e-3f) << "copy " << i;
  }
}

}  // namespace
}  // namespace Vexel::testing
