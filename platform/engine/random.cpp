#include "platform/engine/random.h"

#include <algorithm>
#include <deque>
#include <random>

namespace engine {
namespace {

struct RandomState {
  std::mt19937 generator{Random::kDefaultSeed};
  std::deque<float> scripted;
};

RandomState& state() {
  static RandomState instance;
  return instance;
}

// Built from the raw 32-bit output rather than a standard distribution, whose results differ
// between standard libraries.
double nextUnit() {
  auto& random = state();
  if (!random.scripted.empty()) {
    double scripted = std::clamp(random.scripted.front(), 0.0f, 1.0f);
    random.scripted.pop_front();
    return scripted;
  }
  return static_cast<double>(random.generator()) / static_cast<double>(std::mt19937::max());
}

}  // namespace

float Random::value() {
  return static_cast<float>(nextUnit());
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  auto span = static_cast<std::int64_t>(maxExclusive) - min;
  // A draw of exactly 1 would land on maxExclusive itself.
  auto offset =
      std::min(static_cast<std::int64_t>(nextUnit() * static_cast<double>(span)), span - 1);
  return static_cast<int>(min + offset);
}

float Random::Range(float min, float maxInclusive) {
  return min + (maxInclusive - min) * value();
}

void Random::InitState(int seed) {
  state().generator.seed(static_cast<std::uint32_t>(seed));
}

void Random::Script(std::vector<float> values) {
  state().scripted.assign(values.begin(), values.end());
}

void Random::Reset() {
  state() = RandomState{};
}

}  // namespace engine
