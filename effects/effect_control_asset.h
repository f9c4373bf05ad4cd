#pragma once

#include <string>

#include "platform/sequencer/clip_asset.h"

namespace Vexel {

// An effect-control track's clip: its behaviour starts the director the track is bound to.
class EffectControlAsset : public sequencer::ClipAsset {
 public:
  // Authored; not read.
  std::string effectName;

  sequencer::ClipInstance& CreateInstance(sequencer::Graph& graph,
                                          engine::GameObject* owner) override;
};

}  // namespace Vexel
