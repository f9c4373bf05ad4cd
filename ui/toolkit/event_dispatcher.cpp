/*
 * Stores handlers in the order added and calls them with one shared context, so a PreventDefault
 * from one of them holds for the whole call while later handlers still run.
 */
#include "ui/toolkit/event_dispatcher.h"

#include <algorithm>

namespace Loomkit {

int EventListener::Add(EventCallback1 callback) {
  // Handles start at 1, so 0 never names a handler.
  if (!callback) return 0;
  handlers_.push_back({nextHandle_, std::move(callback)});
  return nextHandle_++;
}

void EventListener::Remove(const EventCallback1& callback) {
  std::erase_if(handlers_, [&callback](const Handler& handler) {
    const bool same = lua::SameFunction(handler.callback, callback);
    // Copies of a handler share this flag, so a Call already walking its snapshot sees the
    // removal.
    if (same) *handler.removed = true;
    return same;
  });
}

void EventListener::Remove(int handle) {
  std::erase_if(handlers_, [handle](const Handler& handler) {
    if (handler.handle == handle) *handler.removed = true;
    return handler.handle == handle;
  });
}

bool EventListener::Call(const reflect::Value& data) {
  if (handlers_.empty()) return false;
  EventContext context;
  context.sender = owner_;
  context.type = std::string(type_);
  context.data = data;
  const std::vector<Handler> snapshot = handlers_;
  for (const Handler& handler : snapshot) {
    if (*handler.removed) continue;
    // A copy: the handler may remove itself while it runs.
    const EventCallback1 callback = handler.callback;
    callback(&context);
  }
  return context.isDefaultPrevented();
}

}  // namespace Loomkit
