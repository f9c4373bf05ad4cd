/*
 * Declares the alpha member of the value-change family, in which a clip asset creates a behaviour
 * and the behaviour drives a curve component on the UI object.
 */
#pragma once

#include "effects/base_change_control_asset.h"
#include "platform/sequencer/track.h"

namespace Vexel {

// Alpha of a UI object, relative to its resting originAlpha.
class AlphaChangeCurve : public BaseChangeCurve<float> {
 public:
  using BaseChangeCurve::change;

  // init calls this on each processed frame, so an object linked after the clip began is still
  // picked up.
  void beforeInit() override { LookUpUntilFound(); }
  void change(float deltaTime) override;
  void setDest(const float& destValue) override;
};

class AlphaControlBehaviour : public BaseChangeControlBehaviour<float> {
 public:
  // Passed on to the curve's origin; the alpha written is scaled by the UI object's own
  // originAlpha instead.
  float originAlpha = 0;

  void ProcessFrame(sequencer::ClipInstance& clip, const sequencer::FrameInfo& info,
                    engine::Object* bound) override;
};

class AlphaControlAsset : public BaseChangeControlAsset<float> {
 public:
  float startAlpha = 0;
  float destAlpha = 0;
  float originAlpha = 0;

  sequencer::ClipInstance& CreateInstance(sequencer::Graph& graph,
                                          engine::GameObject* owner) override;
};

class AlphaControlTrack : public sequencer::Track {};

}  // namespace Vexel
