#pragma once

#include "platform/reflect/registry.h"
#include "platform/sequencer/track.h"

namespace Vexel {

// An effect-control track: its clips start the director the track is bound to.
class EffectControlTrack : public sequencer::Track {};

// Makes the track and its clip asset known by full name to sequence assets.
void RegisterEffectControlTrack(reflect::Registry& registry);

}  // namespace Vexel
