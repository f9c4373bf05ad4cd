/*
 * Creates the runtime behaviour of a nested-effect clip and hands it over to the graph.
 */
#include "effects/playable_control_asset.h"

#include <memory>

#include "effects/playable_control_behaviour.h"
#include "platform/sequencer/graph.h"

namespace Vexel {

sequencer::ClipInstance& PlayableControlAsset::CreateInstance(sequencer::Graph& graph,
                                                              engine::GameObject* /*owner*/) {
  auto behaviour = std::make_unique<PlayableControlBehaviour>();
  // Init runs before the move below empties the pointer. The sequence argument is null because the
  // behaviour reads its sequence from the nested director.
  behaviour->Init(effectAsset.get(), isForbidden, graph.resolver(), nullptr);
  return graph.CreateInstance(std::move(behaviour));
}

}  // namespace Vexel
