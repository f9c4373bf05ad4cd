#include "ui/toolkit/timers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <exception>

#include "launcher/lua_exception.h"
#include "platform/engine/traced_exception.h"

namespace Loomkit {
namespace {

std::string Shortest(float value) {
  std::array<char, 32> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
  return std::string(text.data(), written.ptr);
}

void Report(const std::exception& error, float interval, int repeat) {
  const auto* traced = dynamic_cast<const engine::TracedException*>(&error);
  Mox::Dravel::LuaException::ReportExcetionHost(error.what(),
                                                "Loomkit: timer(internal=" + Shortest(interval) +
                                                    ", repeat=" + std::to_string(repeat) +
                                                    ") callback error > ",
                                                traced ? traced->stackTrace() : std::string());
}

}  // namespace

TimerCallback::TimerCallback(Action action)
    : action_(std::make_shared<const Action>(std::move(action))) {}

TimerCallback TimerCallback::FromScript(const lua::Delegate<void(reflect::Value)>& delegate) {
  TimerCallback callback([delegate](const reflect::Value& param) { delegate(param); });
  callback.script_ = delegate.identity();
  return callback;
}

bool operator==(const TimerCallback& a, const TimerCallback& b) {
  if (!a.script_.empty() || !b.script_.empty()) return a.script_ == b.script_;
  return a.action_ == b.action_;
}

Timers& Timers::inst() {
  static Timers timers;
  return timers;
}

void Timers::Add(float interval, int repeat, const TimerCallback& callback,
                 const reflect::Value& param) {
  if (!callback) return;
  // Adding a callback that has a timer restarts that timer with the new settings.
  for (Timer& timer : timers_) {
    if (timer.callback == callback) {
      timer.interval = interval;
      timer.repeat = repeat;
      timer.param = param;
      timer.elapsed = 0;
      timer.finished = false;
      return;
    }
  }
  timers_.push_back({interval, repeat, callback, param});
}

void Timers::CallLater(const TimerCallback& callback, const reflect::Value& param) {
  if (!Exists(callback)) Add(0, 1, callback, param);
}

bool Timers::Exists(const TimerCallback& callback) const {
  return std::any_of(timers_.begin(), timers_.end(),
                     [&callback](const Timer& timer) { return timer.callback == callback; });
}

void Timers::Remove(const TimerCallback& callback) {
  std::erase_if(timers_, [&callback](const Timer& timer) {
    const bool same = timer.callback == callback;
    if (same) *timer.removed = true;
    return same;
  });
}

void Timers::Clear() {
  for (const Timer& timer : timers_) *timer.removed = true;
  timers_.clear();
}

void Timers::Update(float deltaTime) {
  // Ages first, fires second: a timer added by a callback in this pass waits for the next frame.
  for (Timer& timer : timers_) timer.elapsed += deltaTime;
  std::vector<Timer> due;
  for (Timer& timer : timers_) {
    if (timer.elapsed < timer.interval) continue;
    timer.elapsed = 0;
    // The snapshot keeps the count this firing was set up with, for the failure report.
    due.push_back(timer);
    if (timer.repeat > 0 && --timer.repeat == 0) timer.finished = true;
  }
  for (const Timer& timer : due) {
    // Removed by an earlier callback of this pass: the flag is shared with the list.
    if (*timer.removed) continue;
    if (!catchCallbackExceptions) {
      timer.callback(timer.param);
      continue;
    }
    try {
      timer.callback(timer.param);
    } catch (const std::exception& error) {
      Remove(timer.callback);
      Report(error, timer.interval, timer.repeat);
    }
  }
  // Finished timers leave after the pass, so a removal during it still finds them.
  std::erase_if(timers_, [](const Timer& timer) { return timer.finished; });
}

}  // namespace Loomkit
