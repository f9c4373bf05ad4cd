#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lua/lua_delegate.h"
#include "platform/reflect/value.h"

namespace Loomkit {

class EventDispatcher;

// What a listener hears: the sender, the event's type and its data; a handler may stop the
// default action.
class EventContext {
 public:
  EventDispatcher* sender = nullptr;
  std::string type;
  reflect::Value data;

  void PreventDefault() { defaultPrevented_ = true; }
  bool isDefaultPrevented() const { return defaultPrevented_; }

 private:
  bool defaultPrevented_ = false;
};

using EventCallback1 = std::function<void(EventContext* context)>;

// The handlers of one event type, called in the order added. A handler is removed by the
// callback that added it: a script function by identity, a host callback by the handle Add
// returned. Handlers may add, remove or dispose anything: a call walks a snapshot, and a handler
// removed during it is skipped.
class EventListener {
 public:
  // `type` is a literal: listeners are members made by the thousand with their objects.
  EventListener(EventDispatcher* owner, std::string_view type) : owner_(owner), type_(type) {}

  // Returns a handle for Remove(int).
  int Add(EventCallback1 callback);
  void Remove(const EventCallback1& callback);
  void Remove(int handle);
  void Clear() { handlers_.clear(); }
  bool isEmpty() const { return handlers_.empty(); }
  std::string_view type() const { return type_; }
  // Calls the handlers; true when one prevented the default action.
  bool Call(const reflect::Value& data = {});

 private:
  struct Handler {
    int handle;
    EventCallback1 callback;
    std::shared_ptr<bool> removed = std::make_shared<bool>(false);
  };

  EventDispatcher* owner_;
  std::string_view type_;
  std::vector<Handler> handlers_;
  int nextHandle_ = 1;
};

// The base of everything that raises events.
class EventDispatcher {
 public:
  virtual ~EventDispatcher() = default;
};

}  // namespace Loomkit
