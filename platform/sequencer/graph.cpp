/*
 * Reads a graph's playing state from its director and holds clip instances by pointer, so returned
 * references survive vector growth.
 */
#include "platform/sequencer/graph.h"

#include "platform/sequencer/director.h"

namespace sequencer {

bool Graph::IsPlaying() const {
  return valid_ && resolver_->state() == PlayState::Playing;
}

ClipInstance& Graph::CreateInstance(std::unique_ptr<ClipBehaviour> behaviour) {
  instances_.push_back(std::make_unique<ClipInstance>(*this, std::move(behaviour)));
  return *instances_.back();
}

}  // namespace sequencer
