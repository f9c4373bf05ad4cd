#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>

#include "platform/engine/math.h"

namespace render {

// One setting of a volume component, with the flag that says whether a profile's value takes
// part in the blend. Main thread only.
class VolumeParameter {
 public:
  virtual ~VolumeParameter() = default;
  VolumeParameter(const VolumeParameter&) = delete;
  VolumeParameter& operator=(const VolumeParameter&) = delete;

  bool overrideState() const { return overrideState_; }
  void SetOverrideState(bool state) { overrideState_ = state; }

  // Moves this stack parameter toward `other` (a parameter of the same kind) by t in [0, 1]:
  // floats, vectors and colours interpolate, other kinds take the value when t > 0.
  virtual void BlendToward(const VolumeParameter& other, float t) = 0;
  // Takes the value of `other` (same kind) as it is stored, bypassing any clamp.
  virtual void CopyValueFrom(const VolumeParameter& other) = 0;

 protected:
  explicit VolumeParameter(bool overrideState) : overrideState_(overrideState) {}

 private:
  bool overrideState_;
};

namespace detail {

inline float Interpolate(float a, float b, float t) {
  return std::lerp(a, b, t);
}
inline engine::Vector2 Interpolate(engine::Vector2 a, engine::Vector2 b, float t) {
  return {Interpolate(a.x, b.x, t), Interpolate(a.y, b.y, t)};
}
inline engine::Color Interpolate(engine::Color a, engine::Color b, float t) {
  return {Interpolate(a.r, b.r, t), Interpolate(a.g, b.g, t), Interpolate(a.b, b.b, t),
          Interpolate(a.a, b.a, t)};
}

template <class T>
concept Interpolated = requires(T a, T b, float t) {
  { Interpolate(a, b, t) } -> std::same_as<T>;
};

}  // namespace detail

// A parameter holding a T. Constructors store the value as given; setters of clamped kinds keep
// it in range. The blend writes the stored value directly, from values that already passed a
// setter or are defaults.
template <class T>
class VolumeParameterOf : public VolumeParameter {
 public:
  using ValueType = T;

  const T& value() const { return value_; }
  virtual void SetValue(T value) { value_ = value; }
  // Marks the parameter overridden and sets its value.
  void Override(T value) {
    SetOverrideState(true);
    SetValue(value);
  }

  void BlendToward(const VolumeParameter& other, float t) override {
    const T& target = static_cast<const VolumeParameterOf&>(other).value_;
    if constexpr (detail::Interpolated<T>) {
      value_ = detail::Interpolate(value_, target, t);
    } else if (t > 0) {
      value_ = target;
    }
  }
  void CopyValueFrom(const VolumeParameter& other) override {
    value_ = static_cast<const VolumeParameterOf&>(other).value_;
  }

 protected:
  VolumeParameterOf(T value, bool overrideState) : VolumeParameter(overrideState), value_(value) {}

  T value_;
};

class FloatParameter : public VolumeParameterOf<float> {
 public:
  explicit FloatParameter(float value, bool overrideState = false)
      : VolumeParameterOf(value, overrideState) {}
};

class ClampedFloatParameter : public VolumeParameterOf<float> {
 public:
  ClampedFloatParameter(float value, float min, float max, bool overrideState = false)
      : VolumeParameterOf(value, overrideState), min(min), max(max) {}
  void SetValue(float value) override { value_ = std::clamp(value, min, max); }

  const float min;
  const float max;
};

// A float with a lower bound only.
class MinFloatParameter : public VolumeParameterOf<float> {
 public:
  MinFloatParameter(float value, float min, bool overrideState = false)
      : VolumeParameterOf(value, overrideState), min(min) {}
  void SetValue(float value) override { value_ = std::max(value, min); }

  const float min;
};

class ClampedIntParameter : public VolumeParameterOf<int> {
 public:
  ClampedIntParameter(int value, int min, int max, bool overrideState = false)
      : VolumeParameterOf(value, overrideState), min(min), max(max) {}
  void SetValue(int value) override { value_ = std::clamp(value, min, max); }

  const int min;
  const int max;
};

class Vector2Parameter : public VolumeParameterOf<engine::Vector2> {
 public:
  explicit Vector2Parameter(engine::Vector2 value, bool overrideState = false)
      : VolumeParameterOf(value, overrideState) {}
};

class ColorParameter : public VolumeParameterOf<engine::Color> {
 public:
  explicit ColorParameter(engine::Color value, bool overrideState = false)
      : VolumeParameterOf(value, overrideState) {}
};

}  // namespace render
