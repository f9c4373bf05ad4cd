#pragma once

#include <cstdint>
#include <memory>

#include "platform/render/renderer_feature.h"
#include "postfx/custom_post_process_data.h"
#include "postfx/custom_post_process_pass.h"

namespace Mox::Dravel {

// The renderer asset's feature that adds the custom post-process pass to every camera with
// post-processing on. Without a data asset it still makes its pass, whose effects then have no
// materials. Main thread only.
class CustomPostProcessRendererFeature final : public render::ScriptableRendererFeature {
 public:
  CustomPostProcessRendererFeature()
      : ScriptableRendererFeature("CustomPostProcessRendererFeature") {}

  void Create() override;
  void AddRenderPasses(render::ScriptableRenderer& renderer,
                       render::RenderingData& renderingData) override;

  // The pass made by the last Create, or null before it.
  CustomPostProcessPass* pass() const { return pass_.get(); }

  std::int32_t evt = render::RenderPassEvent::AfterRenderingTransparents;
  engine::Ref<CustomPostProcessData> postData;

 private:
  std::unique_ptr<CustomPostProcessPass> pass_;
};

}  // namespace Mox::Dravel
