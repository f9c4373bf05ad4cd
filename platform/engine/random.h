#pragma once

#include <cstdint>
#include <vector>

// The engine's random numbers: a seeded generator that gives the same sequence on every
// platform, and a script of values tests can put in front of it. Process-wide; main thread only.
namespace engine {

class Random {
 public:
  static constexpr std::uint32_t kDefaultSeed = 5489u;

  // In [0, 1], both ends included.
  static float value();
  // In [min, maxExclusive); min when the range is empty.
  static int Range(int min, int maxExclusive);
  // In [min, maxInclusive].
  static float Range(float min, float maxInclusive);
  static void InitState(int seed);

  // The next draws take these values (each in [0, 1]) in order, then the generator resumes.
  // Both Range forms draw through the same source, so a script steers them too.
  static void Script(std::vector<float> values);

  static void Reset();
};

}  // namespace engine
