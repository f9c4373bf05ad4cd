#pragma once

#include <string>
#include <vector>

#include "platform/engine/animation_clip.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace engine {

// Plays animation states by name out of its controller's clips. Playback is not simulated: Play
// only records what it was asked to play, and FireClipEvents delivers a clip's events as
// playback over a time span would.
class Animator final : public Behaviour {
 public:
  void Play(const std::string& stateName) { playedStates_.push_back(stateName); }
  // The state played last; empty before the first Play.
  std::string currentState() const { return playedStates_.empty() ? "" : playedStates_.back(); }
  // Every state asked for, in order.
  const std::vector<std::string>& playedStates() const { return playedStates_; }

  AnimatorController* runtimeAnimatorController() const { return controller_.get(); }
  void SetRuntimeAnimatorController(Ref<AnimatorController> controller) {
    controller_ = std::move(controller);
  }

  // Each event of `clip` with from < time <= to, in time order, goes by its function name to
  // every component of this object whose registered type has that method: the overload taking
  // the event, else the one taking its string parameter, else the one taking nothing. Returns
  // how many calls were made; failing calls are logged.
  int FireClipEvents(const AnimationClip& clip, float from, float to);

 private:
  std::vector<std::string> playedStates_;
  Ref<AnimatorController> controller_;
};

}  // namespace engine
