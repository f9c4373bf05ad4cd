/*
 * Steps the engine in 0.1 s frames and checks when timers fire, how callbacks are told apart and
 * what happens when one throws. The timers live in the one Timers instance, so a test reads its
 * outcome there or from variables its callbacks fill. The error tests also hook the script error
 * channel and the crash report agent while their fixture lives. The last two tests turn to the
 * stage itself: its place in the frame and its response to a new screen size.
 */
#include "ui/toolkit/timers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/lua_exception.h"
#include "platform/crash_report/crash_report_agent.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/screen.h"
#include "platform/lua/lua_env.h"
#include "ui/toolkit/em_render_support.h"
#include "ui/toolkit/g_root.h"
#include "ui/toolkit/loomkit_types.h"
#include "ui/toolkit/stage.h"
#include "ui/toolkit/ui_test_content.h"

namespace Loomkit {
namespace {

using testing::UIContentTest;

class TimersTest : public UIContentTest {
 protected:
  // The stage's step is what advances the timers, so one has to exist before frames are stepped.
  TimersTest() { Stage::inst(); }
  // Steps frames of 0.1 s.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine.Step(0.1);
  }
};

TEST_F(TimersTest, CallsFollowIntervalRepeatAndFrames) {
  // A firing sets the elapsed time back to 0 and drops the excess. With interval 0.25 the third
  // frame reaches 0.3 and fires, then the sixth and the ninth, which makes 3 calls in 10 frames.
  // Interval 0.05 still gives one call a frame, so repeat 3 is used up after three frames.
  struct Case {
    float interval;
    int repeat;
    int frames;
    int calls;
  };
  // Frames are 0.1 s: a timer fires at most once a frame, once its interval has passed.
  const Case cases[] = {
      {0, 0, 5, 5}, {0.1f, 0, 5, 5},   {0.25f, 0, 10, 3}, {0.3f, 2, 20, 2},
      {0, 1, 4, 1}, {0.05f, 3, 10, 3}, {1.0f, 0, 9, 0},
  };
  for (const Case& c : cases) {
    int calls = 0;
    TimerCallback callback([&calls](const reflect::Value&) { ++calls; });
    Timers::inst().Add(c.interval, c.repeat, callback);
    Frames(c.frames);
    EXPECT_EQ(calls, c.calls) << c.interval << " repeat " << c.repeat;
    // A timer with repeat 0 stays until it is removed; a counted one leaves the list at the end of
    // the pass in which its last call happens.
    EXPECT_EQ(Timers::inst().Exists(callback), c.repeat == 0 || calls < c.repeat);
    // Endless timers must go before the next case, because their callback refers to this
    // iteration's calls.
    Timers::inst().Remove(callback);
    EXPECT_FALSE(Timers::inst().Exists(callback));
  }
}

TEST_F(TimersTest, ParamReachesTheCallbackAndCopiesShareTheirIdentity) {
  reflect::Value seen;
  TimerCallback callback([&seen](const reflect::Value& param) { seen = param; });
  const TimerCallback copy = callback;
  Timers::inst().Add(0, 1, callback, reflect::Value(std::string("hello")));
  EXPECT_TRUE(Timers::inst().Exists(copy));
  // Identity belongs to the stored action, not to what it does, so a newly built callback matches
  // no existing timer.
  EXPECT_FALSE(Timers::inst().Exists(TimerCallback([](const reflect::Value&) {})));
  Frames(1);
  EXPECT_EQ(seen, reflect::Value(std::string("hello")));
}

TEST_F(TimersTest, CallbacksMayAddAndRemoveTimersMidPass) {
  std::vector<std::string> calls;
  // Declared ahead of the lambdas, which capture them by reference and so see the callbacks
  // assigned further down.
  TimerCallback second, third, added;
  added = TimerCallback([&](const reflect::Value&) { calls.push_back("added"); });
  // The first removes the second, which therefore does not fire in this pass, and adds one
  // that waits for the next frame; the third removes itself.
  const TimerCallback first([&](const reflect::Value&) {
    calls.push_back("first");
    Timers::inst().Remove(second);
    Timers::inst().Add(0, 0, added);
  });
  second = TimerCallback([&](const reflect::Value&) { calls.push_back("second"); });
  third = TimerCallback([&](const reflect::Value&) {
    calls.push_back("third");
    Timers::inst().Remove(third);
  });
  Timers::inst().Add(0, 1, first);
  Timers::inst().Add(0, 0, second);
  Timers::inst().Add(0, 0, third);
  Frames(1);
  // All three were due and in the snapshot; removing the second set the flag its snapshot copy
  // shares, and the pass skipped it.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
  Frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "added"}));
  // The timer left is the added one: the first used up its single call, and the other two were
  // removed.
  EXPECT_EQ(Timers::inst().count(), 1);
}

// What the script error channel heard: (title, stack) pairs.
class TimerReportTest : public TimersTest {
 protected:
  TimerReportTest() {
    crash_report::CrashReportAgent::Init("timers");
    Mox::Dravel::LuaException::SetluaCallback(
        [this](const std::string& title, const std::string& stack, bool) {
          reports.emplace_back(title, stack);
          return true;
        });
  }
  ~TimerReportTest() override {
    // The callback captures this fixture, so it must be unhooked before the fixture is gone.
    Mox::Dravel::LuaException::SetluaCallback(nullptr);
    crash_report::CrashReportAgent::Reset();
  }
  std::vector<std::pair<std::string, std::string>> reports;
};

TEST_F(TimerReportTest, AThrowingCallbackIsRemovedAndReportedOnceWhileTheOthersRun) {
  int after = 0;
  const TimerCallback thrower([](const reflect::Value&) { throw std::runtime_error("boom"); });
  const TimerCallback counter([&after](const reflect::Value&) { ++after; });
  // Added ahead of the counter, so on the first frame it throws before the counter's turn in the
  // same pass.
  Timers::inst().Add(0.1f, 3, thrower);
  Timers::inst().Add(0, 0, counter);
  Frames(8);
  EXPECT_EQ(after, 8);
  EXPECT_FALSE(Timers::inst().Exists(thrower));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, "boom");
  ASSERT_EQ(crash_report::CrashReportAgent::reports().size(), 1u);
  // The count reads 3, not 2, because the report uses the snapshot, copied before the countdown.
  EXPECT_EQ(crash_report::CrashReportAgent::reports()[0].message,
            "Loomkit: timer(internal=0.1, repeat=3) callback error > ");
}

TEST_F(TimerReportTest, AFailingScriptCallbackIsRemovedAndReportedOnceWithItsStack) {
  // The script reaches the timers through the registered types, so registration comes before it
  // runs.
  engine::RegisterEngineTypes();
  RegisterLoomkitTypes(reflect::Registry::Global());
  lua::LuaEnv env;
  env.DoString("host.Loomkit.Timers.inst:Add(0.1, 0, function() error('bad tick') end)",
               "tick.lua");
  // With repeat 0 the function would fail again on each of these frames if its first failure did
  // not remove it.
  Frames(4);
  EXPECT_EQ(Timers::inst().count(), 0);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].first.find("bad tick"), std::string::npos);
  EXPECT_NE(reports[0].second.find("traceback"), std::string::npos);
  env.Dispose();
}

TEST_F(TimersTest, WithTheSwitchOffAThrowingCallbackPropagates) {
  // The switch is static and outlives the test, so it is turned back on at the end.
  Timers::catchCallbackExceptions = false;
  Timers::inst().Add(
      0, 0, TimerCallback([](const reflect::Value&) { throw std::runtime_error("boom"); }));
  // Update is called directly, so the exception reaches the test without passing through an engine
  // step.
  EXPECT_THROW(Timers::inst().Update(0.1f), std::runtime_error);
  Timers::catchCallbackExceptions = true;
}

// Records the frame's phases around the stage's step.
class PhaseRecorder : public engine::Behaviour {
 public:
  void Update() override { order->push_back("Update"); }
  void LateUpdate() override { order->push_back("LateUpdate"); }
  // Must be set before the first frame, since both phase methods write through it unchecked.
  std::vector<std::string>* order = nullptr;
};

TEST_F(TimersTest, StageStepsBetweenUpdateAndLateUpdateTimersBeforeAfterUpdate) {
  std::vector<std::string> order;
  engine::GameObject::Create("Recorder")->AddComponent<PhaseRecorder>()->order = &order;
  Timers::inst().Add(0, 0,
                     TimerCallback([&order](const reflect::Value&) { order.push_back("timer"); }));
  Stage::inst().afterUpdate.Add([&order](EventContext*) { order.push_back("afterUpdate"); });
  Frames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"Update", "timer", "afterUpdate", "LateUpdate"}));
  // The recorder's object goes with the old scene, so its two phases drop out of the next frame
  // while the stage's entries remain.
  engine.LoadScene("Next");
  order.clear();
  Frames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"timer", "afterUpdate"})) << "survives scene loads";
}

TEST_F(TimersTest, ResizeFollowsTheScreenUnlessAHandlerPreventsIt) {
  int resizes = 0;
  bool prevent = true;
  Stage::inst().onStageResized.Add([&](EventContext* context) {
    ++resizes;
    if (prevent) context->PreventDefault();
  });
  UIContentScaler::scaleFactor = 2;
  engine::Screen::SetResolution(800, 600);
  Frames(1);
  EXPECT_EQ(resizes, 1);
  // The stage takes the new size even when the handler prevents the rest; the root alone is
  // checked to stay at 1280.
  EXPECT_EQ(Stage::inst().stageWidth(), 800);
  EXPECT_EQ(GRoot::inst().width(), 1280) << "prevented: the root kept its size";
  prevent = false;
  engine::Screen::SetResolution(1000, 500);
  Frames(1);
  EXPECT_EQ(resizes, 2);
  // The root is sized in UI units: 1000 / 2 = 500 wide and 500 / 2 = 250 high, shown at scale 2.
  EXPECT_EQ(GRoot::inst().width(), 500);
  EXPECT_EQ(GRoot::inst().height(), 250);
  EXPECT_EQ(GRoot::inst().scaleX(), 2);
}

}  // namespace
}  // namespace Loomkit
