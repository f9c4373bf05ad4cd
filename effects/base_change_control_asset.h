#pragma once

#include <memory>

#include "effects/base_change_control_behaviour.h"
#include "platform/sequencer/clip_asset.h"
#include "platform/sequencer/graph.h"

namespace Vexel {

// The authored clip of a value-change track. Playback takes its times from the clip itself;
// startTime and endTime are authoring data. The members add their start, destination and origin
// values and create their own behaviour with them.
template <class T>
class BaseChangeControlAsset : public sequencer::ClipAsset {
 public:
  double startTime = 0;
  double endTime = 0;
  SharedCurve animationCurve;

  sequencer::ClipInstance& CreateInstance(sequencer::Graph& graph,
                                          engine::GameObject* /*owner*/) override {
    auto behaviour = std::make_unique<BaseChangeControlBehaviour<T>>();
    behaviour->animationCurve = animationCurve;
    return graph.CreateInstance(std::move(behaviour));
  }
};

}  // namespace Vexel
