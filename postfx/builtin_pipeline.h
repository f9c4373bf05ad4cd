#pragma once

#include <array>
#include <memory>

#include "platform/render/render_pipeline.h"

namespace Mox::Dravel {

// The player's render pipeline: a renderer asset whose features, each at its default event, run
// in this order:
//  1. CustomPostProcessRendererFeature (500), whose data asset names sixteen built-in shaders in
//     its order;
//  2. CustomPostProcessFrameFeature (1000), whose data asset names the built-in blur shader;
//  3. LinearToGammaFeature (500);
//  4. GammaToLinearFeature (500).
// Passes of one event run in that order, so a base camera that is also the final target switches
// linear-to-gamma first and gamma-to-linear last. The shaders are registered here when missing.
// Main thread, with an engine running.
class BuiltinPipeline {
 public:
  static constexpr const char* kFrameBlurShaderName = "Dravel/PostProcess/FrameBlur";
  static constexpr std::array<const char*, 16> kShaderNames{
      "Dravel/PostProcess/GaussianBlur",
      "Dravel/PostProcess/RadialLine",
      "Dravel/PostProcess/SpeedLine",
      "Dravel/PostProcess/Threshold",
      "Dravel/PostProcess/DitherPattern",
      "Dravel/PostProcess/NoisePattern",
      "Dravel/PostProcess/RadialBlur",
      "Dravel/PostProcess/ChromaticDispersion",
      "Dravel/PostProcess/Invert",
      "Dravel/PostProcess/DistortionTwirl",
      "Dravel/PostProcess/Manga1",
      "Dravel/PostProcess/Manga2",
      "Dravel/PostProcess/ScreenBroken",
      "Dravel/PostProcess/OldMovie",
      "Dravel/PostProcess/CartoonMotionBlur",
      "Dravel/PostProcess/FilterDistortionRing"};

  // Renders from the next frame on, for as long as the answer lives.
  static std::unique_ptr<render::RenderPipeline> Install();
};

}  // namespace Mox::Dravel
