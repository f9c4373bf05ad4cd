#pragma once

#include <array>
#include <memory>

#include "platform/render/render_pipeline.h"

namespace Mox::Dravel {

// The player's render pipeline: a renderer asset holding the custom post-process feature at its
// default event, whose data asset names sixteen built-in shaders, registered here when missing,
// in the data asset's order. Main thread, with an engine running.
class BuiltinPipeline {
 public:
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
