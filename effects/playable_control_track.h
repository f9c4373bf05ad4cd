#pragma once

#include "platform/reflect/registry.h"
#include "platform/sequencer/track.h"

namespace Vexel {

// A nested-effect track: its clips drive the director of the nested effect on the bound target.
class PlayableControlTrack : public sequencer::Track {};

// Makes the track and its clip asset known by full name to sequence assets.
void RegisterPlayableControlTrack(reflect::Registry& registry);

}  // namespace Vexel
