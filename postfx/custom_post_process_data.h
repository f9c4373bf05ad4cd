#pragma once

#include "platform/engine/object.h"
#include "platform/engine/shader.h"

namespace Mox::Dravel {

// The data asset naming the shader of each of the sixteen effects, authored with the renderer
// asset. Main thread only.
class CustomPostProcessData final : public engine::Object {
 public:
  struct Shaders {
    engine::Ref<engine::Shader> gaussianBlur;
    engine::Ref<engine::Shader> radialLine;
    engine::Ref<engine::Shader> speedLine;
    engine::Ref<engine::Shader> threshold;
    engine::Ref<engine::Shader> ditherPattern;
    engine::Ref<engine::Shader> noisePattern;
    engine::Ref<engine::Shader> radialBlur;
    engine::Ref<engine::Shader> chromaticDispersion;
    engine::Ref<engine::Shader> invert;
    engine::Ref<engine::Shader> distortionTwirl;
    engine::Ref<engine::Shader> manga1;
    engine::Ref<engine::Shader> manga2;
    engine::Ref<engine::Shader> screenBroken;
    engine::Ref<engine::Shader> oldMovie;
    engine::Ref<engine::Shader> cartoonMotionBlur;
    engine::Ref<engine::Shader> filterDistortionRing;
  };

  explicit CustomPostProcessData(std::string name = {}) : Object(std::move(name)) {}

  Shaders shaders;
};

}  // namespace Mox::Dravel
