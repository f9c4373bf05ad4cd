#include "effects/move_to_control_track.h"

#include "effects/move_to_control_asset.h"
#include "platform/reflect/class_builder.h"

namespace Vexel {

void RegisterMoveToControlTrack(reflect::Registry& registry) {
  reflect::Class<MoveToControlTrack>("Vexel.MoveToControlTrack", registry)
      .Base<sequencer::Track>()
      .Constructor<>();
  reflect::Class<MoveToControlAsset>("Vexel.MoveToControlAsset", registry)
      .Base<sequencer::ClipAsset>()
      .Constructor<>()
      .Field("transform", &MoveToControlAsset::transform)
      .Field("count", &MoveToControlAsset::count);
}

}  // namespace Vexel
