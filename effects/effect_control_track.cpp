#include "effects/effect_control_track.h"

#include "platform/reflect/class_builder.h"

namespace Vexel {

void RegisterEffectControlTrack(reflect::Registry& registry) {
  reflect::Class<EffectControlTrack>("Vexel.EffectControlTrack", registry)
      .Base<sequencer::Track>()
      .Constructor<>();
}

}  // namespace Vexel
