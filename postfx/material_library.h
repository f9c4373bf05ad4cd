#pragma once

#include "platform/engine/material.h"
#include "postfx/custom_post_process_data.h"

namespace Mox::Dravel {

// One material per effect, made once from the data asset's shaders: none where the shader is
// null or not supported on the device, or when there is no data asset. The library destroys its
// materials with itself. Main thread only.
class MaterialLibrary {
 public:
  explicit MaterialLibrary(const CustomPostProcessData* data);
  ~MaterialLibrary();
  MaterialLibrary(const MaterialLibrary&) = delete;
  MaterialLibrary& operator=(const MaterialLibrary&) = delete;

  const engine::Ref<engine::Material> gaussianBlur;
  const engine::Ref<engine::Material> radialLine;
  const engine::Ref<engine::Material> speedLine;
  const engine::Ref<engine::Material> threshold;
  const engine::Ref<engine::Material> ditherPattern;
  const engine::Ref<engine::Material> noisePattern;
  const engine::Ref<engine::Material> radialBlur;
  const engine::Ref<engine::Material> chromaticDispersion;
  const engine::Ref<engine::Material> invert;
  const engine::Ref<engine::Material> distortionTwirl;
  const engine::Ref<engine::Material> manga1;
  const engine::Ref<engine::Material> manga2;
  const engine::Ref<engine::Material> screenBroken;
  const engine::Ref<engine::Material> oldMovie;
  const engine::Ref<engine::Material> cartoonMotionBlur;
  const engine::Ref<engine::Material> filterDistortionRing;
};

}  // namespace Mox::Dravel
