/*
 * Holds the settings of the screen effects and the test of whether an effect applies; there is no
 * drawing code here. A constructor hands the addresses of its parameter fields to the base class,
 * through which code that does not know the concrete type can walk them. The order in that list is
 * the one that counts, and it must match the reflection entries, since the tests compare both by
 * position. RegisterVolumeEffects then makes the classes known to the stack.
 */
#pragma once

#include "platform/render/post_process_component.h"
#include "platform/render/volume_component.h"
#include "platform/render/volume_parameter.h"
#include "postfx/clamped_vector2_parameter.h"
#include "postfx/gaussian_filer_mode_parameter.h"

namespace Mox::Dravel {

// The sixteen full-screen effects as volume components. Each is active when its flag is set and
// its strength (`amount`, `indensity` for the Gaussian blur) is not 0, so every effect starts
// inactive. Parameters are declared, and blended, in the order below; none starts overridden.
// Main thread only.

class CartoonMotionBlur final : public render::VolumeComponent,
                                public render::IPostProcessComponent {
 public:
  // The fields below are already built when the constructor body runs, so these addresses point at
  // finished parameters. The base keeps the pointers, which ties the list to this very object. A
  // parameter left out of the list would still compile and could be set directly, but it would be
  // absent from parameters().
  CartoonMotionBlur() { DeclareParameters({&angle, &distort, &amount}); }

  // `active` starts true, so a new effect is held back by its strength alone. Setting amount to
  // 0.5 makes this true; clearing active makes it false again with amount still at 0.5. The
  // override state is not consulted.
  bool IsActive() const override { return active && amount.value() != 0; }
  bool IsTileCompatible() const override { return false; }

  // The braces give the default, the lower limit and the upper limit: here 0 within 0..360. An
  // unclamped parameter such as distort takes its default alone.
  render::ClampedFloatParameter angle{0, 0, 360};
  render::FloatParameter distort{-20};
  render::ClampedFloatParameter amount{0, 0, 1};
};

class ChromaticDispersion final : public render::VolumeComponent,
                                  public render::IPostProcessComponent {
 public:
  ChromaticDispersion() { DeclareParameters({&center, &blur, &amount, &executeTimes}); }

  bool IsActive() const override { return active && amount.value() != 0; }
  bool IsTileCompatible() const override { return false; }

  // The inner braces are the default point; the one pair of limits, 0 and 1, serves both axes, and
  // the setter clamps each axis on its own. The constructor does not clamp, so a default outside
  // the limits would stay until the next write.
  ClampedVector2Parameter center{{0.5f, 0.5f}, 0, 1};
  // The limits lie evenly about 0, so both signs are within range.
  render::ClampedFloatParameter blur{10, -20, 20};
  render::ClampedFloatParameter amount{0, 0, 1};
  // The lower limit is 1, so this setting has no zero that would turn the effect off; that is left
  // to amount.
  render::ClampedIntParameter executeTimes{2, 1, 4};
};

class DistortionTwirl final : public render::VolumeComponent, public render::IPostProcessComponent {
 public:
  DistortionTwirl() { DeclareParameters({&center, &offset, &strength, &spherize, &amount}); }

  bool IsActive() const override { return active && amount.value() != 0; }
  bool IsTileCompatible() const override { return false; }

  ClampedVector2Parameter center{{0.5f, 0.5f}, 0, 1};
  render::Vector2Parameter offset{{0, 0}};
  // strength and spherize have no limits, so either may be negative, as the default spherize is.
  // Despite its name, strength plays no part in IsActive: with strength 0 and amount 0.5 the
  // effect still counts as active.
  render::FloatParameter strength{2};
  render::FloatParameter spherize{-2};
  render::ClampedFloatParameter amount{0, 0, 1};
};

class DitherPattern final : public render::VolumeComponent, public render::IPostProcessComponent {
 public:
  DitherPattern() { DeclareParameters({&clip, &range, &saturation, &ditherSize, &amount}); }

  bool IsActive() const override { return active && amount.value() != 0; }
  bool IsTileCompatible() const override { return false; }

  // The default equals the upper limit, which stops just short of 1.
  render::ClampedFloatParameter clip{0.9999f, 0, 0.9999f};
  render::ClampedFloatParameter range{0.5f, 0, 1};
  render::ClampedFloatParameter saturation{0, 0, 1};
  render::ClampedIntParameter ditherSize{1, 1, 8};
  render::ClampedFloatParameter amount{0, 0, 1};
};

class FilterDistortionRing final : public render::VolumeComponent,
                                   public render::IPostProcessComponent {
 public:
  FilterDistortionRing() { DeclareParameters({&center, &strength, &range, &amount}); }

  bool IsActive() const override { return active && amount.value() != 0; }
  bool IsTileCompatible() const override { return false; }

  ClampedVector2Parameter center{{0.5f, 0.5f}, 0, 1};
  render::FloatParameter strength{0.1f};
  // Unlike range in the other effects, this one reaches below zero.
  render::ClampedFloatParameter range{0.1f, -1, 1};
  render::ClampedFloatParameter amount{0, 0, 1};
};

class GaussianBlur final : public render::VolumeComponent, public render::IPostProcessComponent {
 public:
  GaussianBlur() { DeclareParameters({&filterMode, &blurCount, &downSample, &indensity}); }

  // Tests indensity, since this effect has no amount. blurCount and downSample cannot stand in for
  // it: their lower limit is 1.
  bool IsActive() const override { return active && indensity.value() != 0; }
  bool IsTileCompatible() const override { return false; }

  // An enum choice and not a quantity, so it takes a default and no limits.
  GaussianFilerModeParameter filterMode{engine::FilterMode::Bilinear};
  render::ClampedIntParameter blurCount{1, 1, 4};
  render::ClampedIntParameter downSample{1, 1, 4};
  // Runs to 20, so 1 is not the top of the scale as it is for amount in the other effects.
  render::ClampedFloatParameter indensity{0, 0, 20};
};

class Invert final : public render::VolumeComponent, public render::IPostProcessComponent {
 public:
  Invert() { DeclareParameters({&center, &amount}); }

  bool IsActive() const override { return active && amount.value() != 0; }
  bool IsTileCompatible() const override { return false; }

  ClampedVector2Parameter center{{0.5f, 0.5f}, 0, 1};
  render::ClampedFloatParameter amount{0, 0, 1};
};

class Manga1 final : public render::VolumeComponent, public render::IPostProcessComponent {
 public:
  Manga1() { DeclareParameters({&center, &density, &speed, &distort, &range, &amount}); }

  bool IsActive() const override { return active && amount.value() != 0; }
  bool IsTileCompatible() const override { return false; }

  ClampedVector2Parameter center{{0.5f, 0.5f}, 0, 1};
  // Both components are unclamped, and their defaults lie a factor of 1000 apart, so the order of
  // the two matters.
  render::Vector2Parameter density{{2, 2000}};
  render::FloatParameter speed{-2};
  render::FloatParameter distort{-50};
  // The lower limit is 0.0001 and not 0, which keeps zero outside the allowed range.
  render::ClampedFloatParameter range{0.1f, 0.0001f, 1};
  render::ClampedFloatParameter amount{0, 0, 1};
};

class Manga2 final : public render::VolumeComponent, public render::IPostProcessComponent {
 public:
  Manga2() { DeclareParameters({&angle, &density, &speed, &distort, &range, &amount}); }

  bool IsActive() const override { return active && amount.value() != 0; }
  bool IsTileCompatible() const override { return false; }

  // Takes the place that center has in Manga1. The parameters after it have the same names, kinds
  // and order there, but the default of distort differs: -20 here, -50 in Manga1.
  render::ClampedFloatParameter angle{0, 0, 360};
  render::Vector2Parameter density{{2, 2000}};
  render::FloatParameter speed{-2};
  render::FloatParameter distort{-20};
  render::ClampedFloatParameter range{0.1f, 0.0001f, 1};
  render::ClampedFloatParameter amount{0, 0, 1};
};

class NoisePattern final : public render::VolumeComponent, public render::IPostProcessComponent {
 public:
  NoisePattern() { DeclareParameters({&clip, &range, &level, &saturation, &amount}); }

  bool IsActive() const override { return active && amount.value() != 0; }
  bool IsTileCompatible() const override { return false; }

  render::ClampedFloatParameter clip{0.9999f, 0, 0.9999f};
  render::ClampedFloatParameter range{0.5f, 0, 1};
  render::ClampedFloatParameter level{0.1f, 0, 1};
  render::ClampedFloatParameter saturation{0, 0, 1};
  render::ClampedFloatParameter amount{0, 0, 1};
};

class OldMovie final : public render::VolumeComponent, public render::IPostProcessComponent {
 public:
  OldMovie() { DeclareParameters({&amount}); }

  bool IsActive() const override { return active && amount.value() != 0; }
  bool IsTileCompatible() const override { return false; }

  render::ClampedFloatParameter amount{0, 0, 1};
};

class RadialBlur final : public render::VolumeComponent, public render::IPostProcessComponent {
 public:
  RadialBlur() { DeclareParameters({&center, &blur, &times, &amount}); }

  bool IsActive() const override { return active && amount.value() != 0; }
  bool IsTileCompatible() const override { return false; }

  ClampedVector2Parameter center{{0.5f, 0.5f}, 0, 1};
  render::ClampedFloatParameter blur{10, -20, 20};
  // Starts at 4 and allows up to 16, while executeTimes in ChromaticDispersion starts at 2 and
  // stops at 4.
  render::ClampedIntParameter times{4, 1, 16};
  render::ClampedFloatParameter amount{0, 0, 1};
};

class RadialLine final : public render::VolumeComponent, public render::IPostProcessComponent {
 public:
  RadialLine() { DeclareParameters({&color, &center, &density, &speed, &range, &amount}); }

  bool IsActive() const override { return active && amount.value() != 0; }
  bool IsTileCompatible() const override { return false; }

  // The default is opaque white, with the four channels at 1.
  render::ColorParameter color{{1, 1, 1, 1}};
  ClampedVector2Parameter center{{0.5f, 0.5f}, 0, 1};
  render::Vector2Parameter density{{1, 500}};
  render::FloatParameter speed{0.1f};
  // Stops at 0.5, whereas range in SpeedLine runs to 10, so a value cannot simply be carried from
  // one effect to the other.
  render::ClampedFloatParameter range{0.1f, 0, 0.5f};
  render::ClampedFloatParameter amount{0, 0, 1};
};

class ScreenBroken final : public render::VolumeComponent, public render::IPostProcessComponent {
 public:
  ScreenBroken() { DeclareParameters({&center, &density, &strength, &spherize, &amount}); }

  bool IsActive() const override { return active && amount.value() != 0; }
  bool IsTileCompatible() const override { return false; }

  ClampedVector2Parameter center{{0.5f, 0.5f}, 0, 1};
  render::Vector2Parameter density{{2, 32}};
  // Not the value that IsActive tests; that is amount, so strength may be 0 or negative in an
  // active effect.
  render::FloatParameter strength{-1};
  render::FloatParameter spherize{1.5f};
  render::ClampedFloatParameter amount{0, 0, 1};
};

class SpeedLine final : public render::VolumeComponent, public render::IPostProcessComponent {
 public:
  SpeedLine() { DeclareParameters({&color, &density, &speed, &offset, &angle, &range, &amount}); }

  bool IsActive() const override { return active && amount.value() != 0; }
  bool IsTileCompatible() const override { return false; }

  render::ColorParameter color{{1, 1, 1, 1}};
  render::Vector2Parameter density{{1, 500}};
  render::FloatParameter speed{1};
  // The default 1 lies midway between the limits.
  render::ClampedFloatParameter offset{1, 0, 2};
  render::ClampedFloatParameter angle{0, 0, 360};
  render::ClampedFloatParameter range{2, 0, 10};
  render::ClampedFloatParameter amount{0, 0, 1};
};

class Threshold final : public render::VolumeComponent, public render::IPostProcessComponent {
 public:
  Threshold() { DeclareParameters({&clip, &range, &amount}); }

  bool IsActive() const override { return active && amount.value() != 0; }
  bool IsTileCompatible() const override { return false; }

  // An integer within 0..1 has just two settings; it starts at the upper one.
  render::ClampedIntParameter clip{1, 0, 1};
  render::ClampedFloatParameter range{0.5f, 0, 1};
  render::ClampedFloatParameter amount{0, 0, 1};
};

// Registers the sixteen with the stack's component types.
void RegisterVolumeEffects();

}  // namespace Mox::Dravel
