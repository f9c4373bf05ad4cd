#pragma once

#include "postfx/color_space_pass.h"

namespace Mox::Dravel {

// For base cameras: gamma-to-linear off; then linear-to-gamma and "HIGH" on, "LOWEND" off, at
// any level but 0; at level 0 the other way round.
class LinearToGammaPass final : public ColorSpacePass {
 public:
  static constexpr const char* k_RenderTag = "Linear To Gamma";

  LinearToGammaPass() : ColorSpacePass("LinearToGammaPass", k_RenderTag) {}

 private:
  void Render(render::CommandBuffer& cmd, render::RenderingData& renderingData) override;
};

}  // namespace Mox::Dravel
