/*
 * Declares what a skew track is made of: an asset with the authored skews, the behaviour it
 * creates for the graph, and the curve component that applies a skew to the UI object.
 */
#pragma once

#include "effects/base_change_control_asset.h"
#include "platform/engine/math.h"
#include "platform/sequencer/track.h"

namespace Vexel {

// Skew of a UI object from start to dest.
class SkewChangeCurve : public BaseChangeCurve<engine::Vector2> {
 public:
  using BaseChangeCurve::change;

  void beforeInit() override { LookUpUntilFound(); }
  void change(float deltaTime) override;
  void setDest(const engine::Vector2& destValue) override;
};

class SkewControlBehaviour : public BaseChangeControlBehaviour<engine::Vector2> {};

class SkewControlAsset : public BaseChangeControlAsset<engine::Vector2> {
 public:
  // CreateInstance copies both values into the new behaviour's start and dest, so they have to be
  // set before it is called.
  engine::Vector2 startSkew;
  engine::Vector2 destSkew;

  sequencer::ClipInstance& CreateInstance(sequencer::Graph& graph,
                                          engine::GameObject* owner) override;
};

class SkewControlTrack : public sequencer::Track {};

}  // namespace Vexel
