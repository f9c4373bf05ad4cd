#pragma once

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"
#include "platform/sequencer/clip_asset.h"

namespace Vexel {

// A particle track's clip: shows a copy of the template under the track's target.
class ParticleControlAsset : public sequencer::ClipAsset {
 public:
  // The template's root; its object name is the particle name the unit registers it under.
  engine::Ref<engine::Transform> transform;
  // Where the copy sits under the target; scripts move it through the unit.
  engine::Vector3 pos;
};

}  // namespace Vexel
