#pragma once

#include <cstdint>
#include <memory>

#include "platform/render/renderer_feature.h"
#include "postfx/gamma_to_linear_pass.h"

namespace Mox::Dravel {

// The renderer asset's feature that adds GammaToLinearPass to the camera that resolves to the final
// target. Main thread only.
class GammaToLinearFeature final : public render::ScriptableRendererFeature {
 public:
  GammaToLinearFeature() : ScriptableRendererFeature("GammaToLinearFeature") {}

  void Create() override;
  void AddRenderPasses(render::ScriptableRenderer& renderer,
                       render::RenderingData& renderingData) override;

  // The pass made by the last Create, or null before it.
  GammaToLinearPass* pass() const { return pass_.get(); }

  std::int32_t evt = render::RenderPassEvent::AfterRenderingTransparents;

 private:
  std::unique_ptr<GammaToLinearPass> pass_;
};

}  // namespace Mox::Dravel
