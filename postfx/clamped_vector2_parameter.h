#pragma once

#include <algorithm>

#include "platform/engine/math.h"
#include "platform/render/volume_parameter.h"

namespace Mox::Dravel {

// A 2D vector whose axes are each kept within the same [min, max] by every write through the
// parameter; the constructor stores its value as given.
class ClampedVector2Parameter final : public render::VolumeParameterOf<engine::Vector2> {
 public:
  ClampedVector2Parameter(engine::Vector2 value, float min, float max, bool overrideState = false)
      : VolumeParameterOf(value, overrideState), min(min), max(max) {}

  void SetValue(engine::Vector2 value) override {
    value_ = {std::clamp(value.x, min, max), std::clamp(value.y, min, max)};
  }

  float min;
  float max;
};

}  // namespace Mox::Dravel
