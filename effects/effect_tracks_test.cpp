#include <gtest/gtest.h>

#include <string>

#include "effects/effect_test_fixture.h"
#include "effects/particle_behaviour.h"
#include "effects/vexel_unit.h"
#include "platform/engine/particle_system.h"
#include "platform/engine/screen.h"
#include "ui/toolkit/ui_content_scaler.h"

namespace Vexel::testing {
namespace {

// A particle track started with a whole effect: description, sequence and template packed,
// the track bound by its handle, the copy made by the clip.
class EffectParticleTrackTest : public EffectTest {
 protected:
  EffectParticleTrackTest() {
    WriteEffect("fx_glow", Description("fx_glow_seq", {Entry("spark", "icon", 6)}));
    WriteSequence("fx_glow_seq",
                  Sequence(2, {R"({"type": "Vexel.ParticleControlTrack", "name": "spark",
        "clips": [{"name": "spark", "start": 0, "duration": 2,
                   "asset": {"type": "Vexel.ParticleControlAsset", "fields": {
                     "transform": {"asset": "VX/Effects/fx/fx_spark.prefab"},
                     "pos": {"x": 0, "y": 5, "z": 0}}}}]})"}));
    Write("VX/Effects/fx/fx_spark.prefab", R"({"name": "fx_spark",
        "components": [{"type": "engine.ParticleSystem", "fields": {"playOnAwake": false}}]})");
    PackAndStart();
    engine::Screen::SetResolution(1280, 720);
    Loomkit::UIContentScaler::adapterScale = 1;
  }
};

TEST_F(EffectParticleTrackTest, TheCopyHangsUnderTheTrackTargetRegisteredWithTheUnit) {
  Start("fx_glow");
  engine::GameObject* target = ObjectOf(*icon);
  engine::Transform* copy = nullptr;
  for (int frame = 0; frame < 10 && copy == nullptr; ++frame) {
    Frame();
    copy = target->transform()->Find("fx_spark");
  }
  ASSERT_NE(copy, nullptr) << ::testing::PrintToString(Errors());
  ASSERT_EQ(created.size(), 1u);
  VexelUnit* unit = created[0];
  EXPECT_EQ(unit->GetParticle("fx_spark"), copy->gameObject());
  EXPECT_EQ(copy->localPosition(), (engine::Vector3{0, 5, 0}));
  EXPECT_NE(target->GetComponent<ParticleBehaviour>(), nullptr);
  Frame(2);
  EXPECT_TRUE(copy->gameObject()->GetComponent<engine::ParticleSystem>()->isPlaying());

  unit->SetParticlePos("fx_spark", {1, 2, 0});
  unit->RemoveParticle("fx_spark");
  Frame();
  EXPECT_EQ(target->transform()->Find("fx_spark"), nullptr) << "the unit removes what it holds";
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
}

}  // namespace
}  // namespace Vexel::testing
