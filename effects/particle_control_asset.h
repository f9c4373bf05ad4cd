#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"
#include "platform/sequencer/clip_asset.h"

namespace Vexel {

// A particle track's clip: shows a copy of the template under the track's target.
class ParticleControlAsset : public sequencer::ClipAsset {
 public:
  // A generated seed lies in [1, maxRandInt).
  static constexpr std::int32_t maxRandInt = 10000;

  // Authored; 0 asks for a generated one when the asset loads.
  std::uint32_t particleRandomSeed = 0;
  // The template's root; its object name is the particle name the unit registers it under.
  engine::Ref<engine::Transform> transform;
  // Authored; the behaviour takes the name from the template instead.
  std::string particleName;
  // Where the copy sits under the target; scripts move it through the unit.
  engine::Vector3 pos;

  void OnLoaded() override;
  // A ParticleControlBehaviour with the template's name and the position.
  sequencer::ClipInstance& CreateInstance(sequencer::Graph& graph,
                                          engine::GameObject* owner) override;
};

}  // namespace Vexel
