#pragma once

#include "postfx/color_space_pass.h"

namespace Mox::Dravel {

// For the camera that resolves to the final target. At level 0 both conversions go off;
// otherwise linear-to-gamma goes off, then gamma-to-linear on.
class GammaToLinearPass final : public ColorSpacePass {
 public:
  static constexpr const char* k_RenderTag = "Gamma To Linear";

  GammaToLinearPass() : ColorSpacePass("GammaToLinearPass", k_RenderTag) {}

 private:
  void Render(render::CommandBuffer& cmd, render::RenderingData& renderingData) override;
};

}  // namespace Mox::Dravel
