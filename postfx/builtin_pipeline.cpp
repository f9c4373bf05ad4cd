/*
 * Builds the player's render pipeline in code. Install creates two data assets, fills them with
 * shaders looked up by name, hands each to its feature and adds the features to a renderer asset
 * that the returned pipeline draws with. Shaders must be registered before they are looked up, and
 * the order in which features are added is part of the result.
 */
#include "postfx/builtin_pipeline.h"

#include "platform/engine/engine.h"
#include "platform/engine/shader.h"
#include "postfx/custom_post_process_frame_feature.h"
#include "postfx/custom_post_process_renderer_feature.h"
#include "postfx/gamma_to_linear_feature.h"
#include "postfx/linear_to_gamma_feature.h"
#include "postfx/volume_effects.h"

namespace Mox::Dravel {

std::unique_ptr<render::RenderPipeline> BuiltinPipeline::Install() {
  engine::Engine& engine = engine::Engine::Current();
  RegisterVolumeEffects();
  auto* data = engine.CreateObject<CustomPostProcessData>("CustomPostProcessData");
  using Shaders = CustomPostProcessData::Shaders;
  // Pairs each member with the name at the same index: entry 13, oldMovie, receives
  // "Dravel/PostProcess/OldMovie". The two lists must change together. The size comes from the
  // names, so an extra member fails to compile, but a missing one leaves a null member pointer
  // that the loop would then use.
  constexpr std::array<engine::Ref<engine::Shader> Shaders::*, kShaderNames.size()> fields{
      &Shaders::gaussianBlur,
      &Shaders::radialLine,
      &Shaders::speedLine,
      &Shaders::threshold,
      &Shaders::ditherPattern,
      &Shaders::noisePattern,
      &Shaders::radialBlur,
      &Shaders::chromaticDispersion,
      &Shaders::invert,
      &Shaders::distortionTwirl,
      &Shaders::manga1,
      &Shaders::manga2,
      &Shaders::screenBroken,
      &Shaders::oldMovie,
      &Shaders::cartoonMotionBlur,
      &Shaders::filterDistortionRing};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // The check keeps a shader that is already registered, so calling Install again does not
    // register it twice.
    if (!engine::Shader::IsKnown(kShaderNames[i])) engine::Shader::Register(kShaderNames[i]);
    data->shaders.*fields[i] = engine::Shader::Find(kShaderNames[i]);
  }
  auto feature = std::make_shared<CustomPostProcessRendererFeature>();
  feature->postData = data;
  auto* frameData = engine.CreateObject<CustomPostProcessFrameData>("CustomPostProcessFrameData");
  if (!engine::Shader::IsKnown(kFrameBlurShaderName))
    engine::Shader::Register(kFrameBlurShaderName);
  frameData->shaders.blur = engine::Shader::Find(kFrameBlurShaderName);
  auto frameFeature = std::make_shared<CustomPostProcessFrameFeature>();
  frameFeature->postData = frameData;

  auto* asset = engine.CreateObject<render::RendererData>("Renderer");
  // Between the three features of event 500 this order decides; the frame feature, at 1000, runs
  // after them although it is added second.
  asset->AddFeature(std::move(feature));
  asset->AddFeature(std::move(frameFeature));
  asset->AddFeature(std::make_shared<LinearToGammaFeature>());
  asset->AddFeature(std::make_shared<GammaToLinearFeature>());
  return std::make_unique<render::RenderPipeline>(asset);
}

}  // namespace Mox::Dravel
