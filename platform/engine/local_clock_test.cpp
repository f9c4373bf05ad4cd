/*
 * Checks that a fixed time is seen from another thread and gone once a new engine is built, and
 * that patterns fill in padded fields.
 */
#include "platform/engine/local_clock.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/engine.h"

namespace engine {
namespace {

TEST(LocalClockTest, FixedTimeIsAnsweredOnEveryThreadUntilTheNextEngine) {
  const LocalDateTime fixed{2026, 5, 17, 21, 3, 44};
  {
    Engine engine;
    LocalClock::Set(fixed);
    LocalDateTime seen;
    std::thread([&] { seen = LocalClock::Now(); }).join();
    EXPECT_EQ(seen, fixed);
  }
  Engine next;
  EXPECT_NE(LocalClock::Now(), fixed);
}

TEST(LocalClockTest, PatternsArePaddedAndOtherCharactersKept) {
  const LocalDateTime time{2026, 5, 7, 9, 3, 4};
  EXPECT_EQ(LocalClock::Format(time, "yyyy-MM-dd HH:mm:ss"), "2026-05-07 09:03:04");
  // Case tells the fields apart: MM is month 05, mm is minute 03.
  EXPECT_EQ(LocalClock::Format(time, "MM-dd-HH:mm:ss"), "05-07-09:03:04");
  // Year 1 is padded to four digits.
  EXPECT_EQ(LocalClock::Format({1, 12, 31, 23, 59, 59}, "yyyy/MM"), "0001/12");
}

}  // namespace
}  // namespace engine
