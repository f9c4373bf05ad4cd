/*
 * Reads, orders and evaluates keyframe curves. Both ways of adding keys keep them sorted by time,
 * which Evaluate needs for its binary search.
 */
#include "platform/engine/animation_curve.h"

#include <algorithm>

namespace engine {
namespace {

bool Earlier(const Keyframe& a, const Keyframe& b) {
  return a.time < b.time;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
  SetKeys(std::move(keys));
}

bool AnimationCurve::FromJson(const nlohmann::json& description, AnimationCurve& curve,
                              std::string& error) {
  const auto keys = description.is_object() ? description.find("keys") : description.end();
  if (keys == description.end() || !keys->is_array()) {
    error = "a curve is {\"keys\": [[time, value, inTangent, outTangent], ...]}";
    return false;
  }
  // Collected apart from `curve`, so a bad key midway leaves the caller's curve unchanged.
  std::vector<Keyframe> read;
  for (const nlohmann::json& key : *keys) {
    const bool numbers =
        key.is_array() && key.size() == 4 &&
        std::all_of(key.begin(), key.end(), [](const nlohmann::json& n) { return n.is_number(); });
    if (!numbers) {
      error = "a curve key is [time, value, inTangent, outTangent]";
      return false;
    }
    read.push_back(
        {key[0].get<float>(), key[1].get<float>(), key[2].get<float>(), key[3].get<float>()});
  }
  curve.SetKeys(std::move(read));
  return true;
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
  // Stable, so keys at the same time keep their given order; two of them make a step.
  std::stable_sort(keys.begin(), keys.end(), Earlier);
  keys_ = std::move(keys);
}

int AnimationCurve::AddKey(Keyframe key) {
  const auto place = std::upper_bound(keys_.begin(), keys_.end(), key, Earlier);
  return static_cast<int>(keys_.insert(place, key) - keys_.begin());
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  // Written negated so that a time that is not a number holds the first key, never reads past the
  // keys.
  if (!(time > keys_.front().time)) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // The checks above put `time` strictly between the first and last keys, so `next` has a key
  // before it and is not the end. It is also strictly later than `time`, which keeps the span
  // above zero.
  const auto next = std::upper_bound(keys_.begin(), keys_.end(), Keyframe{time}, Earlier);
  const Keyframe& a = *(next - 1);
  const Keyframe& b = *next;
  const float span = b.time - a.time;
  const float s = (time - a.time) / span;
  const float s2 = s * s;
  const float s3 = s2 * s;
  // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor `span`. With
  // flat keys 0 at time 0 and 10 at time 2, time 1 gives s = 0.5 and a value of 5.
  return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * span * a.outTangent +
         (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * span * b.inTangent;
}

}  // namespace engine
