/*
 * Hands each accepted camera's colour target to one pass, reused until the next Create, and
 * enqueues it.
 */
#include "postfx/linear_to_gamma_feature.h"

#include "platform/render/scriptable_renderer.h"

namespace Mox::Dravel {

void LinearToGammaFeature::Create() {
  pass_ = std::make_unique<LinearToGammaPass>();
}

void LinearToGammaFeature::AddRenderPasses(render::ScriptableRenderer& renderer,
                                           render::RenderingData& renderingData) {
  if (pass_ == nullptr || renderingData.cameraData.renderType != render::CameraRenderType::Base)
    return;
  render::RenderTargetHandle destination;
  // Source and destination share one name, so the pass stays on the camera's own target.
  destination.Init(renderer.cameraColorTarget().name);
  pass_->Setup(evt, renderer.cameraColorTarget(), std::move(destination));
  renderer.EnqueuePass(pass_.get());
}

}  // namespace Mox::Dravel
