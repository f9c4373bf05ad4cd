#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Mox::Dravel {

// The process-wide publish-and-subscribe bus, keyed by event name; each subscription also
// belongs to a target so that everything a target subscribed can be dropped at once. Main
// thread only.
class Fire {
 public:
  using EventParams = std::vector<std::any>;
  // What a subscription belongs to: compared by address, never dereferenced.
  using Target = const void*;

  // A subscriber. Copies share one identity, which is what on and un compare: keep the
  // delegate to unsubscribe it later.
  class FireEventDelegate {
   public:
    FireEventDelegate() = default;
    explicit FireEventDelegate(std::function<void(const EventParams& eventParams)> action);

    void operator()(const EventParams& eventParams) const { (*action_)(eventParams); }
    explicit operator bool() const { return action_ && *action_; }
    std::uint64_t id() const { return id_; }
    friend bool operator==(const FireEventDelegate& a, const FireEventDelegate& b) {
      return a.id_ == b.id_;
    }

   private:
    std::shared_ptr<const std::function<void(const EventParams&)>> action_;
    std::uint64_t id_ = 0;
  };

  // The bus, made on first use.
  static Fire& getInstace();

  // Subscribes action to eventName for target; an action is subscribed to one event at a time.
  // A none target or an empty action throws std::invalid_argument and changes nothing.
  static void on(const std::string& eventName, const FireEventDelegate& action, Target target);
  static void un(const FireEventDelegate& action);
  static void un(Target target);
  // Calls the event's subscribers, as they were when the call began, in subscription order. A
  // subscriber that throws ends the call.
  static void fire(const std::string& eventName, const EventParams& eventParams);
  // Drops the bus; the next use starts empty.
  static void clear();

 private:
  using Delegates = std::vector<FireEventDelegate>;

  void Subscribe(const std::string& eventName, const FireEventDelegate& action, Target target);
  void Unsubscribe(const FireEventDelegate& action);
  static void Remove(Delegates& delegates, const FireEventDelegate& action);

  static inline std::unique_ptr<Fire> _instance;
  std::map<std::string, Delegates> _callbackDict;
  std::map<Target, Delegates> _targetCallbackDict;
  std::map<Target, Delegates> _targetToFuncListDict;
  std::map<std::uint64_t, std::string> _funcToEventDict;
  std::map<std::uint64_t, Target> _funcToTargetDict;
};

}  // namespace Mox::Dravel
