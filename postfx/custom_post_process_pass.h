#pragma once

#include <array>

#include "platform/render/command_buffer.h"
#include "platform/render/render_context.h"
#include "platform/render/render_pass.h"
#include "platform/render/render_target.h"
#include "platform/render/rendering_data.h"
#include "postfx/custom_post_process_data.h"
#include "postfx/material_library.h"
#include "postfx/volume_effects.h"

namespace Mox::Dravel {

// Writes the values of the active volume effects into their materials, each inside a profiling
// sample named after the effect, in a fixed order. It draws nothing: the image stays unchanged.
//
// An active effect without a material (null or unsupported shader, no data asset) still opens
// and closes its sample but writes nothing, and warns once per effect and pass. An effect type
// missing from the stack counts as inactive. Main thread only.
class CustomPostProcessPass final : public render::ScriptableRenderPass {
 public:
  static constexpr const char* k_RenderTag = "Render CustomPostProcessing Effects";
  static constexpr const char* kTemporaryColorTextureName = "m_TemporaryColorTexture02";

  explicit CustomPostProcessPass(CustomPostProcessData* data);

  void Setup(int renderPassEvent, render::RenderTargetIdentifier source,
             render::RenderTargetHandle destination);
  void Execute(render::ScriptableRenderContext& context,
               render::RenderingData& renderingData) override;

  const MaterialLibrary& materialLibrary() const { return _materialLibrary; }
  const render::RenderTargetIdentifier& colorAttachment() const { return m_ColorAttachment; }
  const render::RenderTargetHandle& destination() const { return m_Destination; }
  const render::RenderTargetHandle& temporaryColorTexture() const {
    return m_TemporaryColorTexture02;
  }

 private:
  // The effects that have a step, in step order.
  enum StepIndex {
    kRadialLine,
    kSpeedLine,
    kThreshold,
    kDitherPattern,
    kNoisePattern,
    kRadialBlur,
    kChromaticDispersion,
    kInvert,
    kDistortionTwirl,
    kManga1,
    kManga2,
    kScreenBroken,
    kOldMovie,
    kCartoonMotionBlur,
    kFilterDistortionRing,
    kStepCount,
  };

  void Render(render::CommandBuffer& cmd, render::RenderingData& renderingData);
  // Opens the sample, writes through `write` when there is a material, closes the sample.
  template <class Write>
  void RunStep(render::CommandBuffer& cmd, StepIndex step, const char* sampleName,
               const LibraryMaterial& material, Write write);

  void _doRadialLine(render::CommandBuffer& cmd);
  void _doSpeedLine(render::CommandBuffer& cmd);
  void _doThreshold(render::CommandBuffer& cmd);
  void _doDitherPattern(render::CommandBuffer& cmd);
  void _doNoisePattern(render::CommandBuffer& cmd);
  void _doRadialBlur(render::CommandBuffer& cmd);
  void _doChromaticDispersion(render::CommandBuffer& cmd);
  void _doInvert(render::CommandBuffer& cmd);
  void _doDistortionTwirl(render::CommandBuffer& cmd);
  void _doManga1(render::CommandBuffer& cmd);
  void _doManga2(render::CommandBuffer& cmd);
  void _doScreenBroken(render::CommandBuffer& cmd);
  void _doOldMovie(render::CommandBuffer& cmd);
  void _doCartoonMotionBlur(render::CommandBuffer& cmd);
  void _doFilterDistortionRing(render::CommandBuffer& cmd);

  GaussianBlur* _gaussianBlur = nullptr;
  RadialLine* _radialLine = nullptr;
  SpeedLine* _speedLine = nullptr;
  Threshold* _threshold = nullptr;
  DitherPattern* _ditherPattern = nullptr;
  NoisePattern* _noisePattern = nullptr;
  RadialBlur* _radialBlur = nullptr;
  ChromaticDispersion* _chromaticDispersion = nullptr;
  Invert* _invert = nullptr;
  DistortionTwirl* _distortionTwirl = nullptr;
  Manga1* _manga1 = nullptr;
  Manga2* _manga2 = nullptr;
  ScreenBroken* _screenBroken = nullptr;
  OldMovie* _oldMovie = nullptr;
  CartoonMotionBlur* _cartoonMotionBlur = nullptr;
  FilterDistortionRing* _filterDistortionRing = nullptr;

  engine::Ref<CustomPostProcessData> _data;
  MaterialLibrary _materialLibrary;
  render::RenderTargetIdentifier m_ColorAttachment;
  render::RenderTargetHandle m_Destination;
  render::RenderTargetHandle m_TemporaryColorTexture02;
  std::array<bool, kStepCount> warnedWithoutMaterial_{};
};

}  // namespace Mox::Dravel
