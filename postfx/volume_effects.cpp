/*
 * Adds the effect classes, one call for each, to the component types kept by the volume stack. It
 * touches no reflection registry; RegisterPostfxTypes calls it and separately makes the same
 * classes reachable by name.
 */
#include "postfx/volume_effects.h"

namespace Mox::Dravel {

// The class is a template argument, so the list cannot be a loop over values and a new effect
// needs its own line.
void RegisterVolumeEffects() {
  render::VolumeComponentTypes::Register<CartoonMotionBlur>();
  render::VolumeComponentTypes::Register<ChromaticDispersion>();
  render::VolumeComponentTypes::Register<DistortionTwirl>();
  render::VolumeComponentTypes::Register<DitherPattern>();
  render::VolumeComponentTypes::Register<FilterDistortionRing>();
  render::VolumeComponentTypes::Register<GaussianBlur>();
  render::VolumeComponentTypes::Register<Invert>();
  render::VolumeComponentTypes::Register<Manga1>();
  render::VolumeComponentTypes::Register<Manga2>();
  render::VolumeComponentTypes::Register<NoisePattern>();
  render::VolumeComponentTypes::Register<OldMovie>();
  render::VolumeComponentTypes::Register<RadialBlur>();
  render::VolumeComponentTypes::Register<RadialLine>();
  render::VolumeComponentTypes::Register<ScreenBroken>();
  render::VolumeComponentTypes::Register<SpeedLine>();
  render::VolumeComponentTypes::Register<Threshold>();
}

}  // namespace Mox::Dravel
