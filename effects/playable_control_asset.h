#pragma once

#include "platform/engine/object.h"
#include "platform/engine/text_asset.h"
#include "platform/sequencer/clip_asset.h"
#include "platform/sequencer/sequence_asset.h"

namespace Vexel {

// A nested-effect track's clip. The one named "SubEffect" carries the nested effect: its
// description (the text asset's name is the nested effect's name) and, optionally, its
// sequence asset, which is otherwise loaded by key.
class PlayableControlAsset : public sequencer::ClipAsset {
 public:
  engine::Ref<engine::TextAsset> effectAsset;
  // Leaves the nested director alone.
  bool isForbidden = false;
  engine::Ref<sequencer::SequenceAsset> playableAsset;

  // A PlayableControlBehaviour, handed the description, the switch and the graph's director.
  sequencer::ClipInstance& CreateInstance(sequencer::Graph& graph,
                                          engine::GameObject* owner) override;
};

}  // namespace Vexel
