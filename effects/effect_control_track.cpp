/*
 * Registers the track and its clip asset with their base types and default constructors, exposing
 * effectName as the asset's field, so that both can be made from their registered names.
 */
#include "effects/effect_control_track.h"

#include "effects/effect_control_asset.h"
#include "platform/reflect/class_builder.h"

namespace Vexel {

void RegisterEffectControlTrack(reflect::Registry& registry) {
  reflect::Class<EffectControlTrack>("Vexel.EffectControlTrack", registry)
      .Base<sequencer::Track>()
      .Constructor<>();
  reflect::Class<EffectControlAsset>("Vexel.EffectControlAsset", registry)
      .Base<sequencer::ClipAsset>()
      .Constructor<>()
      .Field("effectName", &EffectControlAsset::effectName);
}

}  // namespace Vexel
