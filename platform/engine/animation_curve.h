#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// One key of a curve: a value at a time, with the slopes arriving at and leaving it.
struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;

  friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

// An authored curve: cubic Hermite between neighbouring keys (the leaving key's out-tangent and
// the arriving key's in-tangent, scaled by the segment's length), the first or last value
// outside the keys, 0 without keys. Keys are kept in time order. A plain value.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // {"keys": [[time, value, inTangent, outTangent], ...]}; false with `error` set when the
  // description has another shape.
  static bool FromJson(const nlohmann::json& description, AnimationCurve& curve,
                       std::string& error);

  float Evaluate(float time) const;
  // The index the key got.
  int AddKey(Keyframe key);
  const std::vector<Keyframe>& keys() const { return keys_; }
  void SetKeys(std::vector<Keyframe> keys);
  int length() const { return static_cast<int>(keys_.size()); }

  friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
