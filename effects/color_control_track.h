#pragma once

#include "effects/base_change_control_asset.h"
#include "platform/engine/math.h"
#include "platform/sequencer/track.h"

namespace Vexel {

// Colour of an image or a text field from start to dest; other UI objects keep theirs.
class ColorChangeCurve : public BaseChangeCurve<engine::Color> {
 public:
  using BaseChangeCurve::change;

  void beforeInit() override { LookUpUntilFound(); }
  void change(float deltaTime) override;
  void setDest(const engine::Color& destValue) override;
};

class ColorControlBehaviour : public BaseChangeControlBehaviour<engine::Color> {};

class ColorControlAsset : public BaseChangeControlAsset<engine::Color> {
 public:
  engine::Color startColor;
  engine::Color destColor;

  sequencer::ClipInstance& CreateInstance(sequencer::Graph& graph,
                                          engine::GameObject* owner) override;
};

class ColorControlTrack : public sequencer::Track {};

}  // namespace Vexel
