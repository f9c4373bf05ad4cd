/*
 * Feeds scripted touches and mouse states to the brain frame by frame and compares the events it
 * raises with an expected list. The fixture's listeners turn each event into a line of text.
 * TouchFrame and MouseFrame set the input first and then step the engine, which makes the brain
 * read it.
 */
#include "ui/input_brain.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/format.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input.h"
#include "platform/engine/screen.h"

namespace Mox::Dravel {
namespace {

using engine::Vector2;
using engine::Vector3;

// A tap seen on two frames and lifted on the third lasts 0.1 s; seen on four it lasts 0.2 s, past
// the 0.15 s click limit. Three would land on the limit, where rounding decides.
constexpr double kFrame = 0.05;

std::string Text(const char* what, const Vector3& p, bool onUI) {
  return engine::Format("{0} {1},{2} {3}", what, p.x, p.y, onUI ? "ui" : "scene");
}

// The brain on a fresh "PersistRoot", every event it raises written down in order.
class InputBrainTest : public ::testing::Test {
 protected:
  InputBrainTest() {
    // Input is process-wide state, reset here and in the destructor so that touches do not reach
    // the next test.
    engine::Input::Reset();
    // The brain lives on this object, so it is created before instance() is called.
    engine::GameObject::Create("PersistRoot");
    brain = InputBrain::instance();
    brain->AddDownListener(Record("down"));
    brain->AddUpListener(Record("up"));
    brain->AddClickListener(Record("click"));
    brain->AddMoveListener(InputBrain::MoveListener([this](const Vector3& p, bool onUI, int n) {
      events.push_back(Text("move", p, onUI) + engine::Format(" {0}", n));
    }));
  }
  ~InputBrainTest() override { engine::Input::Reset(); }

  InputBrain::PointerListener Record(const char* what) {
    return InputBrain::PointerListener(
        [this, what](const Vector3& p, bool onUI) { events.push_back(Text(what, p, onUI)); });
  }

  // One frame with the first touch at `position` (none when empty), `fingers` touches in all.
  void TouchFrame(std::optional<Vector2> position, int fingers = 1) {
    std::vector<engine::Touch> touches;
    if (position) {
      // Extra fingers sit 10 pixels apart to the right; the brain follows the first and just
      // counts the rest.
      for (int i = 0; i < fingers; ++i)
        touches.push_back({i, *position + Vector2{10.0f * i, 0}, {}});
    }
    engine::Input::SetTouches(std::move(touches));
    engine.Step(kFrame);
  }

  void MouseFrame(Vector2 position, bool held) {
    engine::Input::SetMouse({position.x, position.y, 0},
                            held ? std::vector<int>{0} : std::vector<int>{});
    engine.Step(kFrame);
  }

  engine::Engine engine;
  InputBrain* brain = nullptr;
  std::vector<std::string> events;
};

struct TouchCase {
  const char* what;
  std::vector<std::optional<Vector2>> frames;
  std::vector<std::string> expected;
  int fingers = 1;
};

TEST_F(InputBrainTest, TouchGestures) {
  // In the fourth case 100 to 120 is 20 pixels, above 16, and turns Moving without an event; 125
  // raises a move, the second 125 none, 126 another.
  const TouchCase cases[] = {
      {"a tap released after 0.1 s clicks between down and up",
       {Vector2{100, 100}, Vector2{100, 100}, std::nullopt},
       {"down 100,100 scene", "click 100,100 scene", "up 100,100 scene"}},
      {"a tap released after 0.2 s does not click",
       {Vector2{100, 100}, Vector2{100, 100}, Vector2{100, 100}, Vector2{100, 100}, std::nullopt},
       {"down 100,100 scene", "up 100,100 scene"}},
      {"10 pixels a frame never starts a move",
       {Vector2{100, 100}, Vector2{110, 100}, Vector2{120, 100}, Vector2{130, 100}},
       {"down 100,100 scene"}},
      {"a 20 pixel jump starts moving; moves follow from the next frame with the touch count",
       {Vector2{100, 100}, Vector2{120, 100}, Vector2{125, 100}, Vector2{125, 100},
        Vector2{126, 100}},
       {"down 100,100 scene", "move 125,100 scene 2", "move 126,100 scene 2"},
       2},
      {"leaving the screen releases without a click",
       {Vector2{100, 100}, Vector2{-5, 100}, std::nullopt},
       {"down 100,100 scene", "up 100,100 scene"}},
  };
  for (const TouchCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Some cases end with the finger down. Lifting it for one step brings the brain back to Up,
    // and the clear drops the up event this raises.
    engine::Input::SetTouches({});
    engine.Step(1);
    events.clear();
    for (const auto& frame : c.frames) TouchFrame(frame, c.fingers);
    EXPECT_EQ(events, c.expected);
  }
}

TEST_F(InputBrainTest, LockedRaisesNothingAndUnlockStartsANewPressOnTheNextFrame) {
  TouchFrame(Vector2{100, 100});
  // The press is cut off here: its up event does not come, not even after Unlock.
  brain->Lock();
  TouchFrame(Vector2{200, 100});
  TouchFrame(std::nullopt);
  TouchFrame(Vector2{300, 100});
  EXPECT_EQ(brain->inputState(), InputBrain::InputState::Locked);
  brain->Unlock();
  EXPECT_EQ(brain->inputState(), InputBrain::InputState::Up);
  TouchFrame(Vector2{300, 100});
  EXPECT_EQ(events, (std::vector<std::string>{"down 100,100 scene", "down 300,100 scene"}));
}

TEST_F(InputBrainTest, MouseMovesPastOnePixelAndClicksOnlyWithinOnePixel) {
  engine::Input::SetTouchSupported(false);
  MouseFrame({100, 100}, true);
  MouseFrame({101, 100}, true);
  // 101 is exactly 1 from 100, not above it, so the press is still Down, and the click reports the
  // last held place.
  MouseFrame({101, 100}, false);
  MouseFrame({200, 100}, true);
  MouseFrame({202, 100}, true);
  MouseFrame({204, 100}, true);
  MouseFrame({204, 100}, true);
  // Lifted in place but 0.2 s after the press, so the time limit alone rules out the click.
  MouseFrame({204, 100}, false);
  MouseFrame({300, 100}, true);
  // Let go 2 pixels away: too far for a click, and the up event still reports 300, the last held
  // place.
  MouseFrame({302, 100}, false);
  EXPECT_EQ(events, (std::vector<std::string>{"down 100,100 scene", "click 101,100 scene",
                                              "up 101,100 scene", "down 200,100 scene",
                                              "move 204,100 scene 1", "up 204,100 scene",
                                              "down 300,100 scene", "up 300,100 scene"}));
}

TEST_F(InputBrainTest, ListenersChangingTheListsDuringAnEventDoNotDisturbThatEvent) {
  // Declared before it is filled, so that the lambda can capture it and remove itself by the same
  // handle.
  InputBrain::PointerListener once;
  once = InputBrain::PointerListener([this, &once](const Vector3&, bool) {
    events.push_back("once");
    brain->RemoveDownListener(once);
  });
  brain->AddDownListener(once);
  brain->AddDownListener(InputBrain::PointerListener([this](const Vector3&, bool) {
    events.push_back("clearing");
    brain->Clear();
  }));
  brain->AddDownListener(Record("after"));
  TouchFrame(Vector2{100, 100});
  TouchFrame(std::nullopt);
  // The lists are empty by now, so this second press adds nothing to the four entries.
  TouchFrame(Vector2{100, 100});
  EXPECT_EQ(events, (std::vector<std::string>{"down 100,100 scene", "once", "clearing",
                                              "after 100,100 scene"}));
}

TEST_F(InputBrainTest, RemovingTakesOutOneCopyAndNullIsIgnored) {
  const InputBrain::PointerListener twice = Record("twice");
  brain->AddClickListener(twice);
  brain->AddClickListener(twice);
  // Copies of a listener count as equal, which lets removal find one by value; the other copy
  // stays and is called once.
  brain->RemoveClickListener(twice);
  brain->AddClickListener({});
  brain->RemoveClickListener({});
  TouchFrame(Vector2{100, 100});
  TouchFrame(std::nullopt);
  EXPECT_EQ(events, (std::vector<std::string>{"down 100,100 scene", "click 100,100 scene",
                                              "twice 100,100 scene", "up 100,100 scene"}));
}

}  // namespace
}  // namespace Mox::Dravel
