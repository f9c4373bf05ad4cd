#pragma once

#include "platform/reflect/registry.h"
#include "platform/sequencer/track.h"

namespace Vexel {

// A move-to track: its clips fly copies of a template between objects under the bound target.
class MoveToControlTrack : public sequencer::Track {};

// Makes the track and its clip asset known by full name to sequence assets.
void RegisterMoveToControlTrack(reflect::Registry& registry);

}  // namespace Vexel
