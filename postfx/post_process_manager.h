#pragma once

#include <memory>
#include <string_view>

#include "platform/engine/camera.h"
#include "platform/engine/math.h"
#include "platform/engine/render_texture.h"
#include "platform/render/volume_profile.h"
#include "ui/toolkit/g_loader.h"
#include "ui/toolkit/n_texture.h"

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
//
// The frame capture: StartCaptureFrame arms it, and the frame pass copies the first final-target
// camera's colour target of the next frame into `texture` and disarms it. The texture has the
// UI's logical size: the screen over the UI scale factor (a factor that is not a finite number
// above 0 counts as 1), each side divided in single precision, clamped to 1..16384 and truncated.
// It is made once and kept, at that size, until DestroyFrameTexture; a render texture destroyed
// elsewhere counts as none, so the next capture makes a new one. Main thread only: the flags and
// the texture are plain statics shared with the render loop.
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

  // The capture texture, or null; and its wrapper for the UI, or null. Scripts may set both.
  static engine::RenderTexture* texture() { return texture_.get(); }
  static void SetTexture(engine::RenderTexture* texture) { texture_ = texture; }
  static const std::shared_ptr<Loomkit::NTexture>& nTexture() { return nTexture_; }
  static void SetNTexture(std::shared_ptr<Loomkit::NTexture> texture) {
    nTexture_ = std::move(texture);
  }
  // Whether the capture is armed.
  static bool captureFrame() { return captureFrame_; }

  static void StartCaptureFrame() { captureFrame_ = true; }
  static void StopCaptureFrame() { captureFrame_ = false; }
  // Makes the texture (ARGB32, no depth) and its wrapper (the whole texture as region, UV
  // rectangle (0, 0, 1, 1)) unless there is a texture.
  static void GenerateFrameTexture();
  // With a texture: releases it and drops it, then disposes and drops the wrapper when there is
  // one. Without a texture: nothing.
  static void DestroyFrameTexture();
  // Shows the wrapper (null before any capture) in the loader, sized to it; nothing for a null
  // loader.
  static void ShowFrame(Loomkit::GLoader* loader);

 private:
  static inline engine::Ref<engine::RenderTexture> texture_;
  static inline std::shared_ptr<Loomkit::NTexture> nTexture_;
  static inline bool captureFrame_ = false;
};

}  // namespace Mox::Dravel
