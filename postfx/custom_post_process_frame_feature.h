#pragma once

#include <cstdint>
#include <memory>

#include "platform/render/renderer_feature.h"
#include "postfx/custom_post_process_frame_data.h"
#include "postfx/custom_post_process_frame_pass.h"

namespace Mox::Dravel {

// The renderer asset's feature that adds the frame capture's pass to the camera that resolves to
// the final target, only while it has a data asset: without one an armed capture stays armed.
// Main thread only.
class CustomPostProcessFrameFeature final : public render::ScriptableRendererFeature {
 public:
  CustomPostProcessFrameFeature() : ScriptableRendererFeature("CustomPostProcessFrameFeature") {}

  void Create() override;
  void AddRenderPasses(render::ScriptableRenderer& renderer,
                       render::RenderingData& renderingData) override;

  // The pass made by the last Create, or null before it.
  CustomPostProcessFramePass* pass() const { return pass_.get(); }

  std::int32_t evt = render::RenderPassEvent::AfterRendering;
  engine::Ref<CustomPostProcessFrameData> postData;

 private:
  std::unique_ptr<CustomPostProcessFramePass> pass_;
};

}  // namespace Mox::Dravel
