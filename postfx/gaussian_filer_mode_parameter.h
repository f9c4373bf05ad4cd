#pragma once

#include "platform/engine/texture.h"
#include "platform/render/volume_parameter.h"

namespace Mox::Dravel {

// The texture filter mode of the Gaussian blur.
class GaussianFilerModeParameter final : public render::VolumeParameterOf<engine::FilterMode> {
 public:
  explicit GaussianFilerModeParameter(engine::FilterMode value, bool overrideState = false)
      : VolumeParameterOf(value, overrideState) {}
};

}  // namespace Mox::Dravel
