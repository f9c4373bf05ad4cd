#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/engine/animation_clip.h"
#include "platform/engine/animator.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "ui/multicast.h"

namespace Mox::Dravel {

// Calls scripts back when an animator's clip reaches a time: it adds to the clip an event that
// calls its onAnimatorEvent with the key "clip_time", and hands that event to the listeners of
// the key. Events stay on the (shared) clip for good; only the listener lists change. Main
// thread only.
class AnimatorEventListener final : public engine::Behaviour {
 public:
  using AnimationEventCallback = Listener<const std::string&>;

  class AnimatorEvent {
   public:
    Multicast<const std::string&> eventCB;

    // Never listed twice.
    void addListener(const AnimationEventCallback& cb) {
      eventCB.Remove(cb);
      eventCB.Add(cb);
    }
    void removeListener(const AnimationEventCallback& cb) { eventCB.Remove(cb); }
    void removeAllListeners() { eventCB.Clear(); }
    void invoke(const std::string& eventName) const { eventCB.Invoke(eventName); }
  };

  static constexpr const char* kReceiver = "onAnimatorEvent";

  engine::Ref<engine::Animator> animator;
  std::map<std::string, std::shared_ptr<AnimatorEvent>, std::less<>> eventDict;

  static void addEventListener(engine::Animator* animator, const AnimationEventCallback& callback,
                               const std::string& animationName, float time);
  static void removeEventListener(engine::Animator* animator,
                                  const AnimationEventCallback& callback,
                                  const std::string& animationName, float time);
  static void removeAllListeners(engine::Animator* animator);

  // An empty name, or one no clip has, means the controller's first clip; time -1 its length.
  void addEvent(const AnimationEventCallback& callback, const std::string& animationName,
                float time);
  void removeEvent(const AnimationEventCallback& callback, const std::string& animationName,
                   float time);
  void removeAllEventListeners() { eventDict.clear(); }
  void onAnimatorEvent(const engine::AnimationEvent& animEvent);

  // "{clip}_{time}", the time in the stream's default general format.
  static std::string EventKey(const engine::AnimationClip& clip, float time);

  void Awake() override { animator = GetComponent<engine::Animator>(); }

 private:
  // The clip and the time the arguments name; no clip without an animator, a controller or
  // clips.
  engine::AnimationClip* ResolveClip(const std::string& animationName, float& time) const;
};

}  // namespace Mox::Dravel
