/*
 * Gives each clip instance a newly made behaviour and hands its ownership to the graph, so
 * instances share no director state.
 */
#include "effects/effect_control_asset.h"

#include <memory>

#include "effects/effect_control_behaviour.h"
#include "platform/sequencer/graph.h"

namespace Vexel {

sequencer::ClipInstance& EffectControlAsset::CreateInstance(sequencer::Graph& graph,
                                                            engine::GameObject* /*owner*/) {
  return graph.CreateInstance(std::make_unique<EffectControlBehaviour>());
}

}  // namespace Vexel
