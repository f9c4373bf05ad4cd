#pragma once

#include <string>

#include "platform/render/command_buffer.h"
#include "platform/render/render_context.h"
#include "platform/render/render_pass.h"
#include "platform/render/render_target.h"
#include "platform/render/rendering_data.h"

namespace Mox::Dravel {

// The global keywords the project's shaders read to convert between gamma and linear colour and
// to pick their cheap or full path.
namespace ColorSpaceKeywords {
constexpr const char* kGammaToLinearConversion = "_GAMMA_TO_LINEAR_CONVERSION";
constexpr const char* kLinearToGammaConversion = "_LINEAR_TO_GAMMA_CONVERSION";
constexpr const char* kLowEnd = "LOWEND";
constexpr const char* kHigh = "HIGH";
}  // namespace ColorSpaceKeywords

// A pass that draws nothing and only switches colour-space keywords by the device level
// (QualityManager's; any level but 0 counts as "not 0"), in a pooled command buffer named after
// its tag. Main thread only.
class ColorSpacePass : public render::ScriptableRenderPass {
 public:
  static constexpr const char* kTemporaryColorTextureName = "_temporaryColorTexture1";

  void Setup(int renderPassEvent, render::RenderTargetIdentifier source,
             render::RenderTargetHandle destination);
  void Execute(render::ScriptableRenderContext& context,
               render::RenderingData& renderingData) override;

  const char* tag() const { return tag_; }
  const render::RenderTargetIdentifier& source() const { return source_; }
  const render::RenderTargetHandle& destination() const { return destination_; }
  const render::RenderTargetHandle& temporaryColorTexture() const { return temporaryColorTexture_; }

 protected:
  ColorSpacePass(std::string passName, const char* tag)
      : ScriptableRenderPass(std::move(passName)), tag_(tag) {}

  // QualityManager's device level as its number.
  static int DeviceLevel();
  virtual void Render(render::CommandBuffer& cmd, render::RenderingData& renderingData) = 0;

 private:
  const char* tag_;
  render::RenderTargetIdentifier source_;
  render::RenderTargetHandle destination_;
  render::RenderTargetHandle temporaryColorTexture_;
};

}  // namespace Mox::Dravel
