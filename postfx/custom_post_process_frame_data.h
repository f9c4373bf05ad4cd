#pragma once

#include <string>

#include "platform/engine/object.h"
#include "platform/engine/shader.h"

namespace Mox::Dravel {

// The frame capture's data asset, authored with the renderer asset: the shader of its blur (no
// step of the capture uses it). Main thread only.
class CustomPostProcessFrameData final : public engine::Object {
 public:
  struct Shaders {
    engine::Ref<engine::Shader> blur;
  };

  explicit CustomPostProcessFrameData(std::string name = {}) : Object(std::move(name)) {}

  Shaders shaders;
};

}  // namespace Mox::Dravel
