/*
 * Keeps a clip's events sorted as they are added and lists a controller's live clips.
 */
#include "platform/engine/animation_clip.h"

#include <algorithm>

namespace engine {

void AnimationClip::AddEvent(AnimationEvent event) {
  // With events at 1, 2 and 2, a new one at 2 goes last.
  const auto after = std::upper_bound(
      events_.begin(), events_.end(), event.time,
      [](float time, const AnimationEvent& existing) { return time < existing.time; });
  events_.insert(after, std::move(event));
}

std::vector<AnimationClip*> AnimatorController::animationClips() const {
  std::vector<AnimationClip*> alive;
  for (const Ref<AnimationClip>& clip : clips_) {
    if (AnimationClip* live = clip.get()) alive.push_back(live);
  }
  return alive;
}

}  // namespace engine
