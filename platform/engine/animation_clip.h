#pragma once

#include <string>
#include <vector>

#include "platform/engine/object.h"

namespace engine {

// A call a clip makes when its playback passes `time`: the method named `functionName` on the
// components of the playing object, with the event (or its string parameter).
struct AnimationEvent {
  float time = 0;
  std::string functionName;
  std::string stringParameter;
};

// Animation content: a name, a length in seconds and events in time order. Clips are shared
// content: events added to one stay for every animator playing it. Main thread only.
class AnimationClip final : public Object {
 public:
  explicit AnimationClip(std::string name = {}, float length = 0)
      : Object(std::move(name)), length_(length) {}

  float length() const { return length_; }
  void SetLength(float length) { length_ = length; }
  const std::vector<AnimationEvent>& events() const { return events_; }
  // Placed after the events of the same time or earlier.
  void AddEvent(AnimationEvent event);

 private:
  float length_;
  std::vector<AnimationEvent> events_;
};

// The clips an animator plays, in order. Main thread only.
class AnimatorController final : public Object {
 public:
  explicit AnimatorController(std::string name = {}) : Object(std::move(name)) {}

  // Dead clips are left out.
  std::vector<AnimationClip*> animationClips() const;
  void AddClip(Ref<AnimationClip> clip) { clips_.push_back(std::move(clip)); }

 private:
  std::vector<Ref<AnimationClip>> clips_;
};

}  // namespace engine
