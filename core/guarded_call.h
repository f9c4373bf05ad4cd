#pragma once

#include <exception>
#include <functional>
#include <utility>

#include "platform/engine/log.h"

namespace Mox::Dravel {

// Tells a manager's callback of an event in the middle of a step. Called through a copy, since
// the callback may replace or clear the member that holds it while it runs; a failure is logged
// here and goes no further, so the step that raised the event still finishes and the manager's
// queues and counters stay whole. Main thread.
template <class Signature, class... Args>
void CallGuarded(const std::function<Signature>& callback, Args&&... args) {
  const std::function<Signature> copy = callback;
  if (!copy) return;
  try {
    copy(std::forward<Args>(args)...);
  } catch (const std::exception& error) {
    engine::Debug::LogException(error);
  }
}

}  // namespace Mox::Dravel
