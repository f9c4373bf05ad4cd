#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A local calendar time, to the second.
struct LocalDateTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// The device's local wall-clock. Tests and the demo may fix it; until then, and after Reset, it
// follows the system clock in the local time zone. Any thread.
class LocalClock {
 public:
  static LocalDateTime Now();
  // Now() answers this time from then on.
  static void Set(const LocalDateTime& time);
  static void Reset();

  // The time written by a pattern of "yyyy", "MM", "dd", "HH", "mm" and "ss" (zero-padded);
  // every other character stays as written.
  static std::string Format(const LocalDateTime& time, std::string_view pattern);
};

}  // namespace engine
