/*
 * Registers Bloom first, then ColorAdjustments, as volume component types.
 */
#include "platform/render/builtin_effects.h"

namespace render {

void RegisterBuiltinEffects() {
  VolumeComponentTypes::Register<Bloom>();
  VolumeComponentTypes::Register<ColorAdjustments>();
}

}  // namespace render
