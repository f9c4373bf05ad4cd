/*
 * Makes the pass in Create and, for a camera that passes the check, sets it up and enqueues it.
 */
#include "postfx/gamma_to_linear_feature.h"

#include "platform/render/scriptable_renderer.h"

namespace Mox::Dravel {

void GammaToLinearFeature::Create() {
  pass_ = std::make_unique<GammaToLinearPass>();
}

void GammaToLinearFeature::AddRenderPasses(render::ScriptableRenderer& renderer,
                                           render::RenderingData& renderingData) {
  if (pass_ == nullptr || !renderingData.cameraData.resolveFinalTarget) return;
  render::RenderTargetHandle destination;
  // The destination takes the source's name, so both stand for the same target.
  destination.Init(renderer.cameraColorTarget().name);
  pass_->Setup(evt, renderer.cameraColorTarget(), std::move(destination));
  renderer.EnqueuePass(pass_.get());
}

}  // namespace Mox::Dravel
