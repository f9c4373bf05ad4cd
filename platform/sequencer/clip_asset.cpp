/*
 * Each call gives the graph a new do-nothing behaviour, whatever the owner.
 */
#include "platform/sequencer/clip_asset.h"

namespace sequencer {

ClipInstance& ClipAsset::CreateInstance(Graph& graph, engine::GameObject* /*owner*/) {
  return graph.CreateInstance(std::make_unique<ClipBehaviour>());
}

}  // namespace sequencer
