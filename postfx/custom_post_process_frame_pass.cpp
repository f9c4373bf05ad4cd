/*
 * Records one copy of the camera colour into the texture PostProcessManager holds in static state,
 * then submits it.
 */
#include "postfx/custom_post_process_frame_pass.h"

#include "platform/render/command_buffer.h"
#include "postfx/post_process_manager.h"

namespace Mox::Dravel {

void CustomPostProcessFramePass::Execute(render::ScriptableRenderContext& context,
                                         render::RenderingData& /*renderingData*/) {
  if (!PostProcessManager::captureFrame()) return;
  render::CommandBuffer* cmd = render::CommandBufferPool::Get(k_RenderTag);
  // Must come before the Blit, which takes this texture as its target.
  PostProcessManager::GenerateFrameTexture();
  cmd->Blit(m_ColorAttachment, render::RenderTargetIdentifier::Of(PostProcessManager::texture()));
  // Disarms as soon as the copy is recorded, before it is submitted.
  PostProcessManager::StopCaptureFrame();
  context.ExecuteCommandBuffer(*cmd);
  render::CommandBufferPool::Release(cmd);
}

}  // namespace Mox::Dravel
