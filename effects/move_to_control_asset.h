#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/transform.h"
#include "platform/sequencer/clip_asset.h"

namespace Vexel {

// A move-to track's clip: flies one copy of the template from each start object to the
// destination object of the same place. Scripts hand the objects over through the unit.
class MoveToControlAsset : public sequencer::ClipAsset {
 public:
  // The template's root; its object name is the template name.
  engine::Ref<engine::Transform> transform;
  std::vector<engine::Ref<engine::Transform>> startPosList;
  std::vector<engine::Ref<engine::Transform>> destPosList;
  // How many start objects the lists were given with.
  std::int32_t count = 0;
};

}  // namespace Vexel
