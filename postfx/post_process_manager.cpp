/*
 * Writes effect settings into a volume profile and switches a camera's post-processing flag. Each
 * Update operation hands its profile and show flag to ShownEffect, which finds, adds or switches
 * off the effect; a null answer ends the operation, and otherwise the arguments are written with
 * Override. The bloom and colour accessors go through HeldEffect instead, which only looks an
 * effect up and so never adds one. Nothing is remembered here between calls: the profile holds the
 * values, and the volume blend picks them up from there.
 */
#include "postfx/post_process_manager.h"

#include "platform/render/additional_camera_data.h"
#include "platform/render/builtin_effects.h"
#include "postfx/volume_effects.h"

namespace Mox::Dravel {
namespace {

// The effect to write when show is true (added with every parameter overridden when missing,
// switched on); null when there is nothing to write: no profile, or show false, which switches
// a present effect off.
template <class T>
T* ShownEffect(render::VolumeProfile* profile, bool show) {
  // Alive also rejects a non-null pointer to a destroyed profile, so it has to come before the
  // first call through the pointer.
  if (!engine::Alive(profile)) return nullptr;
  // The result of TryGet is ignored, so the pointer alone tells whether the effect is held; it
  // must start as null.
  T* effect = nullptr;
  profile->TryGet(effect);
  // Hiding touches the active flag only. The null return makes the caller leave before its
  // Override lines, so the arguments passed along with show false are dropped and the stored
  // values survive.
  if (!show) {
    if (effect != nullptr) effect->active = false;
    return nullptr;
  }
  // Adding happens only after a failed lookup, so repeated calls reuse one component instead of
  // piling up duplicates.
  if (effect == nullptr) effect = profile->Add<T>(true);
  // Set on a found effect too, which is what brings back one hidden earlier. It is separate from
  // the effect's own IsActive: an OldMovie with amount 0 is switched on here and still reports
  // itself inactive.
  effect->active = true;
  return effect;
}

// The held effect of a profile for the bloom and colour-adjustment accessors, or null.
template <class T>
T* HeldEffect(render::VolumeProfile* profile) {
  T* effect = nullptr;
  if (engine::Alive(profile)) profile->TryGet(effect);
  return effect;
}

// Callers need not check the index first: -1 and 5 both fall through to the last return. The
// mapping is spelt out, so it does not depend on the enum's numeric values.
engine::FilterMode FilterModeOf(int index) {
  if (index == 0) return engine::FilterMode::Point;
  if (index == 2) return engine::FilterMode::Trilinear;
  return engine::FilterMode::Bilinear;
}

// The camera is not tested here because Of answers null for a null or destroyed camera as well as
// for one without the data. A camera lacking the data is not given any.
void SetPostProcessing(engine::Camera* camera, bool enabled) {
  if (render::AdditionalCameraData* data = render::AdditionalCameraData::Of(camera)) {
    data->SetRenderPostProcessing(enabled);
  }
}

}  // namespace

// The pattern the other Update operations follow: ShownEffect decides, null means stop, then each
// argument gets its own Override. A parameter added later needs such a line too, or an effect held
// without overrides would keep it out of the blend.
void PostProcessManager::UpdateCartoonMotionBlur(Profile* profile, bool show, float amount,
                                                 float angle, float distort) {
  auto* effect = ShownEffect<CartoonMotionBlur>(profile, show);
  if (effect == nullptr) return;
  effect->amount.Override(amount);
  effect->angle.Override(angle);
  effect->distort.Override(distort);
}

// Values go in as given and the parameters limit them: executeTimes 9 is stored as 4.
void PostProcessManager::UpdateChromaticDispersionEffect(Profile* profile, bool show,
                                                         Vector2 center, float amount, float blur,
                                                         int executeTimes) {
  auto* effect = ShownEffect<ChromaticDispersion>(profile, show);
  if (effect == nullptr) return;
  effect->center.Override(center);
  effect->amount.Override(amount);
  effect->blur.Override(blur);
  effect->executeTimes.Override(executeTimes);
}

// Two vectors and three floats stand side by side, so arguments passed in the wrong order still
// compile; center comes before offset.
void PostProcessManager::UpdateDistortionTwirl(Profile* profile, bool show, Vector2 center,
                                               Vector2 offset, float amount, float strength,
                                               float spherize) {
  auto* effect = ShownEffect<DistortionTwirl>(profile, show);
  if (effect == nullptr) return;
  effect->center.Override(center);
  effect->offset.Override(offset);
  effect->amount.Override(amount);
  effect->strength.Override(strength);
  effect->spherize.Override(spherize);
}

// The parameters' limits apply here as well: clip 1 is stored as 0.9999 and ditherSize 12 as 8.
void PostProcessManager::UpdateDitherPatternEffect(Profile* profile, bool show, float amount,
                                                   float clip, float range, float saturation,
                                                   int ditherSize) {
  auto* effect = ShownEffect<DitherPattern>(profile, show);
  if (effect == nullptr) return;
  effect->amount.Override(amount);
  effect->clip.Override(clip);
  effect->range.Override(range);
  effect->saturation.Override(saturation);
  effect->ditherSize.Override(ditherSize);
}

void PostProcessManager::UpdateFilterDistortionRingEffect(Profile* profile, bool show,
                                                          Vector2 center, float amount,
                                                          float strength, float range) {
  auto* effect = ShownEffect<FilterDistortionRing>(profile, show);
  if (effect == nullptr) return;
  effect->center.Override(center);
  effect->amount.Override(amount);
  effect->strength.Override(strength);
  effect->range.Override(range);
}

void PostProcessManager::UpdateGaussianBlurEffect(Profile* profile, bool show, float indensity,
                                                  int filterModeIndex, int blurCount,
                                                  int downSample) {
  auto* effect = ShownEffect<GaussianBlur>(profile, show);
  if (effect == nullptr) return;
  effect->indensity.Override(indensity);
  // The parameter holds a filter mode, not the caller's index, so the index is translated before
  // it is stored.
  effect->filterMode.Override(FilterModeOf(filterModeIndex));
  effect->blurCount.Override(blurCount);
  effect->downSample.Override(downSample);
}

void PostProcessManager::UpdateInvertEffect(Profile* profile, bool show, Vector2 center,
                                            float amount) {
  auto* effect = ShownEffect<Invert>(profile, show);
  if (effect == nullptr) return;
  effect->center.Override(center);
  effect->amount.Override(amount);
}

// A range of 0 is stored as 0.0001, the parameter's lower limit.
void PostProcessManager::UpdateManga1(Profile* profile, bool show, Vector2 center, Vector2 density,
                                      float amount, float speed, float distort, float range) {
  auto* effect = ShownEffect<Manga1>(profile, show);
  if (effect == nullptr) return;
  effect->center.Override(center);
  effect->density.Override(density);
  effect->amount.Override(amount);
  effect->speed.Override(speed);
  effect->distort.Override(distort);
  effect->range.Override(range);
}

// Unlike UpdateManga1 it takes no center, and angle sits between amount and speed; a call copied
// from one to the other shifts the floats.
void PostProcessManager::UpdateManga2(Profile* profile, bool show, Vector2 density, float amount,
                                      float angle, float speed, float distort, float range) {
  auto* effect = ShownEffect<Manga2>(profile, show);
  if (effect == nullptr) return;
  effect->density.Override(density);
  effect->amount.Override(amount);
  effect->angle.Override(angle);
  effect->speed.Override(speed);
  effect->distort.Override(distort);
  effect->range.Override(range);
}

// Here level comes between range and saturation, whereas UpdateDitherPatternEffect has saturation
// directly after range.
void PostProcessManager::UpdateNoisePatternEffect(Profile* profile, bool show, float amount,
                                                  float clip, float range, float level,
                                                  float saturation) {
  auto* effect = ShownEffect<NoisePattern>(profile, show);
  if (effect == nullptr) return;
  effect->amount.Override(amount);
  effect->clip.Override(clip);
  effect->range.Override(range);
  effect->level.Override(level);
  effect->saturation.Override(saturation);
}

void PostProcessManager::UpdateOldMovie(Profile* profile, bool show, float amount) {
  auto* effect = ShownEffect<OldMovie>(profile, show);
  if (effect == nullptr) return;
  effect->amount.Override(amount);
}

// With center (1.5, -0.2), blur 30 and times 40 the parameters end up holding (1, 0), 20 and 16.
void PostProcessManager::UpdateRadialBlurEffect(Profile* profile, bool show, Vector2 center,
                                                float amount, float blur, int times) {
  auto* effect = ShownEffect<RadialBlur>(profile, show);
  if (effect == nullptr) return;
  effect->center.Override(center);
  effect->amount.Override(amount);
  effect->blur.Override(blur);
  effect->times.Override(times);
}

void PostProcessManager::UpdateRadialLineEffect(Profile* profile, bool show, Color color,
                                                Vector2 center, Vector2 density, float amount,
                                                float speed, float range) {
  auto* effect = ShownEffect<RadialLine>(profile, show);
  if (effect == nullptr) return;
  effect->color.Override(color);
  effect->center.Override(center);
  effect->density.Override(density);
  effect->amount.Override(amount);
  effect->speed.Override(speed);
  effect->range.Override(range);
}

// Has the same parameter types as UpdateDistortionTwirl, but the second vector is a density here
// and an offset there.
void PostProcessManager::UpdateScreenBroken(Profile* profile, bool show, Vector2 center,
                                            Vector2 density, float amount, float strength,
                                            float spherize) {
  auto* effect = ShownEffect<ScreenBroken>(profile, show);
  if (effect == nullptr) return;
  effect->center.Override(center);
  effect->density.Override(density);
  effect->amount.Override(amount);
  effect->strength.Override(strength);
  effect->spherize.Override(spherize);
}

// Here range precedes speed, the reverse of UpdateRadialLineEffect; both are floats, so the
// compiler does not notice a swap.
void PostProcessManager::UpdateSpeedLineEffect(Profile* profile, bool show, Color color,
                                               Vector2 density, float amount, float angle,
                                               float range, float speed, float offset) {
  auto* effect = ShownEffect<SpeedLine>(profile, show);
  if (effect == nullptr) return;
  effect->color.Override(color);
  effect->density.Override(density);
  effect->amount.Override(amount);
  effect->angle.Override(angle);
  effect->range.Override(range);
  effect->speed.Override(speed);
  effect->offset.Override(offset);
}

// Here clip is an int, unlike the float clip of the dither and noise operations. Amount 2, clip 5
// and range -1 are stored as 1, 1 and 0.
void PostProcessManager::UpdateThresholdEffect(Profile* profile, bool show, float amount, int clip,
                                               float range) {
  auto* effect = ShownEffect<Threshold>(profile, show);
  if (effect == nullptr) return;
  effect->amount.Override(amount);
  effect->clip.Override(clip);
  effect->range.Override(range);
}

// No count of starts is kept, so calls do not nest: one EndPostProcess switches the flag off
// however many starts came before.
void PostProcessManager::StartPostProcess(engine::Camera* camera) {
  SetPostProcessing(camera, true);
}

void PostProcessManager::EndPostProcess(engine::Camera* camera) {
  SetPostProcessing(camera, false);
}

// The parameter written is skipIterations, and there is no matching getter in this class.
void PostProcessManager::SetBloomIterations(Profile* profile, int value) {
  if (auto* bloom = HeldEffect<render::Bloom>(profile)) bloom->skipIterations.Override(value);
}

// An answer of 0 is ambiguous: the effect may be missing, or held with intensity 0.
float PostProcessManager::GetBloomIntensity(Profile* profile) {
  auto* bloom = HeldEffect<render::Bloom>(profile);
  return bloom != nullptr ? bloom->intensity.value() : 0;
}

// A value set while the profile has no bloom is lost, not kept for later; the effect has to be
// added first.
void PostProcessManager::SetBloomIntensity(Profile* profile, float value) {
  if (auto* bloom = HeldEffect<render::Bloom>(profile)) bloom->intensity.Override(value);
}

float PostProcessManager::GetBloomScatter(Profile* profile) {
  auto* bloom = HeldEffect<render::Bloom>(profile);
  return bloom != nullptr ? bloom->scatter.value() : 0;
}

// The stored value can differ from the argument: 1.5 reads back as 1.
void PostProcessManager::SetBloomScatter(Profile* profile, float value) {
  if (auto* bloom = HeldEffect<render::Bloom>(profile)) bloom->scatter.Override(value);
}

// Negative exposures are valid, -1 reads back as -1, so the 0 for a missing effect is not a lower
// bound.
float PostProcessManager::GetColorAdjustmentsPostExposure(Profile* profile) {
  auto* adjustments = HeldEffect<render::ColorAdjustments>(profile);
  return adjustments != nullptr ? adjustments->postExposure.value() : 0;
}

void PostProcessManager::SetColorAdjustmentsPostExposure(Profile* profile, float value) {
  if (auto* adjustments = HeldEffect<render::ColorAdjustments>(profile)) {
    adjustments->postExposure.Override(value);
  }
}

float PostProcessManager::GetColorAdjustmentsContrast(Profile* profile) {
  auto* adjustments = HeldEffect<render::ColorAdjustments>(profile);
  return adjustments != nullptr ? adjustments->contrast.value() : 0;
}

// Contrast is limited by its parameter: 150 is stored as 100.
void PostProcessManager::SetColorAdjustmentsContrast(Profile* profile, float value) {
  if (auto* adjustments = HeldEffect<render::ColorAdjustments>(profile)) {
    adjustments->contrast.Override(value);
  }
}

}  // namespace Mox::Dravel
