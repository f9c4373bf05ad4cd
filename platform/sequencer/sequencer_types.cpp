#include "platform/sequencer/sequencer_types.h"

#include "platform/engine/engine_types.h"
#include "platform/sequencer/sequence_asset.h"

namespace sequencer {

void RegisterSequencerTypes(reflect::Registry& registry) {
  reflect::Class<SequenceAsset>("sequencer.SequenceAsset", registry)
      .Base<engine::Object>()
      .Property("json", &SequenceAsset::json);
}

}  // namespace sequencer
