#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/lua/lua_delegate.h"

namespace Mox::Dravel {

// One listener of a multicast event. Copies share one identity, which is what removal compares;
// one made from a script function has that function's identity, so a script removes a listener
// by the function it added.
template <class... A>
class Listener {
 public:
  using Action = std::function<void(A...)>;

  Listener() = default;
  explicit Listener(Action action)
      : action_(action ? std::make_shared<const Action>(std::move(action)) : nullptr) {}
  template <class Delegate>
  static Listener FromScript(const Delegate& delegate) {
    if (!delegate) return {};
    Listener listener(Action([delegate](A... args) { delegate(std::forward<A>(args)...); }));
    listener.script_ = delegate.identity();
    return listener;
  }

  void operator()(A... args) const { (*action_)(std::forward<A>(args)...); }
  explicit operator bool() const { return action_ != nullptr; }
  friend bool operator==(const Listener& a, const Listener& b) {
    if (!a.script_.empty() || !b.script_.empty()) return a.script_ == b.script_;
    return a.action_ == b.action_;
  }

 private:
  std::shared_ptr<const Action> action_;
  lua::FunctionIdentity script_;
};

// An ordered listener list with the semantics of a multicast delegate: adding twice lists twice,
// removing takes the latest copy out, and a call goes over the list as it was when the call
// began, so listeners may add, remove or clear during it. Main thread only.
template <class... A>
class Multicast {
 public:
  using Entry = Listener<A...>;

  void Add(const Entry& listener) {
    if (listener) listeners_.push_back(listener);
  }
  void Remove(const Entry& listener) {
    if (!listener) return;
    auto found = std::find(listeners_.rbegin(), listeners_.rend(), listener);
    if (found != listeners_.rend()) listeners_.erase(std::next(found).base());
  }
  void Clear() { listeners_.clear(); }
  bool empty() const { return listeners_.empty(); }
  int count() const { return static_cast<int>(listeners_.size()); }

  void Invoke(A... args) const {
    if (listeners_.empty()) return;
    const std::vector<Entry> snapshot = listeners_;
    for (const Entry& listener : snapshot) listener(args...);
  }

 private:
  std::vector<Entry> listeners_;
};

}  // namespace Mox::Dravel
