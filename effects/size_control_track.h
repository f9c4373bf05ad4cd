/*
 * Declares what a size track is made of, on top of bases shared through the two-component vector
 * type: the asset holds the authored sizes and makes a behaviour from them, and the curve writes
 * sizes to the UI object.
 */
#pragma once

#include "effects/base_change_control_asset.h"
#include "platform/engine/math.h"
#include "platform/sequencer/track.h"

namespace Vexel {

// Size of a UI object from start to dest.
class SizeChangeCurve : public BaseChangeCurve<engine::Vector2> {
 public:
  using BaseChangeCurve::change;

  void beforeInit() override { LookUpUntilFound(); }
  // Declaring this override would hide other change overloads of the base, so the
  // using-declaration above keeps them callable.
  void change(float deltaTime) override;
  void setDest(const engine::Vector2& destValue) override;
};

class SizeControlBehaviour : public BaseChangeControlBehaviour<engine::Vector2> {};

class SizeControlAsset : public BaseChangeControlAsset<engine::Vector2> {
 public:
  engine::Vector2 startSize;
  engine::Vector2 destSize;

  sequencer::ClipInstance& CreateInstance(sequencer::Graph& graph,
                                          engine::GameObject* owner) override;
};

class SizeControlTrack : public sequencer::Track {};

}  // namespace Vexel
