/*
 * Copies the settings of the active volume effects into their materials once per Execute. Execute
 * looks the components up in the current volume stack, Render calls the steps of the active ones,
 * and each step hands RunStep a lambda that does the writing. The component pointers are members
 * shared by these methods, so a step may run only after the lookup and its active check. Materials
 * change at once, while the buffer is being recorded; the buffer itself receives nothing but the
 * sample markers.
 */
#include "postfx/custom_post_process_pass.h"

#include "platform/engine/format.h"
#include "platform/engine/log.h"
#include "platform/render/volume_stack.h"

namespace Mox::Dravel {
namespace {

// Null (no such type in the stack) counts as inactive.
template <class E>
bool IsActive(const E* effect) {
  return effect != nullptr && effect->IsActive();
}

}  // namespace

// The library is built from the same asset once per pass, so its materials last as long as the
// pass. With a null asset the pass is still usable: its materials are empty and RunStep takes the
// warning path.
CustomPostProcessPass::CustomPostProcessPass(CustomPostProcessData* data)
    : ScriptableRenderPass("CustomPostProcessPass"), _data(data), _materialLibrary(data) {}

void CustomPostProcessPass::Setup(int event, render::RenderTargetIdentifier source,
                                  render::RenderTargetHandle destination) {
  renderPassEvent = event;
  m_ColorAttachment = std::move(source);
  m_Destination = std::move(destination);
  m_TemporaryColorTexture02.Init(kTemporaryColorTextureName);
}

void CustomPostProcessPass::Execute(render::ScriptableRenderContext& context,
                                    render::RenderingData& renderingData) {
  // The lookup is repeated on each Execute so that the pointers belong to the stack that is
  // current now. A type the stack lacks gives null, which IsActive turns into a skipped step.
  const render::VolumeStack& stack = render::VolumeManager::instance().stack();
  _gaussianBlur = stack.GetComponent<GaussianBlur>();
  _radialLine = stack.GetComponent<RadialLine>();
  _speedLine = stack.GetComponent<SpeedLine>();
  _threshold = stack.GetComponent<Threshold>();
  _ditherPattern = stack.GetComponent<DitherPattern>();
  _noisePattern = stack.GetComponent<NoisePattern>();
  _radialBlur = stack.GetComponent<RadialBlur>();
  _chromaticDispersion = stack.GetComponent<ChromaticDispersion>();
  _invert = stack.GetComponent<Invert>();
  _distortionTwirl = stack.GetComponent<DistortionTwirl>();
  _manga1 = stack.GetComponent<Manga1>();
  _manga2 = stack.GetComponent<Manga2>();
  _screenBroken = stack.GetComponent<ScreenBroken>();
  _oldMovie = stack.GetComponent<OldMovie>();
  _cartoonMotionBlur = stack.GetComponent<CartoonMotionBlur>();
  _filterDistortionRing = stack.GetComponent<FilterDistortionRing>();

  render::CommandBuffer* cmd = render::CommandBufferPool::Get(k_RenderTag);
  // Render may return early, but the submit and the release stay here, so the buffer goes back to
  // the pool even when nothing was recorded.
  Render(*cmd, renderingData);
  context.ExecuteCommandBuffer(*cmd);
  render::CommandBufferPool::Release(cmd);
}

void CustomPostProcessPass::Render(render::CommandBuffer& cmd,
                                   render::RenderingData& renderingData) {
  // Leaves before any sample is opened, so a scene view camera submits a buffer with no commands
  // and changes no material.
  if (renderingData.cameraData.isSceneViewCamera) return;
  // Asked like the others, but the Gaussian blur has no step, whatever it answers.
  static_cast<void>(IsActive(_gaussianBlur));
  // A step dereferences its component without a check, so the guard on its line is what keeps a
  // null away from it. StepIndex lists the effects in this same order; a new effect needs its
  // lookup, its guard and an index before kStepCount.
  if (IsActive(_radialLine)) _doRadialLine(cmd);
  if (IsActive(_speedLine)) _doSpeedLine(cmd);
  if (IsActive(_threshold)) _doThreshold(cmd);
  if (IsActive(_ditherPattern)) _doDitherPattern(cmd);
  if (IsActive(_noisePattern)) _doNoisePattern(cmd);
  if (IsActive(_radialBlur)) _doRadialBlur(cmd);
  if (IsActive(_chromaticDispersion)) _doChromaticDispersion(cmd);
  if (IsActive(_invert)) _doInvert(cmd);
  if (IsActive(_distortionTwirl)) _doDistortionTwirl(cmd);
  if (IsActive(_manga1)) _doManga1(cmd);
  if (IsActive(_manga2)) _doManga2(cmd);
  if (IsActive(_screenBroken)) _doScreenBroken(cmd);
  if (IsActive(_oldMovie)) _doOldMovie(cmd);
  if (IsActive(_cartoonMotionBlur)) _doCartoonMotionBlur(cmd);
  if (IsActive(_filterDistortionRing)) _doFilterDistortionRing(cmd);
}

// The callable runs at most once and before this returns, so the lambdas may capture a local
// reference to the effect.
template <class Write>
void CustomPostProcessPass::RunStep(render::CommandBuffer& cmd, StepIndex step,
                                    const char* sampleName, const LibraryMaterial& material,
                                    Write write) {
  // Begin and End stand outside the branch, which keeps the pair matched on all three paths:
  // values written, first warning, and silence after it.
  cmd.BeginSample(sampleName);
  if (engine::Material* target = material.get()) {
    // Goes straight to the material, not through the command buffer, so the values are in place
    // before the buffer is submitted.
    write(*target);
  } else if (!warnedWithoutMaterial_[step]) {
    // The flag is kept per effect and is not cleared here, so an effect that stays active does not
    // log on each frame. A newly made pass starts with all flags false and can warn again.
    warnedWithoutMaterial_[step] = true;
    engine::Debug::LogWarning(engine::Format(
        "CustomPostProcessPass: {0} is active but has no material (its shader is missing or "
        "not supported); its values are not written",
        sampleName));
  }
  // Closes with the same name the sample was opened with.
  cmd.EndSample(sampleName);
}

void CustomPostProcessPass::_doRadialLine(render::CommandBuffer& cmd) {
  const RadialLine& e = *_radialLine;
  RunStep(cmd, kRadialLine, "RadialLine", _materialLibrary.radialLine, [&e](engine::Material& m) {
    m.SetColor("_Tint", e.color.value());
    // Two 2D values share one vector: x and y are the centre, z and w the density. Centre (0.25,
    // 0.75) with density (3, 400) becomes (0.25, 0.75, 3, 400).
    m.SetVector("_Center",
                {e.center.value().x, e.center.value().y, e.density.value().x, e.density.value().y});
    m.SetFloat("_speed", e.speed.value());
    m.SetFloat("_range", e.range.value());
    m.SetFloat("_amount", e.amount.value());
  });
}

void CustomPostProcessPass::_doSpeedLine(render::CommandBuffer& cmd) {
  const SpeedLine& e = *_speedLine;
  RunStep(cmd, kSpeedLine, "SpeedLine", _materialLibrary.speedLine, [&e](engine::Material& m) {
    m.SetColor("_Tint", e.color.value());
    // Here "_range" is a vector, not the float other effects write under that name: angle, range,
    // then the density pair. Angle 45, range 5 and density (2, 300) give (45, 5, 2, 300).
    m.SetVector("_range",
                {e.angle.value(), e.range.value(), e.density.value().x, e.density.value().y});
    m.SetFloat("_speed", e.speed.value());
    // The component's offset is written under the property name "_shape".
    m.SetFloat("_shape", e.offset.value());
    m.SetFloat("_amount", e.amount.value());
  });
}

void CustomPostProcessPass::_doThreshold(render::CommandBuffer& cmd) {
  const Threshold& e = *_threshold;
  RunStep(cmd, kThreshold, "Threshold", _materialLibrary.threshold, [&e](engine::Material& m) {
    // An integer property here, while the dither and noise patterns write "_clip" as a float.
    m.SetInt("_clip", e.clip.value());
    m.SetFloat("_range", e.range.value());
    m.SetFloat("_amount", e.amount.value());
  });
}

void CustomPostProcessPass::_doDitherPattern(render::CommandBuffer& cmd) {
  const DitherPattern& e = *_ditherPattern;
  RunStep(cmd, kDitherPattern, "DitherPattern", _materialLibrary.ditherPattern,
          [&e](engine::Material& m) {
            m.SetFloat("_clip", e.clip.value());
            m.SetFloat("_range", e.range.value());
            m.SetFloat("_saturation", e.saturation.value());
            // Property names are case-sensitive: with a small d this would set a different
            // property.
            m.SetInt("_DitherSize", e.ditherSize.value());
            m.SetFloat("_amount", e.amount.value());
          });
}

void CustomPostProcessPass::_doNoisePattern(render::CommandBuffer& cmd) {
  const NoisePattern& e = *_noisePattern;
  RunStep(cmd, kNoisePattern, "NoisePattern", _materialLibrary.noisePattern,
          [&e](engine::Material& m) {
            m.SetFloat("_clip", e.clip.value());
            m.SetFloat("_range", e.range.value());
            m.SetFloat("_level", e.level.value());
            m.SetFloat("_saturation", e.saturation.value());
            m.SetFloat("_amount", e.amount.value());
          });
}

void CustomPostProcessPass::_doRadialBlur(render::CommandBuffer& cmd) {
  const RadialBlur& e = *_radialBlur;
  RunStep(cmd, kRadialBlur, "RadialBlur", _materialLibrary.radialBlur, [&e](engine::Material& m) {
    // The blur goes in z and the whole-number count in w, cast because the vector holds floats and
    // a braced list rejects the narrowing from int. Blur -5 with 8 times gives z = -5 and w = 8.
    m.SetVector("_Center", {e.center.value().x, e.center.value().y, e.blur.value(),
                            static_cast<float>(e.times.value())});
    m.SetFloat("_amount", e.amount.value());
  });
}

void CustomPostProcessPass::_doChromaticDispersion(render::CommandBuffer& cmd) {
  const ChromaticDispersion& e = *_chromaticDispersion;
  RunStep(cmd, kChromaticDispersion, "ChromaticDispersion", _materialLibrary.chromaticDispersion,
          [&e](engine::Material& m) {
            // Laid out like the radial blur's vector, but with no count, so w stays 0.
            m.SetVector("_Center", {e.center.value().x, e.center.value().y, e.blur.value(), 0});
            m.SetFloat("_amount", e.amount.value());
          });
}

void CustomPostProcessPass::_doInvert(render::CommandBuffer& cmd) {
  const Invert& e = *_invert;
  RunStep(cmd, kInvert, "Invert", _materialLibrary.invert, [&e](engine::Material& m) {
    // Only the centre is used; z and w are filled with 0.
    m.SetVector("_Center", {e.center.value().x, e.center.value().y, 0, 0});
    m.SetFloat("_amount", e.amount.value());
  });
}

void CustomPostProcessPass::_doDistortionTwirl(render::CommandBuffer& cmd) {
  const DistortionTwirl& e = *_distortionTwirl;
  RunStep(cmd, kDistortionTwirl, "DistortionTwirl", _materialLibrary.distortionTwirl,
          [&e](engine::Material& m) {
            // z and w carry the offset here, where other effects put a density.
            m.SetVector("_Center", {e.center.value().x, e.center.value().y, e.offset.value().x,
                                    e.offset.value().y});
            m.SetFloat("_strength", e.strength.value());
            m.SetFloat("_spherize", e.spherize.value());
            m.SetFloat("_amount", e.amount.value());
          });
}

void CustomPostProcessPass::_doManga1(render::CommandBuffer& cmd) {
  const Manga1& e = *_manga1;
  RunStep(cmd, kManga1, "Manga1", _materialLibrary.manga1, [&e](engine::Material& m) {
    // The same layout as the radial line: centre, then density.
    m.SetVector("_Center",
                {e.center.value().x, e.center.value().y, e.density.value().x, e.density.value().y});
    m.SetFloat("_speed", e.speed.value());
    m.SetFloat("_distort", e.distort.value());
    m.SetFloat("_range", e.range.value());
    m.SetFloat("_amount", e.amount.value());
  });
}

void CustomPostProcessPass::_doManga2(render::CommandBuffer& cmd) {
  const Manga2& e = *_manga2;
  RunStep(cmd, kManga2, "Manga2", _materialLibrary.manga2, [&e](engine::Material& m) {
    // This effect has no centre, so x holds the angle and y is 0, while the density keeps its
    // place in z and w. Angle 90 with density (8, 900) gives (90, 0, 8, 900).
    m.SetVector("_Center", {e.angle.value(), 0, e.density.value().x, e.density.value().y});
    m.SetFloat("_speed", e.speed.value());
    m.SetFloat("_distort", e.distort.value());
    m.SetFloat("_range", e.range.value());
    m.SetFloat("_amount", e.amount.value());
  });
}

void CustomPostProcessPass::_doScreenBroken(render::CommandBuffer& cmd) {
  const ScreenBroken& e = *_screenBroken;
  RunStep(cmd, kScreenBroken, "ScreenBroken", _materialLibrary.screenBroken,
          [&e](engine::Material& m) {
            // Centre, then density; strength and spherize follow as floats of their own, as in the
            // twirl.
            m.SetVector("_Center", {e.center.value().x, e.center.value().y, e.density.value().x,
                                    e.density.value().y});
            m.SetFloat("_strength", e.strength.value());
            m.SetFloat("_spherize", e.spherize.value());
            m.SetFloat("_amount", e.amount.value());
          });
}

void CustomPostProcessPass::_doOldMovie(render::CommandBuffer& cmd) {
  const OldMovie& e = *_oldMovie;
  // The amount is the one value this step passes on.
  RunStep(cmd, kOldMovie, "OldMovie", _materialLibrary.oldMovie,
          [&e](engine::Material& m) { m.SetFloat("_amount", e.amount.value()); });
}

void CustomPostProcessPass::_doCartoonMotionBlur(render::CommandBuffer& cmd) {
  const CartoonMotionBlur& e = *_cartoonMotionBlur;
  RunStep(cmd, kCartoonMotionBlur, "CartoonMotionBlur", _materialLibrary.cartoonMotionBlur,
          [&e](engine::Material& m) {
            // The angle has a float property of its own here, unlike in Manga2, where it is packed
            // into the vector.
            m.SetFloat("_angle", e.angle.value());
            m.SetFloat("_distort", e.distort.value());
            m.SetFloat("_amount", e.amount.value());
          });
}

void CustomPostProcessPass::_doFilterDistortionRing(render::CommandBuffer& cmd) {
  const FilterDistortionRing& e = *_filterDistortionRing;
  RunStep(cmd, kFilterDistortionRing, "FilterDistortionRing", _materialLibrary.filterDistortionRing,
          [&e](engine::Material& m) {
            // Strength and range are packed behind the centre: centre (0.45, 0.55), strength 0.2
            // and range -0.5 give (0.45, 0.55, 0.2, -0.5). No separate float is written for
            // either.
            m.SetVector("_Center", {e.center.value().x, e.center.value().y, e.strength.value(),
                                    e.range.value()});
            m.SetFloat("_amount", e.amount.value());
          });
}

}  // namespace Mox::Dravel
