/*
 * Declares the parts that scale a UI object from a sequence clip, with values passing from asset
 * to behaviour to curve. They work in two dimensions and carry no origin value. The curve's using
 * declarations keep the base overloads visible beside its overrides.
 */
#pragma once

#include "effects/base_change_control_asset.h"
#include "platform/engine/math.h"
#include "platform/sequencer/track.h"

namespace Vexel {

// Scale of a UI object from start to dest.
class ScaleChangeCurve : public BaseChangeCurve<engine::Vector2> {
 public:
  using BaseChangeCurve::change;
  using BaseChangeCurve::init;

  // dest − start.
  engine::Vector2 offset;

  void beforeInit() override { LookUpUntilFound(); }
  void init(const engine::Vector2& startValue, const engine::Vector2& destValue,
            SharedCurve curve) override;
  void change(float deltaTime) override;
  void change(float deltaTime, const engine::Vector2& recordStart,
              const engine::Vector2& receordDest) override;
  void setDest(const engine::Vector2& destValue) override;
};

// Adds nothing of its own: with no origin to pass on, the base frame processing is used unchanged.
class ScaleControlBehaviour : public BaseChangeControlBehaviour<engine::Vector2> {};

class ScaleControlAsset : public BaseChangeControlAsset<engine::Vector2> {
 public:
  engine::Vector2 startScale;
  engine::Vector2 destScale;

  // The returned instance belongs to the graph; the owner argument is not used.
  sequencer::ClipInstance& CreateInstance(sequencer::Graph& graph,
                                          engine::GameObject* owner) override;
};

class ScaleControlTrack : public sequencer::Track {};

}  // namespace Vexel
