#pragma once

#include "platform/render/volume_component.h"
#include "platform/render/volume_parameter.h"

namespace render {

// The pipeline's own bloom settings (the stand-in draws no bloom; the values are kept).
class Bloom final : public VolumeComponent {
 public:
  Bloom() { DeclareParameters({&skipIterations, &intensity, &scatter}); }

  // How many of the smallest blur iterations are left out.
  ClampedIntParameter skipIterations{1, 0, 16};
  MinFloatParameter intensity{0, 0};
  ClampedFloatParameter scatter{0.7f, 0, 1};
};

// The pipeline's own colour adjustments (kept, not applied).
class ColorAdjustments final : public VolumeComponent {
 public:
  ColorAdjustments() { DeclareParameters({&postExposure, &contrast}); }

  FloatParameter postExposure{0};
  ClampedFloatParameter contrast{0, -100, 100};
};

// Registers both with the stack's component types.
void RegisterBuiltinEffects();

}  // namespace render
