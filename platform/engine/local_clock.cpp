/*
 * Answers the local time from a fixed value when one is set and from the system clock otherwise,
 * and writes times by a pattern. The fixed value sits in one static behind a mutex that Now, Set
 * and Reset take; Format touches no shared state.
 */
#include "platform/engine/local_clock.h"

#include <ctime>
#include <mutex>

namespace engine {
namespace {

struct ClockState {
  std::mutex mutex;
  std::optional<LocalDateTime> fixed;
};

ClockState& State() {
  static ClockState state;
  return state;
}

// Pads but never cuts: 7 at width 2 gives "07", while 12345 at width 4 keeps its five digits.
void AppendPadded(std::string& out, int value, int width) {
  std::string digits = std::to_string(value);
  if (digits.size() < static_cast<std::size_t>(width)) out.append(width - digits.size(), '0');
  out += digits;
}

}  // namespace

LocalDateTime LocalClock::Now() {
  {
    std::lock_guard lock(State().mutex);
    if (State().fixed) return *State().fixed;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Fills the caller's own tm, so concurrent calls do not share a result buffer as they could with
  // localtime.
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

void LocalClock::Set(const LocalDateTime& time) {
  std::lock_guard lock(State().mutex);
  State().fixed = time;
}

void LocalClock::Reset() {
  std::lock_guard lock(State().mutex);
  State().fixed.reset();
}

std::string LocalClock::Format(const LocalDateTime& time, std::string_view pattern) {
  struct Field {
    std::string_view token;
    int value;
  };
  const Field fields[] = {{"yyyy", time.year}, {"MM", time.month},  {"dd", time.day},
                          {"HH", time.hour},   {"mm", time.minute}, {"ss", time.second}};
  std::string out;
  out.reserve(pattern.size() + 2);
  for (std::size_t i = 0; i < pattern.size();) {
    bool matched = false;
    for (const Field& field : fields) {
      // Case matters: "MM" is the month, "mm" the minute. Near the end substr comes out shorter
      // than the token and cannot match, so a lone "yyy" is copied as written.
      if (pattern.substr(i, field.token.size()) == field.token) {
        AppendPadded(out, field.value, static_cast<int>(field.token.size()));
        i += field.token.size();
        matched = true;
        break;
      }
    }
    if (!matched) out += pattern[i++];
  }
  return out;
}

}  // namespace engine
