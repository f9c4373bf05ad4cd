/*
 * Carries one colour-space pass through a frame: Setup stores the event and targets, then Execute
 * borrows a pooled command buffer, lets the subclass's Render record into it and submits it.
 */
#include "postfx/color_space_pass.h"

#include "ui/quality_manager.h"

namespace Mox::Dravel {

void ColorSpacePass::Setup(int event, render::RenderTargetIdentifier source,
                           render::RenderTargetHandle destination) {
  renderPassEvent = event;
  source_ = std::move(source);
  destination_ = std::move(destination);
  temporaryColorTexture_.Init(kTemporaryColorTextureName);
}

void ColorSpacePass::Execute(render::ScriptableRenderContext& context,
                             render::RenderingData& renderingData) {
  render::CommandBuffer* cmd = render::CommandBufferPool::Get(tag_);
  Render(*cmd, renderingData);
  context.ExecuteCommandBuffer(*cmd);
  // Released only after the submit, since the pool may hand the buffer out again.
  render::CommandBufferPool::Release(cmd);
}

int ColorSpacePass::DeviceLevel() {
  return static_cast<int>(QualityManager::Instance().deviceLevel);
}

}  // namespace Mox::Dravel
