#pragma once

#include "effects/base_change_control_asset.h"
#include "platform/engine/math.h"
#include "platform/sequencer/track.h"

namespace Vexel {

// Position of a UI object, shifted by what its relations have moved it (relationOffset).
class PosChangeCurve : public BaseChangeCurve<engine::Vector3> {
 public:
  using BaseChangeCurve::change;
  using BaseChangeCurve::init;

  // Lets setDest take the relation offset on a curve that was never initialised.
  static inline bool isInitEnable = true;

  // The UI object's relationOffset (x, y) with z = 0, as last taken.
  engine::Vector3 offset;
  // dest − start.
  engine::Vector3 deltaPos;
  bool isInit = false;

  void beforeInit() override { LookUpUntilFound(); }
  void init(const engine::Vector3& startValue, const engine::Vector3& destValue,
            const engine::Vector3& originValue, SharedCurve curve) override;
  void change(float deltaTime) override;
  void change(float deltaTime, const engine::Vector3& recordStart,
              const engine::Vector3& receordDest) override;
  void setDest(const engine::Vector3& destValue) override;

 private:
  void TakeOffset(const Loomkit::GObject& target);
};

class PosControlBehaviour : public BaseChangeControlBehaviour<engine::Vector3> {
 public:
  engine::Vector3 originPos;

  void ProcessFrame(sequencer::ClipInstance& clip, const sequencer::FrameInfo& info,
                    engine::Object* bound) override;
};

class PosControlAsset : public BaseChangeControlAsset<engine::Vector3> {
 public:
  engine::Vector3 startPos;
  engine::Vector3 destPos;
  engine::Vector3 originPos;

  sequencer::ClipInstance& CreateInstance(sequencer::Graph& graph,
                                          engine::GameObject* owner) override;
};

class PosControlTrack : public sequencer::Track {};

}  // namespace Vexel
