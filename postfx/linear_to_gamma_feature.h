#pragma once

#include <cstdint>
#include <memory>

#include "platform/render/renderer_feature.h"
#include "postfx/linear_to_gamma_pass.h"

namespace Mox::Dravel {

// The renderer asset's feature that adds LinearToGammaPass to every base camera (not an overlay
// camera of a stack). Main thread only.
class LinearToGammaFeature final : public render::ScriptableRendererFeature {
 public:
  LinearToGammaFeature() : ScriptableRendererFeature("LinearToGammaFeature") {}

  void Create() override;
  void AddRenderPasses(render::ScriptableRenderer& renderer,
                       render::RenderingData& renderingData) override;

  // The pass made by the last Create, or null before it.
  LinearToGammaPass* pass() const { return pass_.get(); }

  std::int32_t evt = render::RenderPassEvent::AfterRenderingTransparents;

 private:
  std::unique_ptr<LinearToGammaPass> pass_;
};

}  // namespace Mox::Dravel
