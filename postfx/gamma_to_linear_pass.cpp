/*
 * Render records only shader keyword switches, which act on what is drawn after them.
 */
#include "postfx/gamma_to_linear_pass.h"

namespace Mox::Dravel {

void GammaToLinearPass::Render(render::CommandBuffer& cmd,
                               render::RenderingData& /*renderingData*/) {
  using namespace ColorSpaceKeywords;
  if (DeviceLevel() == 0) {
    cmd.DisableShaderKeyword(kGammaToLinearConversion);
    cmd.DisableShaderKeyword(kLinearToGammaConversion);
  } else {
    // Off comes before on, so this pass never has the two conversions enabled together.
    cmd.DisableShaderKeyword(kLinearToGammaConversion);
    cmd.EnableShaderKeyword(kGammaToLinearConversion);
  }
}

}  // namespace Mox::Dravel
