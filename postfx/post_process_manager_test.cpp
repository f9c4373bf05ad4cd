/*
 * Checks PostProcessManager from C++ on the fixture's profile and camera. Most expectations read
 * the profile's own components through Held; Blended runs the volume blend to see what reaches the
 * stack, and one test renders frames and reads the trace. Expected numbers such as 16 or 0.9999
 * are the limits of the effect parameters, not of the manager.
 */
#include "postfx/post_process_manager.h"

#include <gtest/gtest.h>

#include "platform/render/builtin_effects.h"
#include "postfx/postfx_test_scene.h"
#include "postfx/volume_effects.h"

namespace Mox::Dravel {
namespace {

using Manager = PostProcessManager;

class PostProcessManagerTest : public PostfxScene {
 protected:
  // Answers null when the profile lacks the effect, so tests unsure of its presence assert on the
  // pointer before using it.
  template <class E>
  E* Held() const {
    E* effect = nullptr;
    profile->TryGet(effect);
    return effect;
  }
  // Updates the volume manager itself, so no frame is needed. The reference is to the stack's
  // component, which a later blend may write again.
  template <class E>
  const E& Blended() {
    render::VolumeManager::instance().Update();
    return *render::VolumeManager::instance().stack().GetComponent<E>();
  }
};

TEST_F(PostProcessManagerTest, ShowingAMissingEffectAddsItOverriddenAndSwitchedOn) {
  Manager::UpdateOldMovie(profile, true, 0);
  OldMovie* oldMovie = Held<OldMovie>();
  ASSERT_NE(oldMovie, nullptr);
  EXPECT_TRUE(oldMovie->active);
  EXPECT_TRUE(oldMovie->amount.overrideState());
  // Being switched on is not enough to run: the effect's own condition still fails with amount 0.
  EXPECT_FALSE(oldMovie->IsActive()) << "amount 0";
}

TEST_F(PostProcessManagerTest, HidingAMissingEffectAddsNothing) {
  // Real values are passed, so an effect added by mistake would show up in the component list.
  Manager::UpdateInvertEffect(profile, false, {0.2f, 0.2f}, 1);
  EXPECT_TRUE(profile->components().empty());
}

TEST_F(PostProcessManagerTest, HidingKeepsTheValuesAndTheNextFrameRunsNoStep) {
  Install();
  Manager::UpdateInvertEffect(profile, true, {0.2f, 0.3f}, 0.5f);
  // Proves the effect does run while shown; without this the empty trace at the end could pass for
  // the wrong reason.
  EXPECT_EQ(Starting(Frame(), "BeginSample"), Lines{"BeginSample Invert"});
  // The values differ from the first call on purpose: if hiding wrote its arguments, the center
  // would read (0.9, 0.9) and the amount 1.
  Manager::UpdateInvertEffect(profile, false, {0.9f, 0.9f}, 1);
  Invert* invert = Held<Invert>();
  ASSERT_NE(invert, nullptr);
  EXPECT_FALSE(invert->active);
  EXPECT_EQ(invert->center.value(), (engine::Vector2{0.2f, 0.3f}));
  EXPECT_EQ(invert->amount.value(), 0.5f);
  EXPECT_EQ(profile->components().size(), 1u);
  EXPECT_EQ(Starting(Frame(), "BeginSample"), Lines{});
}

TEST_F(PostProcessManagerTest, OutOfRangeValuesAreClampedByTheirParameters) {
  // Each call mixes values inside and outside the limits. For radial blur, 30 is cut to 20 and
  // times 40 to 16, while center is limited per component, from (1.5, -0.2) to (1, 0).
  Manager::UpdateRadialBlurEffect(profile, true, {1.5f, -0.2f}, 0.5f, 30, 40);
  Manager::UpdateChromaticDispersionEffect(profile, true, {0.5f, 0.5f}, 0.5f, 0, 9);
  Manager::UpdateDitherPatternEffect(profile, true, 0.5f, 1, 0.5f, 0, 12);
  Manager::UpdateManga1(profile, true, {0.5f, 0.5f}, {2, 2000}, 0.5f, -2, -50, 0);
  Manager::UpdateThresholdEffect(profile, true, 2, 5, -1);
  EXPECT_EQ(Held<RadialBlur>()->times.value(), 16);
  EXPECT_EQ(Held<RadialBlur>()->center.value(), (engine::Vector2{1, 0}));
  EXPECT_EQ(Held<RadialBlur>()->blur.value(), 20);
  EXPECT_EQ(Held<ChromaticDispersion>()->executeTimes.value(), 4);
  EXPECT_FLOAT_EQ(Held<DitherPattern>()->clip.value(), 0.9999f);
  EXPECT_EQ(Held<DitherPattern>()->ditherSize.value(), 8);
  EXPECT_FLOAT_EQ(Held<Manga1>()->range.value(), 0.0001f);
  EXPECT_EQ(Held<Threshold>()->clip.value(), 1);
  EXPECT_EQ(Held<Threshold>()->amount.value(), 1);
  EXPECT_EQ(Held<Threshold>()->range.value(), 0);
}

TEST_F(PostProcessManagerTest, GaussianFilterModeIndexZeroIsPointTwoTrilinearElseBilinear) {
  // All cases write to the same held effect, so Point and Trilinear each have to replace the mode
  // left by the case before.
  const struct {
    int index;
    engine::FilterMode mode;
  } cases[] = {{1, engine::FilterMode::Bilinear},
               {5, engine::FilterMode::Bilinear},
               {-1, engine::FilterMode::Bilinear},
               {0, engine::FilterMode::Point},
               {2, engine::FilterMode::Trilinear}};
  for (const auto& c : cases) {
    Manager::UpdateGaussianBlurEffect(profile, true, 5, c.index, 2, 3);
    EXPECT_EQ(Held<GaussianBlur>()->filterMode.value(), c.mode) << c.index;
  }
  EXPECT_EQ(Held<GaussianBlur>()->blurCount.value(), 2);
  EXPECT_EQ(Held<GaussianBlur>()->downSample.value(), 3);
}

TEST_F(PostProcessManagerTest, AnEffectHeldWithoutOverridesReachesTheStackOnceSet) {
  // Added without the true argument, so the parameters start unoverridden, unlike those
  // ShownEffect adds. Reading the blended stack then shows whether the setters marked them.
  profile->Add<RadialBlur>();
  profile->Add<render::Bloom>();
  Manager::UpdateRadialBlurEffect(profile, true, {0.25f, 0.75f}, 0.5f, 5, 8);
  Manager::SetBloomIntensity(profile, 3);
  const RadialBlur& blur = Blended<RadialBlur>();
  EXPECT_EQ(blur.amount.value(), 0.5f);
  EXPECT_EQ(blur.center.value(), (engine::Vector2{0.25f, 0.75f}));
  EXPECT_EQ(blur.times.value(), 8);
  EXPECT_TRUE(blur.IsActive());
  EXPECT_EQ(Blended<render::Bloom>().intensity.value(), 3);
}

TEST_F(PostProcessManagerTest, ANullOrDestroyedProfileChangesNothingAndAnswersZero) {
  auto* gone = engine.CreateObject<render::VolumeProfile>("gone");
  // A value other than 0, so a getter that read through the destroyed profile would answer 2 and
  // fail the check.
  gone->Add<render::Bloom>()->intensity.SetValue(2);
  engine.DestroyImmediate(gone);
  // The same calls run for a null pointer and for a dangling-looking one whose object the engine
  // has destroyed; both must count as no profile.
  for (render::VolumeProfile* none : {static_cast<render::VolumeProfile*>(nullptr), gone}) {
    Manager::UpdateOldMovie(none, true, 1);
    Manager::UpdateSpeedLineEffect(none, true, {1, 0, 0, 1}, {1, 1}, 1, 1, 1, 1, 1);
    Manager::UpdateGaussianBlurEffect(none, false, 1, 0, 1, 1);
    Manager::SetBloomIterations(none, 3);
    Manager::SetBloomIntensity(none, 3);
    Manager::SetBloomScatter(none, 0.5f);
    Manager::SetColorAdjustmentsPostExposure(none, 1);
    Manager::SetColorAdjustmentsContrast(none, 10);
    EXPECT_EQ(Manager::GetBloomIntensity(none), 0);
    EXPECT_EQ(Manager::GetBloomScatter(none), 0);
    EXPECT_EQ(Manager::GetColorAdjustmentsPostExposure(none), 0);
    EXPECT_EQ(Manager::GetColorAdjustmentsContrast(none), 0);
  }
}

TEST_F(PostProcessManagerTest, BloomAndColourAccessorsWorkOnHeldEffectsOnly) {
  // Setters come first, on an empty profile, to show that they do not create the effect they write
  // to.
  Manager::SetBloomIntensity(profile, 2);
  Manager::SetColorAdjustmentsContrast(profile, 10);
  EXPECT_TRUE(profile->components().empty()) << "a setter without the effect adds nothing";
  EXPECT_EQ(Manager::GetBloomScatter(profile), 0);
  EXPECT_EQ(Manager::GetColorAdjustmentsContrast(profile), 0);

  render::Bloom* bloom = profile->Add<render::Bloom>();
  render::ColorAdjustments* adjustments = profile->Add<render::ColorAdjustments>();
  // A new bloom answers its default 0.7, which tells a held effect from the 0 given for a missing
  // one.
  EXPECT_FLOAT_EQ(Manager::GetBloomScatter(profile), 0.7f);
  Manager::SetBloomIterations(profile, 3);
  Manager::SetBloomIntensity(profile, 2);
  // Beyond the limit, as is the contrast of 150 below; they read back as 1 and 100, while the
  // exposure of -1 is kept.
  Manager::SetBloomScatter(profile, 1.5f);
  Manager::SetColorAdjustmentsPostExposure(profile, -1);
  Manager::SetColorAdjustmentsContrast(profile, 150);
  EXPECT_EQ(bloom->skipIterations.value(), 3);
  EXPECT_TRUE(bloom->skipIterations.overrideState());
  EXPECT_EQ(Manager::GetBloomIntensity(profile), 2);
  EXPECT_EQ(Manager::GetBloomScatter(profile), 1);
  EXPECT_EQ(Manager::GetColorAdjustmentsPostExposure(profile), -1);
  EXPECT_EQ(Manager::GetColorAdjustmentsContrast(profile), 100);
  EXPECT_TRUE(adjustments->contrast.overrideState());
  EXPECT_TRUE(adjustments->postExposure.overrideState());
}

TEST_F(PostProcessManagerTest, PostProcessingSwitchesOnCamerasWithPipelineDataOnly) {
  // The fixture switches the flag on, so it is switched off first; otherwise StartPostProcess
  // would change nothing visible.
  cameraData->SetRenderPostProcessing(false);
  Manager::StartPostProcess(camera);
  EXPECT_TRUE(cameraData->renderPostProcessing());
  Manager::EndPostProcess(camera);
  EXPECT_FALSE(cameraData->renderPostProcessing());

  // A camera without pipeline data: the start must neither fail nor attach the data.
  auto* bare = engine::GameObject::Create("bare")->AddComponent<engine::Camera>();
  Manager::StartPostProcess(bare);
  EXPECT_EQ(render::AdditionalCameraData::Of(bare), nullptr);
  Manager::StartPostProcess(nullptr);
  Manager::EndPostProcess(nullptr);

  engine::Camera* gone = engine::GameObject::Create("gone")->AddComponent<engine::Camera>();
  auto* goneData = gone->gameObject()->AddComponent<render::AdditionalCameraData>();
  // Destroys the camera component only. Its game object and the data on it remain, so goneData can
  // still be read to show that the flag was left alone.
  engine.DestroyImmediate(gone);
  Manager::StartPostProcess(gone);
  EXPECT_FALSE(goneData->renderPostProcessing()) << "a destroyed camera counts as none";
}

}  // namespace
}  // namespace Mox::Dravel
