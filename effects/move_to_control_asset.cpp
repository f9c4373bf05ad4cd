/*
 * Creates the behaviour that plays a move-to clip. The lists are copied into it, so later changes
 * to the asset do not reach an existing instance.
 */
#include "effects/move_to_control_asset.h"

#include <memory>

#include "effects/move_to_control_behaviour.h"
#include "platform/sequencer/graph.h"

namespace Vexel {

sequencer::ClipInstance& MoveToControlAsset::CreateInstance(sequencer::Graph& graph,
                                                            engine::GameObject* /*owner*/) {
  return graph.CreateInstance(
      std::make_unique<MoveToControlBehaviour>(transform.get(), startPosList, destPosList));
}

}  // namespace Vexel
