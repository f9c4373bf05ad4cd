/*
 * Injects touches and mouse states, steps frames with BeginFrame and checks what the getters
 * report. The tests cover button edges, the delay until the next frame, touches that persist,
 * single-touch mode and button numbers out of range. Input is process-wide, so the fixture resets
 * it around each test.
 */
#include "platform/engine/input.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

Touch touchOf(int fingerId, Vector2 position = {}, TouchPhase phase = TouchPhase::Began) {
  Touch touch;
  touch.fingerId = fingerId;
  touch.position = position;
  touch.phase = phase;
  return touch;
}

// Resets on both sides, so a test neither inherits input state nor leaves any to other tests in
// the process.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
};

TEST_F(InputTest, MouseEdgesShowInTheFrameAfterTheInjectionOnly) {
  struct Frame {
    std::optional<std::vector<int>> inject;  // applied before the frame begins
    bool held, down, up;
  };
  // In order: press, no injection, the same press again, release, no injection, new press. The
  // third frame shows that injecting an already held button gives no second "down".
  const Frame frames[] = {
      {std::vector<int>{0}, true, true, false},  {std::nullopt, true, false, false},
      {std::vector<int>{0}, true, false, false}, {std::vector<int>{}, false, false, true},
      {std::nullopt, false, false, false},       {std::vector<int>{0}, true, true, false},
  };
  int index = 0;
  for (const Frame& frame : frames) {
    SCOPED_TRACE(index++);
    // An empty optional skips the call and keeps the earlier injection, while an empty vector
    // injects a release.
    if (frame.inject) Input::SetMouse({5, 6, 0}, *frame.inject);
    Input::BeginFrame();
    EXPECT_EQ(Input::GetMouseButton(0), frame.held);
    EXPECT_EQ(Input::GetMouseButtonDown(0), frame.down);
    EXPECT_EQ(Input::GetMouseButtonUp(0), frame.up);
    EXPECT_FALSE(Input::GetMouseButton(1));
  }
}

TEST_F(InputTest, InjectedStateIsInvisibleUntilTheNextFrame) {
  // The z of 7 is there to be dropped; the position read back below has z 0.
  Input::SetMouse({10, 20, 7}, {1});
  Input::SetTouches({touchOf(3)});
  EXPECT_FALSE(Input::GetMouseButton(1));
  EXPECT_EQ(Input::touchCount(), 0);

  Input::BeginFrame();
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_EQ(Input::mousePosition(), (Vector3{10, 20, 0}));
  EXPECT_EQ(Input::touchCount(), 1);
}

TEST_F(InputTest, TouchesStayUntilReplaced) {
  Touch began = touchOf(1, {100, 200});
  Touch moved = touchOf(2, {50, 60}, TouchPhase::Moved);
  moved.deltaPosition = {1, -1};
  moved.tapCount = 2;
  Input::SetTouches({began, moved});
  Input::BeginFrame();
  // Nothing new is injected before this second frame, so the touches have to survive being sampled
  // twice.
  Input::BeginFrame();

  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(1).position, (Vector2{50, 60}));
  EXPECT_EQ(Input::GetTouch(1).deltaPosition, (Vector2{1, -1}));
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::touches()[1].tapCount, 2);
  // One past the last touch. The default finger 0 differs from the injected fingers 1 and 2, so a
  // wrong element would be noticed.
  EXPECT_EQ(Input::GetTouch(2).fingerId, 0);

  Input::SetTouches({});
  Input::BeginFrame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, SingleTouchModeReportsOnlyTheFirstTouch) {
  Input::SetMultiTouchEnabled(false);
  Input::SetTouches({touchOf(4), touchOf(5)});
  Input::BeginFrame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 4);
}

TEST_F(InputTest, ButtonsOutsideTheMouseReadAsReleased) {
  // -1 and 3 sit just outside the valid range 0 to 2. They must be skipped without ending the
  // loop, since the 0 after them still has to register.
  Input::SetMouse({}, {-1, 3, 0});
  Input::BeginFrame();
  for (int button : {-1, 3, 100}) {
    EXPECT_FALSE(Input::GetMouseButton(button));
    EXPECT_FALSE(Input::GetMouseButtonDown(button));
    EXPECT_FALSE(Input::GetMouseButtonUp(button));
  }
  EXPECT_TRUE(Input::GetMouseButton(0));
}

}  // namespace
}  // namespace engine
