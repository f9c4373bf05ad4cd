#pragma once

#include "platform/reflect/registry.h"
#include "platform/sequencer/track.h"

namespace Vexel {

// A particle track: its clips show a particle template under the bound target.
class ParticleControlTrack : public sequencer::Track {};

// Makes the track and its clip asset known by full name to sequence assets.
void RegisterParticleControlTrack(reflect::Registry& registry);

}  // namespace Vexel
