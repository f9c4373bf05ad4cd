/*
 * Seeds a particle tree by recursion: a system's children first, then the system itself, then its
 * sub-emitters. The seed counted up over the children is the one the system and its sub-emitters
 * build on, and seeding_ serves as the stack of systems not yet finished.
 */
#include "effects/particle_system_controller.h"

#include <algorithm>

#include "platform/engine/game_object.h"

namespace Vexel {

ParticleSystemController::ParticleSystemController(std::uint32_t seed,
                                                   engine::ParticleSystem* particleSystem) {
  SetParticleRandomSeed(particleSystem, seed);
}

void ParticleSystemController::SetParticleRandomSeed(engine::ParticleSystem* particleSystem,
                                                     std::uint32_t seed) {
  randomSeed = std::max<std::uint32_t>(1, seed);
  if (particleSystem == nullptr) return;
  seeding_.push_back(particleSystem);
  for (engine::Transform* child : particleSystem->transform()->children()) {
    // A child without a system uses up no seed, and the search does not go below it.
    if (auto* childSystem = child->gameObject()->GetComponent<engine::ParticleSystem>()) {
      seed = seed + 1;
      SetParticleRandomSeed(childSystem, seed);
    }
  }
  // Clearing removes particles born under the old seed.
  particleSystem->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
  particleSystem->SetUseAutoRandomSeed(true);
  if (particleSystem->useAutoRandomSeed()) {
    particleSystem->SetUseAutoRandomSeed(false);
    particleSystem->SetRandomSeed(seed);
  }
  for (int i = 0; i < particleSystem->subEmittersCount(); ++i) {
    engine::ParticleSystem* sub = particleSystem->GetSubEmitterSystem(i);
    if (std::find(seeding_.begin(), seeding_.end(), sub) != seeding_.end()) continue;
    // From 10 with two children, seed is 12 here, so sub-emitter 0 gets 13.
    SetParticleRandomSeed(sub, seed + 1 + static_cast<std::uint32_t>(i));
  }
  seeding_.pop_back();
}

}  // namespace Vexel
