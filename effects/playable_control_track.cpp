/*
 * Tells the reflection registry how to build the nested-effect track and its clip asset, and which
 * asset members can be set by name.
 */
#include "effects/playable_control_track.h"

#include "effects/playable_control_asset.h"
#include "platform/engine/engine_types.h"
#include "platform/reflect/class_builder.h"

namespace Vexel {

void RegisterPlayableControlTrack(reflect::Registry& registry) {
  reflect::Class<PlayableControlTrack>("Vexel.PlayableControlTrack", registry)
      .Base<sequencer::Track>()
      .Constructor<>();
  // The field strings are keys in sequence data, as in "fields": {"isForbidden": true}, so
  // renaming one breaks data that uses it.
  reflect::Class<PlayableControlAsset>("Vexel.PlayableControlAsset", registry)
      .Base<sequencer::ClipAsset>()
      .Constructor<>()
      .Field("effectAsset", &PlayableControlAsset::effectAsset)
      .Field("isForbidden", &PlayableControlAsset::isForbidden)
      .Field("playableAsset", &PlayableControlAsset::playableAsset);
}

}  // namespace Vexel
