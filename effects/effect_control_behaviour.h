#pragma once

#include "platform/engine/object.h"
#include "platform/sequencer/clip_behaviour.h"
#include "platform/sequencer/clip_instance.h"
#include "platform/sequencer/director.h"

namespace Vexel {

// Starts the director its track is bound to when its clip starts while the parent plays. The
// bound director is only picked up by a clip entered at a parent time above 0, at its first
// processed frame, so the first start of a clip finds none; later starts (a resume, the next
// pass of a looping parent) play it. Runs inside the parent's evaluation, on the main thread.
class EffectControlBehaviour final : public sequencer::ClipBehaviour {
 public:
  static constexpr const char* kGraphStartLog = "[Vexel] EffectControlBehaviour.OnGraphStart";
  static constexpr const char* kPauseLog = "[Vexel] EffectControlBehaviour.OnBehaviourPause";

  void OnGraphStart(sequencer::ClipInstance& clip) override;
  void OnPlay(sequencer::ClipInstance& clip, const sequencer::FrameInfo& info) override;
  void OnPause(sequencer::ClipInstance& clip, const sequencer::FrameInfo& info) override;
  void ProcessFrame(sequencer::ClipInstance& clip, const sequencer::FrameInfo& info,
                    engine::Object* bound) override;

  double enterTrackTime = 0;
  engine::Ref<sequencer::Director> parentDirector;
  engine::Ref<sequencer::Director> curOwnerDirector;

 private:
  void FindParent(const sequencer::ClipInstance& clip);
};

}  // namespace Vexel
