/*
 * Tests the post-process pass from the outside, by rendering whole frames and reading what they
 * leave behind. A test installs the renderer, changes the volume profile through
 * PostProcessManager, runs one or more frames, then compares trace lines and the values held by
 * the materials. Install comes before materials() and feature(), which look into the pipeline it
 * builds. Frame returns the lines of the frame it runs, while Step is used where the lines of that
 * frame are not compared directly.
 */
#include "postfx/custom_post_process_pass.h"

#include <gtest/gtest.h>

#include "platform/engine/log.h"
#include "platform/render/command_buffer.h"
#include "postfx/post_process_manager.h"
#include "postfx/postfx_test_scene.h"

namespace Mox::Dravel {
namespace {

using Manager = PostProcessManager;

// Names the pooled buffer in the trace. The capture pass uses the same tag, but it takes a buffer
// only when armed.
constexpr const char* kTag = "Render CustomPostProcessing Effects";

// Every effect switched on with values of its own; the Gaussian blur too, which has no step.
void ShowEverything(render::VolumeProfile* p) {
  // After the flag come the colour, the centre, the density and then the amount 0.5, which the
  // step writes last. The centre and the density end up together in one vector.
  Manager::UpdateRadialLineEffect(p, true, {0.1f, 0.2f, 0.3f, 0.4f}, {0.25f, 0.75f}, {3, 400}, 0.5f,
                                  2, 0.3f);
  // The trailing 45, 5, 3 and 1.5 are angle, range, speed and offset; the first two join the
  // density in "_range".
  Manager::UpdateSpeedLineEffect(p, true, {1, 0, 0, 1}, {2, 300}, 0.6f, 45, 5, 3, 1.5f);
  Manager::UpdateThresholdEffect(p, true, 0.7f, 0, 0.4f);
  Manager::UpdateDitherPatternEffect(p, true, 0.8f, 0.5f, 0.6f, 0.2f, 4);
  Manager::UpdateNoisePatternEffect(p, true, 0.9f, 0.3f, 0.4f, 0.5f, 0.6f);
  // The amount 0.3 comes before the blur -5 and the times 8, although the step writes it after the
  // vector that holds them.
  Manager::UpdateRadialBlurEffect(p, true, {0.1f, 0.2f}, 0.3f, -5, 8);
  // The last argument, 3, is the executeTimes, which has no place in the expected writes.
  Manager::UpdateChromaticDispersionEffect(p, true, {0.3f, 0.4f}, 0.4f, 6, 3);
  Manager::UpdateInvertEffect(p, true, {0.6f, 0.7f}, 0.5f);
  Manager::UpdateDistortionTwirl(p, true, {0.2f, 0.3f}, {4, 5}, 0.6f, 7, -3);
  Manager::UpdateManga1(p, true, {0.4f, 0.5f}, {6, 700}, 0.7f, -1, -40, 0.2f);
  // The angle 90 goes to x of the vector, and the density (8, 900) to z and w.
  Manager::UpdateManga2(p, true, {8, 900}, 0.8f, 90, -4, -10, 0.5f);
  Manager::UpdateScreenBroken(p, true, {0.7f, 0.8f}, {3, 16}, 0.9f, -2, 2.5f);
  Manager::UpdateOldMovie(p, true, 0.25f);
  Manager::UpdateCartoonMotionBlur(p, true, 0.35f, 30, -15);
  // 0.2 is the strength and -0.5 the range; a negative value arrives unchanged.
  Manager::UpdateFilterDistortionRingEffect(p, true, {0.45f, 0.55f}, 0.65f, 0.2f, -0.5f);
  Manager::UpdateGaussianBlurEffect(p, true, 5, 0, 2, 2);
}

// The spaces on both sides let the result sit between a call name and a property: "SetInt" +
// M("Threshold") + "_clip 1" reads "SetInt Dravel/PostProcess/Threshold _clip 1".
std::string M(const std::string& effect) {
  return " Dravel/PostProcess/" + effect + " ";
}

class CustomPostProcessPassTest : public PostfxScene {};

TEST_F(CustomPostProcessPassTest, ACameraWithPostProcessingOffGetsNoPass) {
  Install();
  Manager::UpdateOldMovie(profile, true, 1);
  // The effect stays active, so the missing pass can only come from the camera's switch.
  cameraData->SetRenderPostProcessing(false);
  const Lines frame = Frame();
  EXPECT_EQ(Starting(frame, "EnqueuePass CustomPostProcessPass"), Lines{});
  EXPECT_EQ(Starting(frame, "BeginSample"), Lines{});
  // The material exists but was never written: the amount 1 set above did not reach it.
  EXPECT_FLOAT_EQ(materials().oldMovie->GetFloat("_amount"), 0);
}

TEST_F(CustomPostProcessPassTest, ThresholdAndOldMovieWriteTheirPropertiesInsideTheirSamples) {
  Install();
  // One frame runs first, so the exact list below describes a later frame, free of work done only
  // once.
  Step();
  Manager::UpdateThresholdEffect(profile, true, 0.5f, 1, 0.25f);
  Manager::UpdateOldMovie(profile, true, 0.75f);
  // The whole trace is compared, so one more or one less line anywhere in the frame fails the
  // test. The 4 behind the post-process buffer counts its two BeginSample and two EndSample
  // commands; the property writes go to the materials and are not part of it.
  EXPECT_EQ(
      Frame(),
      (Lines{"RenderCamera Main Camera final", "AddRenderPasses CustomPostProcessRendererFeature",
             "EnqueuePass CustomPostProcessPass 500",
             "AddRenderPasses CustomPostProcessFrameFeature",
             "EnqueuePass CustomPostProcessFramePass 1000", "AddRenderPasses LinearToGammaFeature",
             "EnqueuePass LinearToGammaPass 500", "AddRenderPasses GammaToLinearFeature",
             "EnqueuePass GammaToLinearPass 500", "Execute CustomPostProcessPass",
             std::string("GetCommandBuffer ") + kTag, "BeginSample Threshold",
             "SetInt" + M("Threshold") + "_clip 1", "SetFloat" + M("Threshold") + "_range 0.25",
             "SetFloat" + M("Threshold") + "_amount 0.5", "EndSample Threshold",
             "BeginSample OldMovie", "SetFloat" + M("OldMovie") + "_amount 0.75",
             "EndSample OldMovie", std::string("ExecuteCommandBuffer ") + kTag + " 4",
             std::string("ReleaseCommandBuffer ") + kTag,
             // The colour-space passes follow at the same event, the unarmed capture last.
             "Execute LinearToGammaPass", "GetCommandBuffer Linear To Gamma",
             "DisableShaderKeyword _GAMMA_TO_LINEAR_CONVERSION",
             "EnableShaderKeyword _LINEAR_TO_GAMMA_CONVERSION", "DisableShaderKeyword LOWEND",
             "EnableShaderKeyword HIGH", "ExecuteCommandBuffer Linear To Gamma 4",
             "ReleaseCommandBuffer Linear To Gamma", "Execute GammaToLinearPass",
             "GetCommandBuffer Gamma To Linear", "DisableShaderKeyword _LINEAR_TO_GAMMA_CONVERSION",
             "EnableShaderKeyword _GAMMA_TO_LINEAR_CONVERSION",
             "ExecuteCommandBuffer Gamma To Linear 2", "ReleaseCommandBuffer Gamma To Linear",
             "Execute CustomPostProcessFramePass"}));
  // Read back from the materials, to show that the traced calls really changed them.
  EXPECT_EQ(materials().threshold->GetInt("_clip"), 1);
  EXPECT_FLOAT_EQ(materials().oldMovie->GetFloat("_amount"), 0.75f);
}

TEST_F(CustomPostProcessPassTest, AGaussianBlurWithIndensityAddsNoSampleAndNoProperty) {
  Install();
  Step();
  Manager::UpdateGaussianBlurEffect(profile, true, 5, 0, 2, 2);
  const Lines frame = Frame();
  EXPECT_EQ(Starting(frame, "BeginSample"), Lines{});
  EXPECT_EQ(Starting(frame, "Set"), Lines{});
  // The buffer is still taken and submitted, with 0 commands in it.
  EXPECT_EQ(Starting(frame, std::string("ExecuteCommandBuffer ") + kTag),
            Lines{std::string("ExecuteCommandBuffer ") + kTag + " 0"});
}

TEST_F(CustomPostProcessPassTest, AllFifteenStepsRunInOrderWritingTheirPropertyTables) {
  Install();
  Step();
  ShowEverything(profile);
  // Keeps just the sample markers and the property writes, in trace order, so the comparison
  // covers which sample each write falls into.
  Lines writes;
  for (const std::string& line : Frame()) {
    if (line.starts_with("BeginSample") || line.starts_with("EndSample") ||
        line.starts_with("Set")) {
      writes.push_back(line);
    }
  }
  // Builds the lines of one step from short forms, so that the table below needs to name the
  // effect only once per step.
  auto step = [](const std::string& effect, Lines properties) {
    Lines lines{"BeginSample " + effect};
    for (const std::string& property : properties) {
      // Splits at the first space, the one after the call name: "SetFloat _speed 2" for RadialLine
      // becomes "SetFloat Dravel/PostProcess/RadialLine _speed 2". Later spaces, such as those
      // inside a vector, stay in the second part.
      const std::size_t space = property.find(' ');
      lines.push_back(property.substr(0, space) + M(effect) + property.substr(space + 1));
    }
    lines.push_back("EndSample " + effect);
    return lines;
  };
  Lines expected;
  for (const Lines& lines : {
           step("RadialLine",
                {"SetColor _Tint (0.1, 0.2, 0.3, 0.4)", "SetVector _Center (0.25, 0.75, 3, 400)",
                 "SetFloat _speed 2", "SetFloat _range 0.3", "SetFloat _amount 0.5"}),
           step("SpeedLine", {"SetColor _Tint (1, 0, 0, 1)", "SetVector _range (45, 5, 2, 300)",
                              "SetFloat _speed 3", "SetFloat _shape 1.5", "SetFloat _amount 0.6"}),
           step("Threshold", {"SetInt _clip 0", "SetFloat _range 0.4", "SetFloat _amount 0.7"}),
           step("DitherPattern",
                {"SetFloat _clip 0.5", "SetFloat _range 0.6", "SetFloat _saturation 0.2",
                 "SetInt _DitherSize 4", "SetFloat _amount 0.8"}),
           step("NoisePattern", {"SetFloat _clip 0.3", "SetFloat _range 0.4", "SetFloat _level 0.5",
                                 "SetFloat _saturation 0.6", "SetFloat _amount 0.9"}),
           step("RadialBlur", {"SetVector _Center (0.1, 0.2, -5, 8)", "SetFloat _amount 0.3"}),
           step("ChromaticDispersion",
                {"SetVector _Center (0.3, 0.4, 6, 0)", "SetFloat _amount 0.4"}),
           step("Invert", {"SetVector _Center (0.6, 0.7, 0, 0)", "SetFloat _amount 0.5"}),
           step("DistortionTwirl", {"SetVector _Center (0.2, 0.3, 4, 5)", "SetFloat _strength 7",
                                    "SetFloat _spherize -3", "SetFloat _amount 0.6"}),
           step("Manga1", {"SetVector _Center (0.4, 0.5, 6, 700)", "SetFloat _speed -1",
                           "SetFloat _distort -40", "SetFloat _range 0.2", "SetFloat _amount 0.7"}),
           step("Manga2", {"SetVector _Center (90, 0, 8, 900)", "SetFloat _speed -4",
                           "SetFloat _distort -10", "SetFloat _range 0.5", "SetFloat _amount 0.8"}),
           step("ScreenBroken", {"SetVector _Center (0.7, 0.8, 3, 16)", "SetFloat _strength -2",
                                 "SetFloat _spherize 2.5", "SetFloat _amount 0.9"}),
           step("OldMovie", {"SetFloat _amount 0.25"}),
           step("CartoonMotionBlur",
                {"SetFloat _angle 30", "SetFloat _distort -15", "SetFloat _amount 0.35"}),
           step("FilterDistortionRing",
                {"SetVector _Center (0.45, 0.55, 0.2, -0.5)", "SetFloat _amount 0.65"}),
       }) {
    expected.insert(expected.end(), lines.begin(), lines.end());
  }
  // One comparison of the joined lists checks the order of the steps as well as their contents.
  EXPECT_EQ(writes, expected);

  // The values as the materials hold them: the executeTimes and the blur's settings reach none.
  EXPECT_EQ(materials().radialBlur->GetVector("_Center"), (engine::Vector4{0.1f, 0.2f, -5, 8}));
  EXPECT_EQ(materials().radialLine->GetColor("_Tint"), (engine::Color{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(materials().ditherPattern->GetInt("_DitherSize"), 4);
  // Guards the spelling: the value is held under the capital D name alone.
  EXPECT_FALSE(materials().ditherPattern->HasProperty("_ditherSize"));
  EXPECT_FALSE(materials().chromaticDispersion->HasProperty("_executeTimes"));
  EXPECT_FALSE(materials().gaussianBlur->HasProperty("_indensity"));
}

TEST_F(CustomPostProcessPassTest, ASceneViewCameraExecutesAnEmptyBuffer) {
  Install();
  Step();
  ShowEverything(profile);
  // Set after the effects are switched on, so there would be plenty to write if the camera were an
  // ordinary one.
  cameraData->SetIsSceneViewCamera(true);
  const Lines frame = Frame();
  EXPECT_EQ(Starting(frame, "BeginSample"), Lines{});
  EXPECT_EQ(Starting(frame, std::string("ExecuteCommandBuffer ") + kTag),
            Lines{std::string("ExecuteCommandBuffer ") + kTag + " 0"});
}

TEST_F(CustomPostProcessPassTest, AnEffectWithoutMaterialSamplesWritesNothingAndWarnsOnce) {
  // Registered before Install, because the pass builds its material library in its constructor and
  // would otherwise already hold a material.
  engine::Shader::Register(BuiltinPipeline::kShaderNames[3], {false, {}});  // threshold
  Install();
  EXPECT_FALSE(materials().threshold);
  Manager::UpdateThresholdEffect(profile, true, 0.5f, 1, 0.25f);
  engine::LogCapture log;
  Lines frame;
  // Only the last frame's lines are kept: they show that the sample still opens and closes after
  // the warning has been given. The log capture spans all five frames.
  for (int i = 0; i < 5; ++i) frame = Frame();
  EXPECT_EQ(Starting(frame, "BeginSample"), Lines{"BeginSample Threshold"});
  EXPECT_EQ(Starting(frame, "EndSample"), Lines{"EndSample Threshold"});
  EXPECT_EQ(Starting(frame, "Set"), Lines{});
  // Counts warnings that name this effect, so an unrelated warning does not disturb the result.
  int warnings = 0;
  for (const auto& entry : log.entries()) {
    if (entry.type == engine::LogType::Warning &&
        entry.text.find("Threshold") != std::string::npos) {
      ++warnings;
    }
  }
  EXPECT_EQ(warnings, 1);
}

TEST_F(CustomPostProcessPassTest, AFeatureWithoutDataIsCreatedAndItsEffectsHaveNoMaterials) {
  auto feature = std::make_shared<CustomPostProcessRendererFeature>();
  // A renderer asset with this one feature and no data asset assigned, in place of the one Install
  // would set up.
  auto* asset = engine.CreateObject<render::RendererData>("bare");
  asset->AddFeature(feature);
  pipeline = std::make_unique<render::RenderPipeline>(asset);
  Manager::UpdateOldMovie(profile, true, 1);
  engine::LogCapture log;
  const Lines frame = Frame();
  // Asserted rather than expected, since the next line dereferences the pass.
  ASSERT_NE(feature->pass(), nullptr);
  EXPECT_FALSE(feature->pass()->materialLibrary().oldMovie);
  EXPECT_EQ(Starting(frame, "BeginSample"), Lines{"BeginSample OldMovie"});
  EXPECT_EQ(Starting(frame, "Set"), Lines{});
  // The value is dropped but not silently: the warning names the effect.
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "OldMovie"));
}

TEST_F(CustomPostProcessPassTest, MaterialsAreMadeOnceAndBuffersGoBackToThePool) {
  Install();
  ShowEverything(profile);
  // The first frame fills the pool, so the counts taken next stand for the settled state.
  Step();
  // Kept as a plain pointer for an identity check: a material made anew would have another
  // address.
  const engine::Material* oldMovie = materials().oldMovie.get();
  const std::size_t created = render::CommandBufferPool::createdCount();
  // Drops the lines of the setup and the first frame, so the checks below see the four later
  // frames alone.
  trace.Clear();
  for (int i = 0; i < 4; ++i) Step();
  EXPECT_EQ(materials().oldMovie.get(), oldMovie);
  EXPECT_EQ(Starting(trace.lines(), "CreateEngineMaterial"), Lines{});
  EXPECT_EQ(render::CommandBufferPool::createdCount(), created);
  // As many buffers wait in the pool as were ever made, so none is still held after the frames.
  EXPECT_EQ(render::CommandBufferPool::availableCount(), created);
  // One release for each of the four frames.
  EXPECT_EQ(Starting(trace.lines(), std::string("ReleaseCommandBuffer ") + kTag).size(), 4u);
}

TEST_F(CustomPostProcessPassTest, ThePassTakesItsEventSourceAndTargetsFromSetup) {
  Install();
  // Changed after Install, and the next frame still picks it up, because the feature passes its
  // event on when it adds the pass.
  feature().evt = 600;
  cameraData->SetColorTarget({"_SceneColor"});
  Step();
  const CustomPostProcessPass& pass = *feature().pass();
  EXPECT_EQ(pass.renderPassEvent, 600);
  EXPECT_EQ(pass.colorAttachment().name, "_SceneColor");
  // The destination is the camera target handle, even though the source follows the renamed colour
  // target.
  EXPECT_EQ(pass.destination(), render::RenderTargetHandle::CameraTarget());
  EXPECT_EQ(pass.temporaryColorTexture().name(), "m_TemporaryColorTexture02");
}

// A pass of its own event beside the post-process feature's.
class MarkerFeature final : public render::ScriptableRendererFeature {
 public:
  // The name is copied into both the base and the pass; moving it into the first would leave the
  // second empty.
  MarkerFeature(std::string name, int event)
      : ScriptableRendererFeature(name), pass_(name, event) {}
  // Nothing to build: the pass is a member made with the feature.
  void Create() override {}
  void AddRenderPasses(render::ScriptableRenderer& renderer, render::RenderingData&) override {
    // The address stays valid as long as the feature lives, and the asset shares its ownership.
    renderer.EnqueuePass(&pass_);
  }

 private:
  class Marker final : public render::ScriptableRenderPass {
   public:
    Marker(std::string name, int event) : ScriptableRenderPass(std::move(name)) {
      // Set in the body, because a base class member cannot appear in this initializer list.
      renderPassEvent = event;
    }
    void Execute(render::ScriptableRenderContext&, render::RenderingData&) override {}
  };
  Marker pass_;
};

// The markers are added after the installed features, so at an equal event they come behind:
// "same" follows the three passes at 500, and "late" follows the capture pass at 1000. "early" is
// added last of all and still runs first, since its event is 0.
TEST_F(CustomPostProcessPassTest, PassesOfSeveralFeaturesRunSortedStablyByEvent) {
  Install();
  render::RendererData& asset = *pipeline->rendererData();
  asset.AddFeature(std::make_shared<MarkerFeature>("late", 1000));
  asset.AddFeature(std::make_shared<MarkerFeature>("same", 500));
  asset.AddFeature(std::make_shared<MarkerFeature>("early", 0));
  EXPECT_EQ(Starting(Frame(), "Execute "),
            (Lines{"Execute early", "Execute CustomPostProcessPass", "Execute LinearToGammaPass",
                   "Execute GammaToLinearPass", "Execute same",
                   "Execute CustomPostProcessFramePass", "Execute late"}));
}

}  // namespace
}  // namespace Mox::Dravel
