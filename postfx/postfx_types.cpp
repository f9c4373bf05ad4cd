/*
 * Describes the effects, their parameter kinds and the static manager to a reflection registry, so
 * that generic code can reach them by string name. RegisterPostfxTypes fills a registry once: it
 * returns at once if the manager is already there, otherwise it enters the render types, adds the
 * effects to the stack's component types, then enters the two parameter kinds, the effects and
 * last the manager. RegisterEffect supplies what the effects share and hands back a builder, onto
 * which the caller chains that effect's fields. A chain has to follow the order in which the
 * effect's constructor declares its parameters, because the tests match the two by position.
 */
#include "postfx/postfx_types.h"

#include "platform/reflect/class_builder.h"
#include "platform/render/render_types.h"
#include "postfx/post_process_manager.h"
#include "postfx/volume_effects.h"

namespace Mox::Dravel {
namespace {

// An effect class for generic access: its parameters by name, then its two answers.
template <class E>
reflect::Class<E> RegisterEffect(const char* fullName, reflect::Registry& registry) {
  reflect::Class<E> builder(fullName, registry);
  // The word `template` is needed because the builder's type depends on E; without it the `<`
  // would be parsed as less-than. The base link ties an effect to VolumeComponent, and the two
  // methods can be entered here once because the effects answer both with the same signatures.
  builder.template Base<render::VolumeComponent>()
      .Method("IsActive", [](const E& effect) { return effect.IsActive(); })
      .Method("IsTileCompatible", [](const E& effect) { return effect.IsTileCompatible(); });
  // Handing the builder back lets the caller go on with .Field on the same class entry. E cannot
  // be deduced from the arguments, so a call names both the class and its string; nothing here
  // compares the two, and they must be kept in step by hand.
  return builder;
}

}  // namespace

// A new effect needs a chain here, a Register call in RegisterVolumeEffects and a set of rows in
// the test table. A field left out of its chain still works from C++ but has no entry under its
// name.
void RegisterPostfxTypes(reflect::Registry& registry) {
  // The manager stands for the whole set. It is entered last, so finding it means the earlier
  // steps have run for this registry; if its entry moved up, a run that stopped halfway would
  // count as done. The check is per registry: a fresh one is filled even when the global one
  // already is.
  if (registry.Find<PostProcessManager>() != nullptr) return;
  // Comes first because the entries below name render::VolumeParameter and render::VolumeComponent
  // as their bases.
  render::RegisterRenderTypes(registry);
  // Takes no registry, since it fills the volume stack's own type list and not the reflection
  // data. A call with a second registry therefore reaches it again.
  RegisterVolumeEffects();
  // The value goes through SetValue and Override instead of being entered as a plain field, so
  // that writes by name are clamped as they are in C++. With limits 0 and 1, writing (1.5, -0.2)
  // stores (1, 0). Override clamps too and also sets the override state.
  reflect::Class<ClampedVector2Parameter>("Mox.Dravel.ClampedVector2Parameter", registry)
      .Base<render::VolumeParameter>()
      .Property(
          "value", [](const ClampedVector2Parameter& p) { return p.value(); },
          [](ClampedVector2Parameter& p, engine::Vector2 v) { p.SetValue(v); })
      .Method("Override", [](ClampedVector2Parameter& p, engine::Vector2 v) { p.Override(v); })
      .Field("min", &ClampedVector2Parameter::min)
      .Field("max", &ClampedVector2Parameter::max);
  // Has no min or max entry, so generic code that looks for a range finds none. The value is an
  // enum and reads as a number by name: Bilinear comes out as 1.
  reflect::Class<GaussianFilerModeParameter>("Mox.Dravel.GaussianFilerModeParameter", registry)
      .Base<render::VolumeParameter>()
      .Property(
          "value", [](const GaussianFilerModeParameter& p) { return p.value(); },
          [](GaussianFilerModeParameter& p, engine::FilterMode v) { p.SetValue(v); })
      .Method("Override",
              [](GaussianFilerModeParameter& p, engine::FilterMode v) { p.Override(v); });

  // A field entry leads to the parameter object and not to its number, so a script takes one step
  // more: amount, then value.
  RegisterEffect<CartoonMotionBlur>("Mox.Dravel.CartoonMotionBlur", registry)
      .Field("angle", &CartoonMotionBlur::angle)
      .Field("distort", &CartoonMotionBlur::distort)
      .Field("amount", &CartoonMotionBlur::amount);
  // amount stands third and executeTimes last, as in the constructor. This is the one effect whose
  // strength is not its final field.
  RegisterEffect<ChromaticDispersion>("Mox.Dravel.ChromaticDispersion", registry)
      .Field("center", &ChromaticDispersion::center)
      .Field("blur", &ChromaticDispersion::blur)
      .Field("amount", &ChromaticDispersion::amount)
      .Field("executeTimes", &ChromaticDispersion::executeTimes);
  RegisterEffect<DistortionTwirl>("Mox.Dravel.DistortionTwirl", registry)
      .Field("center", &DistortionTwirl::center)
      .Field("offset", &DistortionTwirl::offset)
      .Field("strength", &DistortionTwirl::strength)
      .Field("spherize", &DistortionTwirl::spherize)
      .Field("amount", &DistortionTwirl::amount);
  RegisterEffect<DitherPattern>("Mox.Dravel.DitherPattern", registry)
      .Field("clip", &DitherPattern::clip)
      .Field("range", &DitherPattern::range)
      .Field("saturation", &DitherPattern::saturation)
      .Field("ditherSize", &DitherPattern::ditherSize)
      .Field("amount", &DitherPattern::amount);
  RegisterEffect<FilterDistortionRing>("Mox.Dravel.FilterDistortionRing", registry)
      .Field("center", &FilterDistortionRing::center)
      .Field("strength", &FilterDistortionRing::strength)
      .Field("range", &FilterDistortionRing::range)
      .Field("amount", &FilterDistortionRing::amount);
  // There is no amount entry here: the strength is registered as indensity, so code that loops
  // over components and reads amount by name has to treat this effect separately.
  RegisterEffect<GaussianBlur>("Mox.Dravel.GaussianBlur", registry)
      .Field("filterMode", &GaussianBlur::filterMode)
      .Field("blurCount", &GaussianBlur::blurCount)
      .Field("downSample", &GaussianBlur::downSample)
      .Field("indensity", &GaussianBlur::indensity);
  RegisterEffect<Invert>("Mox.Dravel.Invert", registry)
      .Field("center", &Invert::center)
      .Field("amount", &Invert::amount);
  RegisterEffect<Manga1>("Mox.Dravel.Manga1", registry)
      .Field("center", &Manga1::center)
      .Field("density", &Manga1::density)
      .Field("speed", &Manga1::speed)
      .Field("distort", &Manga1::distort)
      .Field("range", &Manga1::range)
      .Field("amount", &Manga1::amount);
  RegisterEffect<Manga2>("Mox.Dravel.Manga2", registry)
      .Field("angle", &Manga2::angle)
      .Field("density", &Manga2::density)
      .Field("speed", &Manga2::speed)
      .Field("distort", &Manga2::distort)
      .Field("range", &Manga2::range)
      .Field("amount", &Manga2::amount);
  RegisterEffect<NoisePattern>("Mox.Dravel.NoisePattern", registry)
      .Field("clip", &NoisePattern::clip)
      .Field("range", &NoisePattern::range)
      .Field("level", &NoisePattern::level)
      .Field("saturation", &NoisePattern::saturation)
      .Field("amount", &NoisePattern::amount);
  RegisterEffect<OldMovie>("Mox.Dravel.OldMovie", registry).Field("amount", &OldMovie::amount);
  RegisterEffect<RadialBlur>("Mox.Dravel.RadialBlur", registry)
      .Field("center", &RadialBlur::center)
      .Field("blur", &RadialBlur::blur)
      .Field("times", &RadialBlur::times)
      .Field("amount", &RadialBlur::amount);
  // Field names such as color, density and range repeat between effects. They do not clash,
  // because an entry belongs to the class being built, but the same name can carry other limits
  // and defaults elsewhere.
  RegisterEffect<RadialLine>("Mox.Dravel.RadialLine", registry)
      .Field("color", &RadialLine::color)
      .Field("center", &RadialLine::center)
      .Field("density", &RadialLine::density)
      .Field("speed", &RadialLine::speed)
      .Field("range", &RadialLine::range)
      .Field("amount", &RadialLine::amount);
  RegisterEffect<ScreenBroken>("Mox.Dravel.ScreenBroken", registry)
      .Field("center", &ScreenBroken::center)
      .Field("density", &ScreenBroken::density)
      .Field("strength", &ScreenBroken::strength)
      .Field("spherize", &ScreenBroken::spherize)
      .Field("amount", &ScreenBroken::amount);
  RegisterEffect<SpeedLine>("Mox.Dravel.SpeedLine", registry)
      .Field("color", &SpeedLine::color)
      .Field("density", &SpeedLine::density)
      .Field("speed", &SpeedLine::speed)
      .Field("offset", &SpeedLine::offset)
      .Field("angle", &SpeedLine::angle)
      .Field("range", &SpeedLine::range)
      .Field("amount", &SpeedLine::amount);
  // clip is an integer parameter here and a float one in DitherPattern and NoisePattern, so the
  // same name does not promise the same kind.
  RegisterEffect<Threshold>("Mox.Dravel.Threshold", registry)
      .Field("clip", &Threshold::clip)
      .Field("range", &Threshold::range)
      .Field("amount", &Threshold::amount);

  // Only static members are entered, so calling them by name takes no manager instance. texture
  // and nTexture pair a getter with a setter, while captureFrame is given a getter alone. Keep
  // this entry last, because the check at the top of the method takes it as the sign that the rest
  // is done.
  reflect::Class<PostProcessManager>(std::string(PostProcessManager::kTypeName), registry)
      .StaticMethod("UpdateCartoonMotionBlur", &PostProcessManager::UpdateCartoonMotionBlur)
      .StaticMethod("UpdateChromaticDispersionEffect",
                    &PostProcessManager::UpdateChromaticDispersionEffect)
      .StaticMethod("UpdateDistortionTwirl", &PostProcessManager::UpdateDistortionTwirl)
      .StaticMethod("UpdateDitherPatternEffect", &PostProcessManager::UpdateDitherPatternEffect)
      .StaticMethod("UpdateFilterDistortionRingEffect",
                    &PostProcessManager::UpdateFilterDistortionRingEffect)
      .StaticMethod("UpdateGaussianBlurEffect", &PostProcessManager::UpdateGaussianBlurEffect)
      .StaticMethod("UpdateInvertEffect", &PostProcessManager::UpdateInvertEffect)
      .StaticMethod("UpdateManga1", &PostProcessManager::UpdateManga1)
      .StaticMethod("UpdateManga2", &PostProcessManager::UpdateManga2)
      .StaticMethod("UpdateNoisePatternEffect", &PostProcessManager::UpdateNoisePatternEffect)
      .StaticMethod("UpdateOldMovie", &PostProcessManager::UpdateOldMovie)
      .StaticMethod("UpdateRadialBlurEffect", &PostProcessManager::UpdateRadialBlurEffect)
      .StaticMethod("UpdateRadialLineEffect", &PostProcessManager::UpdateRadialLineEffect)
      .StaticMethod("UpdateScreenBroken", &PostProcessManager::UpdateScreenBroken)
      .StaticMethod("UpdateSpeedLineEffect", &PostProcessManager::UpdateSpeedLineEffect)
      .StaticMethod("UpdateThresholdEffect", &PostProcessManager::UpdateThresholdEffect)
      .StaticMethod("StartPostProcess", &PostProcessManager::StartPostProcess)
      .StaticMethod("EndPostProcess", &PostProcessManager::EndPostProcess)
      .StaticMethod("SetBloomIterations", &PostProcessManager::SetBloomIterations)
      .StaticMethod("GetBloomIntensity", &PostProcessManager::GetBloomIntensity)
      .StaticMethod("SetBloomIntensity", &PostProcessManager::SetBloomIntensity)
      .StaticMethod("GetBloomScatter", &PostProcessManager::GetBloomScatter)
      .StaticMethod("SetBloomScatter", &PostProcessManager::SetBloomScatter)
      .StaticMethod("GetColorAdjustmentsPostExposure",
                    &PostProcessManager::GetColorAdjustmentsPostExposure)
      .StaticMethod("SetColorAdjustmentsPostExposure",
                    &PostProcessManager::SetColorAdjustmentsPostExposure)
      .StaticMethod("GetColorAdjustmentsContrast", &PostProcessManager::GetColorAdjustmentsContrast)
      .StaticMethod("SetColorAdjustmentsContrast", &PostProcessManager::SetColorAdjustmentsContrast)
      .StaticProperty("texture", &PostProcessManager::texture, &PostProcessManager::SetTexture)
      .StaticProperty("nTexture", &PostProcessManager::nTexture, &PostProcessManager::SetNTexture)
      .StaticProperty("captureFrame", &PostProcessManager::captureFrame)
      .StaticMethod("StartCaptureFrame", &PostProcessManager::StartCaptureFrame)
      .StaticMethod("StopCaptureFrame", &PostProcessManager::StopCaptureFrame)
      .StaticMethod("GenerateFrameTexture", &PostProcessManager::GenerateFrameTexture)
      .StaticMethod("DestroyFrameTexture", &PostProcessManager::DestroyFrameTexture)
      .StaticMethod("ShowFrame", &PostProcessManager::ShowFrame);
}

}  // namespace Mox::Dravel
