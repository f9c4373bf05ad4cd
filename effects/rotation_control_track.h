/*
 * Declares the parts that rotate a UI object from a sequence clip: the asset holds the clip's
 * values, the behaviour carries them through the graph, and the curve writes them to the object.
 * The curve's using declarations matter, because its overrides would otherwise hide the base
 * overloads of the same name.
 */
#pragma once

#include "effects/base_change_control_asset.h"
#include "platform/engine/math.h"
#include "platform/sequencer/track.h"

namespace Vexel {

// Rotations of a UI object: x about its x axis, y about its y axis, z in its plane.
class RotationChangeCurve : public BaseChangeCurve<engine::Vector3> {
 public:
  using BaseChangeCurve::change;
  using BaseChangeCurve::init;

  // dest − start.
  engine::Vector3 offset;

  void beforeInit() override { LookUpUntilFound(); }
  void init(const engine::Vector3& startValue, const engine::Vector3& destValue,
            SharedCurve curve) override;
  void change(float deltaTime) override;
  void change(float deltaTime, const engine::Vector3& recordStart,
              const engine::Vector3& receordDest) override;
  // Sets the angles directly, without using or changing offset.
  void setDest(const engine::Vector3& destValue) override;
};

class RotationControlBehaviour : public BaseChangeControlBehaviour<engine::Vector3> {
 public:
  // Handed to the curve at every frame's initialisation; the angles written are computed without
  // it.
  engine::Vector3 originRotation;

  void ProcessFrame(sequencer::ClipInstance& clip, const sequencer::FrameInfo& info,
                    engine::Object* bound) override;
};

class RotationControlAsset : public BaseChangeControlAsset<engine::Vector3> {
 public:
  engine::Vector3 startRotation;
  engine::Vector3 destRotation;
  engine::Vector3 originRotation;

  // The graph takes ownership of the new behaviour, which holds its own copies of the angles.
  sequencer::ClipInstance& CreateInstance(sequencer::Graph& graph,
                                          engine::GameObject* owner) override;
};

class RotationControlTrack : public sequencer::Track {};

}  // namespace Vexel
