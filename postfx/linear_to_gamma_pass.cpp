/*
 * Sets four shader keywords from the device level on each run, so none of them keeps a value from
 * an earlier pass.
 */
#include "postfx/linear_to_gamma_pass.h"

namespace Mox::Dravel {
namespace {

void Switch(render::CommandBuffer& cmd, const char* keyword, bool on) {
  if (on) {
    cmd.EnableShaderKeyword(keyword);
  } else {
    cmd.DisableShaderKeyword(keyword);
  }
}

}  // namespace

void LinearToGammaPass::Render(render::CommandBuffer& cmd,
                               render::RenderingData& /*renderingData*/) {
  using namespace ColorSpaceKeywords;
  const bool low = DeviceLevel() == 0;
  // Cleared at every level, since GammaToLinearPass may have left it on.
  cmd.DisableShaderKeyword(kGammaToLinearConversion);
  Switch(cmd, kLinearToGammaConversion, !low);
  Switch(cmd, kLowEnd, low);
  Switch(cmd, kHigh, !low);
}

}  // namespace Mox::Dravel
