/*
 * Finds a clip's director through its graph, then the effect component on that director's object,
 * giving null when the director or its object is gone.
 */
#include "effects/base_change_control_behaviour.h"

#include "platform/engine/game_object.h"
#include "platform/sequencer/graph.h"

namespace Vexel {

sequencer::Director* DirectorOf(const sequencer::ClipInstance& clip) {
  return clip.graph().resolver();
}

VexelBehaviour* EffectObjectOf(const sequencer::Director* director) {
  if (!engine::Alive(director) || !engine::Alive(director->gameObject())) return nullptr;
  return director->gameObject()->GetComponent<VexelBehaviour>();
}

}  // namespace Vexel
