/*
 * Attaches callbacks to moments in an animator's clips. The static functions find the listener
 * component on the animator's object, and the member functions turn a clip name and time into a
 * clip and a text key. That key links two stores: the event placed on the clip, and this object's
 * map of callback lists. When the clip reaches the event, onAnimatorEvent looks the key up in the
 * map and calls the list.
 */
#include "ui/animator_event_listener.h"

#include <algorithm>

#include "platform/engine/format.h"
#include "platform/engine/game_object.h"

namespace Mox::Dravel {

void AnimatorEventListener::addEventListener(engine::Animator* animator,
                                             const AnimationEventCallback& callback,
                                             const std::string& animationName, float time) {
  if (!callback || !engine::Alive(animator)) return;
  // Adding creates the component on first use, whereas the two removing functions only look for
  // one, so removing never leaves an idle component behind.
  auto* listener = animator->gameObject()->GetOrAddComponent<AnimatorEventListener>();
  listener->addEvent(callback, animationName, time);
}

void AnimatorEventListener::removeEventListener(engine::Animator* animator,
                                                const AnimationEventCallback& callback,
                                                const std::string& animationName, float time) {
  if (!callback || !engine::Alive(animator)) return;
  if (auto* listener = animator->GetComponent<AnimatorEventListener>()) {
    listener->removeEvent(callback, animationName, time);
  }
}

void AnimatorEventListener::removeAllListeners(engine::Animator* animator) {
  if (!engine::Alive(animator)) return;
  if (auto* listener = animator->GetComponent<AnimatorEventListener>()) {
    listener->removeAllEventListeners();
  }
}

std::string AnimatorEventListener::EventKey(const engine::AnimationClip& clip, float time) {
  return engine::Format("{0}_{1}", clip.name(), time);
}

engine::AnimationClip* AnimatorEventListener::ResolveClip(const std::string& animationName,
                                                          float& time) const {
  engine::Animator* playing = animator.get();
  if (playing == nullptr) return nullptr;
  engine::AnimatorController* controller = playing->runtimeAnimatorController();
  if (controller == nullptr) return nullptr;
  const std::vector<engine::AnimationClip*> clips = controller->animationClips();
  if (clips.empty()) return nullptr;
  engine::AnimationClip* clip = clips.front();
  if (!animationName.empty()) {
    const auto named = std::find_if(clips.begin(), clips.end(), [&](engine::AnimationClip* c) {
      return c->name() == animationName;
    });
    if (named != clips.end()) clip = *named;
  }
  // Written back through the reference, so the key and the event carry the real time. For a 1.5 s
  // clip named attack, -1 and 1.5 both lead to "attack_1.5".
  if (time == -1) time = clip->length();
  return clip;
}

void AnimatorEventListener::addEvent(const AnimationEventCallback& callback,
                                     const std::string& animationName, float time) {
  engine::AnimationClip* clip = ResolveClip(animationName, time);
  if (clip == nullptr) return;
  const std::string key = EventKey(*clip, time);
  // A known key means an earlier add has already seen to the clip's event, so only the list grows.
  if (const auto known = eventDict.find(key); known != eventDict.end()) {
    known->second->addListener(callback);
    return;
  }
  const auto& events = clip->events();
  // The clip may already hold this event, put there through another object or before this map was
  // cleared. A second one would call the listeners twice per pass.
  const bool onClip = std::any_of(events.begin(), events.end(), [&key](const auto& event) {
    return event.stringParameter == key;
  });
  if (!onClip) clip->AddEvent({time, kReceiver, key});
  auto listeners = std::make_shared<AnimatorEvent>();
  listeners->addListener(callback);
  eventDict.emplace(key, std::move(listeners));
}

void AnimatorEventListener::removeEvent(const AnimationEventCallback& callback,
                                        const std::string& animationName, float time) {
  engine::AnimationClip* clip = ResolveClip(animationName, time);
  if (clip == nullptr) return;
  // The entry stays even when its list becomes empty; a later add reuses it.
  if (const auto known = eventDict.find(EventKey(*clip, time)); known != eventDict.end()) {
    known->second->removeListener(callback);
  }
}

void AnimatorEventListener::onAnimatorEvent(const engine::AnimationEvent& animEvent) {
  const auto known = eventDict.find(animEvent.stringParameter);
  // A shared clip also fires events that only other objects asked for, so an unknown key is normal
  // here.
  if (known == eventDict.end() || known->second->eventCB.empty()) return;
  // Held here: a listener may empty the map while the key's listeners are called.
  const std::shared_ptr<AnimatorEvent> listeners = known->second;
  const std::string key = animEvent.stringParameter;
  listeners->invoke(key);
}

}  // namespace Mox::Dravel
