// What the custom post-process pass costs per camera and frame: its Execute with all fifteen
// stepped effects active (the stack read, a pooled buffer, fifteen samples and their property
// writes, the context's execution), against the same property writes made directly on the
// fifteen materials; the pass with no effect active; and a whole pipeline frame (volume blend
// included) with everything active.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/ratio_reporter.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/render/volume.h"
#include "platform/render/volume_stack.h"
#include "postfx/builtin_pipeline.h"
#include "postfx/custom_post_process_renderer_feature.h"
#include "postfx/post_process_manager.h"

namespace {

using Mox::Dravel::PostProcessManager;

// These values come back in DirectWritesAllFifteen, spread over the material properties. A change
// to one must be made in the other too, or the ratio compares different writes.
void ShowEverything(render::VolumeProfile* p) {
  PostProcessManager::UpdateRadialLineEffect(p, true, {0.1f, 0.2f, 0.3f, 0.4f}, {0.25f, 0.75f},
                                             {3, 400}, 0.5f, 2, 0.3f);
  PostProcessManager::UpdateSpeedLineEffect(p, true, {1, 0, 0, 1}, {2, 300}, 0.6f, 45, 5, 3, 1.5f);
  PostProcessManager::UpdateThresholdEffect(p, true, 0.7f, 0, 0.4f);
  PostProcessManager::UpdateDitherPatternEffect(p, true, 0.8f, 0.5f, 0.6f, 0.2f, 4);
  PostProcessManager::UpdateNoisePatternEffect(p, true, 0.9f, 0.3f, 0.4f, 0.5f, 0.6f);
  PostProcessManager::UpdateRadialBlurEffect(p, true, {0.1f, 0.2f}, 0.3f, -5, 8);
  PostProcessManager::UpdateChromaticDispersionEffect(p, true, {0.3f, 0.4f}, 0.4f, 6, 3);
  PostProcessManager::UpdateInvertEffect(p, true, {0.6f, 0.7f}, 0.5f);
  PostProcessManager::UpdateDistortionTwirl(p, true, {0.2f, 0.3f}, {4, 5}, 0.6f, 7, -3);
  PostProcessManager::UpdateManga1(p, true, {0.4f, 0.5f}, {6, 700}, 0.7f, -1, -40, 0.2f);
  PostProcessManager::UpdateManga2(p, true, {8, 900}, 0.8f, 90, -4, -10, 0.5f);
  PostProcessManager::UpdateScreenBroken(p, true, {0.7f, 0.8f}, {3, 16}, 0.9f, -2, 2.5f);
  PostProcessManager::UpdateOldMovie(p, true, 0.25f);
  PostProcessManager::UpdateCartoonMotionBlur(p, true, 0.35f, 30, -15);
  PostProcessManager::UpdateFilterDistortionRingEffect(p, true, {0.45f, 0.55f}, 0.65f, 0.2f, -0.5f);
}

// The player's pipeline over one global volume and one camera with post-processing on.
struct Scene {
  // The in-class initializers below have already run when this body starts, so the profile,
  // volume, camera and pipeline exist. The body then connects them in an order the benchmarks rely
  // on.
  explicit Scene(bool everything) {
    volume->SetProfile(profile);
    camera->gameObject()->AddComponent<render::AdditionalCameraData>()->SetRenderPostProcessing(
        true);
    // The effects go into the profile before the volume manager's update, so that the update can
    // pick them up.
    if (everything) ShowEverything(profile);
    // The pass benchmarks call Execute without rendering a pipeline frame, so the volumes are
    // brought up to date once here, outside the timing.
    render::VolumeManager::instance().Update();
    // The rendering data is filled by hand for the same reason: Execute receives it directly from
    // the benchmark.
    renderingData.cameraData.camera = camera;
    renderingData.cameraData.postProcessEnabled = true;
    renderingData.cameraData.resolveFinalTarget = true;
    // Setup hands the pass its event, source and destination before the first Execute. It is done
    // once, as these stay the same over the iterations.
    feature().pass()->Setup(feature().evt, {"_CameraColorTexture"},
                            render::RenderTargetHandle::CameraTarget());
  }

  Mox::Dravel::CustomPostProcessRendererFeature& feature() const {
    // The cast is unchecked. It relies on the installed pipeline having at least one renderer
    // feature, with the custom post-process feature at the front of the list.
    return static_cast<Mox::Dravel::CustomPostProcessRendererFeature&>(
        *pipeline->rendererData()->rendererFeatures().front());
  }

  // The engine must stay the first member: members are built in declaration order and destroyed in
  // reverse, so it exists before the objects created below and outlives the pipeline.
  engine::Engine engine;
  render::VolumeProfile* profile = engine.CreateObject<render::VolumeProfile>("profile");
  render::Volume* volume = engine::GameObject::Create("volume")->AddComponent<render::Volume>();
  engine::Camera* camera = engine::GameObject::Create("camera")->AddComponent<engine::Camera>();
  // The pipeline is the one object here held by an owning pointer; profile, volume and camera are
  // plain pointers that the scene does not delete.
  std::unique_ptr<render::RenderPipeline> pipeline = Mox::Dravel::BuiltinPipeline::Install();
  render::RenderingData renderingData;
};

void PassFrameAllFifteen(benchmark::State& state) {
  Scene scene(true);
  Mox::Dravel::CustomPostProcessPass& pass = *scene.feature().pass();
  // Building the scene is not timed. The iterations reuse the same rendering data and the volume
  // state from the constructor, so blending is not part of this figure.
  for (auto _ : state) pass.Execute(scene.pipeline->context(), scene.renderingData);
}
BENCHMARK(PassFrameAllFifteen);

void PassFrameNoEffectActive(benchmark::State& state) {
  // With false the profile gets no effects, while camera, volume and pass setup stay the same. The
  // difference from PassFrameAllFifteen is thus the cost of the active effects.
  Scene scene(false);
  Mox::Dravel::CustomPostProcessPass& pass = *scene.feature().pass();
  for (auto _ : state) pass.Execute(scene.pipeline->context(), scene.renderingData);
}
BENCHMARK(PassFrameNoEffectActive);

// The pass's property writes, in its order, with the values it writes.
void DirectWritesAllFifteen(benchmark::State& state) {
  Scene scene(true);
  // The writes go to the pass's own materials, so both sides touch the same kind of object with
  // the same properties. The scene has to stay alive as long as the raw pointers taken from it.
  const Mox::Dravel::MaterialLibrary& m = scene.feature().pass()->materialLibrary();
  // The pointers are fetched before the loop, which keeps the library access out of the measured
  // time.
  engine::Material* radialLine = m.radialLine.get();
  engine::Material* speedLine = m.speedLine.get();
  engine::Material* threshold = m.threshold.get();
  engine::Material* ditherPattern = m.ditherPattern.get();
  engine::Material* noisePattern = m.noisePattern.get();
  engine::Material* radialBlur = m.radialBlur.get();
  engine::Material* chromaticDispersion = m.chromaticDispersion.get();
  engine::Material* invert = m.invert.get();
  engine::Material* distortionTwirl = m.distortionTwirl.get();
  engine::Material* manga1 = m.manga1.get();
  engine::Material* manga2 = m.manga2.get();
  engine::Material* screenBroken = m.screenBroken.get();
  engine::Material* oldMovie = m.oldMovie.get();
  engine::Material* cartoonMotionBlur = m.cartoonMotionBlur.get();
  engine::Material* filterDistortionRing = m.filterDistortionRing.get();
  for (auto _ : state) {
    radialLine->SetColor("_Tint", {0.1f, 0.2f, 0.3f, 0.4f});
    // Two pairs share one vector: the centre {0.25, 0.75} fills the first two components and {3,
    // 400} the last two.
    radialLine->SetVector("_Center", {0.25f, 0.75f, 3, 400});
    radialLine->SetFloat("_speed", 2);
    radialLine->SetFloat("_range", 0.3f);
    radialLine->SetFloat("_amount", 0.5f);
    speedLine->SetColor("_Tint", {1, 0, 0, 1});
    // Here the single numbers come first: 45 and 5, then the pair {2, 300} that ShowEverything
    // passes ahead of them.
    speedLine->SetVector("_range", {45, 5, 2, 300});
    speedLine->SetFloat("_speed", 3);
    speedLine->SetFloat("_shape", 1.5f);
    speedLine->SetFloat("_amount", 0.6f);
    // This _clip is written as an integer, whereas the dither and noise materials take theirs as a
    // float. The setter has to match for the comparison to hold.
    threshold->SetInt("_clip", 0);
    threshold->SetFloat("_range", 0.4f);
    threshold->SetFloat("_amount", 0.7f);
    ditherPattern->SetFloat("_clip", 0.5f);
    ditherPattern->SetFloat("_range", 0.6f);
    ditherPattern->SetFloat("_saturation", 0.2f);
    ditherPattern->SetInt("_DitherSize", 4);
    ditherPattern->SetFloat("_amount", 0.8f);
    noisePattern->SetFloat("_clip", 0.3f);
    noisePattern->SetFloat("_range", 0.4f);
    noisePattern->SetFloat("_level", 0.5f);
    noisePattern->SetFloat("_saturation", 0.6f);
    noisePattern->SetFloat("_amount", 0.9f);
    radialBlur->SetVector("_Center", {0.1f, 0.2f, -5, 8});
    radialBlur->SetFloat("_amount", 0.3f);
    // The third component is the 6 from ShowEverything and the fourth is a plain 0.
    chromaticDispersion->SetVector("_Center", {0.3f, 0.4f, 6, 0});
    chromaticDispersion->SetFloat("_amount", 0.4f);
    // The invert effect has just a centre and an amount, so the last two components are filled
    // with zeros.
    invert->SetVector("_Center", {0.6f, 0.7f, 0, 0});
    invert->SetFloat("_amount", 0.5f);
    distortionTwirl->SetVector("_Center", {0.2f, 0.3f, 4, 5});
    distortionTwirl->SetFloat("_strength", 7);
    distortionTwirl->SetFloat("_spherize", -3);
    distortionTwirl->SetFloat("_amount", 0.6f);
    manga1->SetVector("_Center", {0.4f, 0.5f, 6, 700});
    manga1->SetFloat("_speed", -1);
    manga1->SetFloat("_distort", -40);
    manga1->SetFloat("_range", 0.2f);
    manga1->SetFloat("_amount", 0.7f);
    // The order differs from manga1: the angle 90 leads, a 0 pads the second component, and the
    // pair {8, 900} follows.
    manga2->SetVector("_Center", {90, 0, 8, 900});
    manga2->SetFloat("_speed", -4);
    manga2->SetFloat("_distort", -10);
    manga2->SetFloat("_range", 0.5f);
    manga2->SetFloat("_amount", 0.8f);
    screenBroken->SetVector("_Center", {0.7f, 0.8f, 3, 16});
    screenBroken->SetFloat("_strength", -2);
    screenBroken->SetFloat("_spherize", 2.5f);
    screenBroken->SetFloat("_amount", 0.9f);
    oldMovie->SetFloat("_amount", 0.25f);
    cartoonMotionBlur->SetFloat("_angle", 30);
    cartoonMotionBlur->SetFloat("_distort", -15);
    cartoonMotionBlur->SetFloat("_amount", 0.35f);
    filterDistortionRing->SetVector("_Center", {0.45f, 0.55f, 0.2f, -0.5f});
    filterDistortionRing->SetFloat("_amount", 0.65f);
    // The values are the same in each iteration, so the barrier keeps the compiler from treating
    // repeated writes as redundant.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(DirectWritesAllFifteen);

void PipelineFrameAllFifteen(benchmark::State& state) {
  Scene scene(true);
  // Render runs the pipeline's own frame and takes nothing from the scene's hand-filled rendering
  // data, unlike the two pass benchmarks.
  for (auto _ : state) scene.pipeline->Render();
}
BENCHMARK(PipelineFrameAllFifteen);

}  // namespace

// The three pairs share one reference, which is measured once. A ratio under 1 means cheaper than
// the direct writes: 150 ns against 300 ns prints 0.50.
int main(int argc, char** argv) {
  return bench::RunWithRatios(argc, argv,
                              {{"PassFrameAllFifteen", "DirectWritesAllFifteen"},
                               {"PassFrameNoEffectActive", "DirectWritesAllFifteen"},
                               {"PipelineFrameAllFifteen", "DirectWritesAllFifteen"}});
}
