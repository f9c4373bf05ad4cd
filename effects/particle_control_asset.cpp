/*
 * Gives an unseeded particle clip a random seed on load and turns the clip into a running
 * behaviour.
 */
#include "effects/particle_control_asset.h"

#include <memory>

#include "effects/particle_control_behaviour.h"
#include "platform/engine/random.h"
#include "platform/sequencer/graph.h"

namespace Vexel {

void ParticleControlAsset::OnLoaded() {
  if (particleRandomSeed == 0) {
    // A generated seed is never 0, so it cannot be mistaken for the unset value.
    particleRandomSeed = static_cast<std::uint32_t>(engine::Random::Range(1, maxRandInt));
  }
}

sequencer::ClipInstance& ParticleControlAsset::CreateInstance(sequencer::Graph& graph,
                                                              engine::GameObject* /*owner*/) {
  const engine::Transform* root = transform.get();
  // A missing template yields an empty name, for which ProcessFrame looks up and requests nothing.
  return graph.CreateInstance(
      std::make_unique<ParticleControlBehaviour>(root != nullptr ? root->name() : "", pos));
}

}  // namespace Vexel
