#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/particle_system.h"

namespace Vexel {

// Gives a particle hierarchy fixed, distinct seeds from one number, so that it plays the same
// on every run: each child system the next seed in child order, the system the last of those,
// each sub-emitter the system's seed + 1 + its index. Main thread only.
class ParticleSystemController {
 public:
  ParticleSystemController(std::uint32_t randomSeed, engine::ParticleSystem* particleSystem);

  void SetParticleRandomSeed(engine::ParticleSystem* particleSystem, std::uint32_t seed);

  std::uint32_t randomSeed = 0;

 private:
  // The systems whose seeding is under way in this call: a sub-emitter leading back to one of
  // them is skipped, else the recursion would never end.
  std::vector<const engine::ParticleSystem*> seeding_;
};

}  // namespace Vexel
