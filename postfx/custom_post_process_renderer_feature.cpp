/*
 * Makes the pass in Create, then points it at the current renderer's colour target each time it is
 * enqueued.
 */
#include "postfx/custom_post_process_renderer_feature.h"

#include "platform/render/scriptable_renderer.h"

namespace Mox::Dravel {

void CustomPostProcessRendererFeature::Create() {
  // The data pointer is handed over only here, so a changed postData needs another Create.
  pass_ = std::make_unique<CustomPostProcessPass>(postData.get());
}

void CustomPostProcessRendererFeature::AddRenderPasses(render::ScriptableRenderer& renderer,
                                                       render::RenderingData& renderingData) {
  if (pass_ == nullptr || !renderingData.cameraData.postProcessEnabled) return;
  pass_->Setup(evt, renderer.cameraColorTarget(), render::RenderTargetHandle::CameraTarget());
  renderer.EnqueuePass(pass_.get());
}

}  // namespace Mox::Dravel
