/*
 * Turns the events of a clip that fall in a time span into reflected calls on the components
 * beside the animator, offering each event to every live, registered component.
 */
#include "platform/engine/animator.h"

#include <memory>

#include "platform/engine/format.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/reflect/access.h"
#include "platform/reflect/convert.h"
#include "platform/reflect/registry.h"

namespace engine {

int Animator::FireClipEvents(const AnimationClip& clip, float from, float to) {
  const reflect::Registry& registry = reflect::Registry::Global();
  // Receivers may add events to the clip or components to the object: go over both as they were.
  const std::vector<AnimationEvent> events = clip.events();
  int calls = 0;
  for (const AnimationEvent& event : events) {
    // The start is excluded and the end included, so the adjoining spans (0, 0.5] and (0.5, 1]
    // deliver an event at 0.5 once. An event at 0 needs a negative `from`.
    if (!(from < event.time && event.time <= to)) continue;
    // Asked again for each event, because a receiver called earlier may have changed it; without
    // an owner the remaining events are dropped.
    GameObject* owner = gameObject();
    if (owner == nullptr) break;
    const std::vector<std::shared_ptr<Component>> receivers = owner->components();
    for (const auto& component : receivers) {
      // The copied list keeps its components alive, so this flag is what stops a call to one that
      // an earlier receiver destroyed.
      if (component->destroyed() || registry.FindDynamic(*component) == nullptr) continue;
      const reflect::Value target = reflect::Reference(component.get(), registry);
      reflect::Result result = reflect::SendMessage(
          target, event.functionName, reflect::ToValueIn(AnimationEvent(event), registry));
      // Any other failure is not retried with the string.
      if (result.failure == reflect::Result::Failure::BadArguments) {
        result = reflect::SendMessage(target, event.functionName, event.stringParameter);
      }
      if (result.ok()) {
        ++calls;
      } else if (result.failure != reflect::Result::Failure::NotFound) {
        // A missing method is passed over in silence, since each event is offered to components
        // that need not know it.
        Debug::LogError(Format("Animation event {0} to {1}: {2}", event.functionName, owner->name(),
                               result.error));
      }
    }
  }
  return calls;
}

}  // namespace engine
