#pragma once

#include <cstdint>
#include <string>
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
  // Authored; the behaviour takes the name from the template instead.
  std::string prefabName;
  double startTime = 0;
  double endTime = 0;
  std::vector<engine::Ref<engine::Transform>> startPosList;
  std::vector<engine::Ref<engine::Transform>> destPosList;
  // How many start objects the lists were given with.
  std::int32_t count = 0;

  // A MoveToControlBehaviour with the template and the lists as they are now.
  sequencer::ClipInstance& CreateInstance(sequencer::Graph& graph,
                                          engine::GameObject* owner) override;
};

}  // namespace Vexel
