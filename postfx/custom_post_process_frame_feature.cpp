/*
 * Owns the frame capture's pass and, for a camera that qualifies, refreshes its event and source
 * before enqueuing it.
 */
#include "postfx/custom_post_process_frame_feature.h"

#include "platform/render/scriptable_renderer.h"

namespace Mox::Dravel {

void CustomPostProcessFrameFeature::Create() {
  pass_ = std::make_unique<CustomPostProcessFramePass>(postData.get());
}

void CustomPostProcessFrameFeature::AddRenderPasses(render::ScriptableRenderer& renderer,
                                                    render::RenderingData& renderingData) {
  if (pass_ == nullptr || !renderingData.cameraData.resolveFinalTarget || !postData) return;
  pass_->renderPassEvent = evt;
  pass_->SetSource(renderer.cameraColorTarget());
  // The renderer receives a plain pointer, so the pass must outlive the frame it is queued for.
  renderer.EnqueuePass(pass_.get());
}

}  // namespace Mox::Dravel
