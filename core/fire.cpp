/*
 * Delivers named events to subscribers through one lazily made bus. The static functions validate
 * or look up, then work on that instance; Subscribe and Unsubscribe keep its five maps in step.
 * Lists by event drive delivery, lists by target drive bulk removal, and the two maps by delegate
 * id lead back to the lists that hold a delegate.
 */
#include "core/fire.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace Mox::Dravel {
namespace {

// Starts at 1 because a default-constructed delegate has id 0.
std::atomic<std::uint64_t> nextDelegateId{1};

}  // namespace

// Every construction takes a new id, so two delegates made from the same function are different
// subscribers.
Fire::FireEventDelegate::FireEventDelegate(
    std::function<void(const EventParams& eventParams)> action)
    : action_(std::make_shared<const std::function<void(const EventParams&)>>(std::move(action))),
      id_(nextDelegateId.fetch_add(1)) {}

Fire& Fire::getInstace() {
  if (!_instance) _instance = std::unique_ptr<Fire>(new Fire());
  return *_instance;
}

void Fire::on(const std::string& eventName, const FireEventDelegate& action, Target target) {
  // Checked before anything changes: a refused subscription must not leave half its entries.
  if (target == nullptr) throw std::invalid_argument("target");
  // Catches both a default-constructed delegate and one that wraps an empty function.
  if (!action) throw std::invalid_argument("action");
  getInstace().Subscribe(eventName, action, target);
}

void Fire::un(const FireEventDelegate& action) {
  getInstace().Unsubscribe(action);
}

void Fire::un(Target target) {
  Fire& bus = getInstace();
  auto list = bus._targetToFuncListDict.find(target);
  if (list == bus._targetToFuncListDict.end()) return;
  // Copied because Unsubscribe erases from this very list during the loop.
  const Delegates actions = list->second;
  for (const FireEventDelegate& action : actions) bus.Unsubscribe(action);
}

void Fire::fire(const std::string& eventName, const EventParams& eventParams) {
  Fire& bus = getInstace();
  auto subscribers = bus._callbackDict.find(eventName);
  if (subscribers == bus._callbackDict.end()) return;
  // A snapshot: subscribers may subscribe or unsubscribe while the event is delivered.
  const Delegates snapshot = subscribers->second;
  // A subscriber removed during delivery is still called, and its copy here keeps the function
  // alive.
  for (const FireEventDelegate& subscriber : snapshot) subscriber(eventParams);
}

void Fire::clear() {
  _instance.reset();
}

void Fire::Subscribe(const std::string& eventName, const FireEventDelegate& action, Target target) {
  if (auto current = _funcToEventDict.find(action.id()); current != _funcToEventDict.end()) {
    // Subscribing again to the same event keeps the delegate's place in the order.
    if (current->second == eventName) return;
    Unsubscribe(action);
  }
  Delegates& eventSubscribers = _callbackDict[eventName];
  Remove(eventSubscribers, action);
  eventSubscribers.push_back(action);
  Delegates& targetSubscribers = _targetCallbackDict[target];
  Remove(targetSubscribers, action);
  targetSubscribers.push_back(action);
  _funcToEventDict[action.id()] = eventName;
  _funcToTargetDict[action.id()] = target;
  _targetToFuncListDict[target].push_back(action);
}

void Fire::Unsubscribe(const FireEventDelegate& action) {
  if (auto event = _funcToEventDict.find(action.id()); event != _funcToEventDict.end()) {
    // The list stays in the map even when it becomes empty.
    Remove(_callbackDict[event->second], action);
    _funcToEventDict.erase(event);
  }
  if (auto target = _funcToTargetDict.find(action.id()); target != _funcToTargetDict.end()) {
    Remove(_targetCallbackDict[target->second], action);
    Remove(_targetToFuncListDict[target->second], action);
    _funcToTargetDict.erase(target);
  }
}

// Removing the first match is enough, as a list holds a delegate at most once.
void Fire::Remove(Delegates& delegates, const FireEventDelegate& action) {
  auto found = std::find(delegates.begin(), delegates.end(), action);
  if (found != delegates.end()) delegates.erase(found);
}

}  // namespace Mox::Dravel
