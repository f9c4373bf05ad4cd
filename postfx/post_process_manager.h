#pragma once

#include <string_view>

#include "platform/engine/camera.h"
#include "platform/engine/math.h"
#include "platform/render/volume_profile.h"

namespace Mox::Dravel {

// The scripts' switch for the sixteen volume effects, a camera's post-processing and two settings
// each of the pipeline's bloom and colour adjustments.
//
// Update operations: a null profile does nothing. With show true the effect is added when
// missing (every parameter overridden), switched on, and each value is set and marked
// overridden, through the parameter's clamp. With show false a present effect is switched off,
// keeping its values; a missing one is not added. Marking every set value overridden matters for
// an effect the profile held already without those overrides: its values would never reach the
// blend otherwise.
//
// Getters answer 0 for a null profile or one without the effect; setters then do nothing.
// Main thread only.
class PostProcessManager {
 public:
  static constexpr std::string_view kTypeName = "Mox.Dravel.PostProcessManager";

  using Profile = render::VolumeProfile;
  using Vector2 = engine::Vector2;
  using Color = engine::Color;

  static void UpdateCartoonMotionBlur(Profile* profile, bool show, float amount, float angle,
                                      float distort);
  static void UpdateChromaticDispersionEffect(Profile* profile, bool show, Vector2 center,
                                              float amount, float blur, int executeTimes);
  static void UpdateDistortionTwirl(Profile* profile, bool show, Vector2 center, Vector2 offset,
                                    float amount, float strength, float spherize);
  static void UpdateDitherPatternEffect(Profile* profile, bool show, float amount, float clip,
                                        float range, float saturation, int ditherSize);
  static void UpdateFilterDistortionRingEffect(Profile* profile, bool show, Vector2 center,
                                               float amount, float strength, float range);
  // filterModeIndex 0 is point, 2 trilinear, any other value bilinear.
  static void UpdateGaussianBlurEffect(Profile* profile, bool show, float indensity,
                                       int filterModeIndex, int blurCount, int downSample);
  static void UpdateInvertEffect(Profile* profile, bool show, Vector2 center, float amount);
  static void UpdateManga1(Profile* profile, bool show, Vector2 center, Vector2 density,
                           float amount, float speed, float distort, float range);
  static void UpdateManga2(Profile* profile, bool show, Vector2 density, float amount, float angle,
                           float speed, float distort, float range);
  static void UpdateNoisePatternEffect(Profile* profile, bool show, float amount, float clip,
                                       float range, float level, float saturation);
  static void UpdateOldMovie(Profile* profile, bool show, float amount);
  static void UpdateRadialBlurEffect(Profile* profile, bool show, Vector2 center, float amount,
                                     float blur, int times);
  static void UpdateRadialLineEffect(Profile* profile, bool show, Color color, Vector2 center,
                                     Vector2 density, float amount, float speed, float range);
  static void UpdateScreenBroken(Profile* profile, bool show, Vector2 center, Vector2 density,
                                 float amount, float strength, float spherize);
  static void UpdateSpeedLineEffect(Profile* profile, bool show, Color color, Vector2 density,
                                    float amount, float angle, float range, float speed,
                                    float offset);
  static void UpdateThresholdEffect(Profile* profile, bool show, float amount, int clip,
                                    float range);

  // Switch the post-processing flag of the camera's pipeline data; nothing for a camera counted
  // as none or one without the data.
  static void StartPostProcess(engine::Camera* camera);
  static void EndPostProcess(engine::Camera* camera);

  static void SetBloomIterations(Profile* profile, int value);
  static float GetBloomIntensity(Profile* profile);
  static void SetBloomIntensity(Profile* profile, float value);
  static float GetBloomScatter(Profile* profile);
  static void SetBloomScatter(Profile* profile, float value);
  static float GetColorAdjustmentsPostExposure(Profile* profile);
  static void SetColorAdjustmentsPostExposure(Profile* profile, float value);
  static float GetColorAdjustmentsContrast(Profile* profile);
  static void SetColorAdjustmentsContrast(Profile* profile, float value);
};

}  // namespace Mox::Dravel
