#pragma once

#include "platform/render/render_context.h"
#include "platform/render/render_pass.h"
#include "platform/render/render_target.h"
#include "platform/render/rendering_data.h"
#include "postfx/custom_post_process_frame_data.h"

namespace Mox::Dravel {

// Takes the armed frame capture: makes PostProcessManager's texture when there is none, copies
// the camera's colour target into it (scaled to the texture) and disarms the capture, so one
// arming gives one copy. Unarmed it does nothing. Main thread only.
class CustomPostProcessFramePass final : public render::ScriptableRenderPass {
 public:
  static constexpr const char* k_RenderTag = "Render CustomPostProcessing Effects";

  explicit CustomPostProcessFramePass(CustomPostProcessFrameData* data)
      : ScriptableRenderPass("CustomPostProcessFramePass"), _data(data) {}

  // The colour target the copy reads this frame.
  void SetSource(render::RenderTargetIdentifier source) { m_ColorAttachment = std::move(source); }
  const render::RenderTargetIdentifier& colorAttachment() const { return m_ColorAttachment; }
  CustomPostProcessFrameData* data() const { return _data.get(); }

  void Execute(render::ScriptableRenderContext& context,
               render::RenderingData& renderingData) override;

 private:
  engine::Ref<CustomPostProcessFrameData> _data;
  render::RenderTargetIdentifier m_ColorAttachment;
};

}  // namespace Mox::Dravel
