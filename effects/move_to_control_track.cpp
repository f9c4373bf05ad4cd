/*
 * Registers the move-to track, its clip asset and the curve component with the reflection
 * registry, so that they can be created from the type names in assets.
 */
#include "effects/move_to_control_track.h"

#include "effects/move_to_control_asset.h"
#include "effects/move_to_curve.h"
#include "platform/engine/engine_types.h"
#include "platform/reflect/class_builder.h"

namespace Vexel {

void RegisterMoveToControlTrack(reflect::Registry& registry) {
  reflect::Class<MoveToControlTrack>("Vexel.MoveToControlTrack", registry)
      .Base<sequencer::Track>()
      .Constructor<>();
  // The start and destination lists are not registered as fields, so an asset cannot author them:
  // they are handed over at run time.
  reflect::Class<MoveToControlAsset>("Vexel.MoveToControlAsset", registry)
      .Base<sequencer::ClipAsset>()
      .Constructor<>()
      .Field("transform", &MoveToControlAsset::transform)
      .Field("prefabName", &MoveToControlAsset::prefabName)
      .Field("startTime", &MoveToControlAsset::startTime)
      .Field("endTime", &MoveToControlAsset::endTime)
      .Field("count", &MoveToControlAsset::count);
  reflect::Class<MoveToCurve>("Vexel.MoveToCurve", registry)
      .Base<engine::Behaviour>()
      .Constructor<>();
}

}  // namespace Vexel
