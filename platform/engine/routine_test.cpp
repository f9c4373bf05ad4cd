/*
 * Drives coroutines through whole engine frames and checks when each segment runs, how waits end,
 * and what becomes of a routine that is stopped, fails or loses its host. StartCoroutine runs a
 * body up to its first suspension; engine.Step then runs one frame, in which routines whose wait
 * is over resume. Bodies record their progress in trace or in locals captured by reference, and
 * guard objects inside the coroutine frame show when that frame is destroyed.
 */
#include "platform/engine/routine.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace engine {
namespace {

class Host : public Behaviour {};

// Has the const IsDone() that the Operation concept asks for, so co_await takes it by reference or
// by shared_ptr.
struct FakeOperation {
  bool done = false;
  bool IsDone() const { return done; }
};

// Sets a flag when the routine's frame is destroyed: its clean-up ran.
struct CleanUp {
  bool* flag;
  ~CleanUp() { *flag = true; }
};

class RoutineTest : public ::testing::Test {
 protected:
  // Creating the host needs a live engine: log and engine are declared before host, so they are
  // constructed before this initializer runs.
  RoutineTest() : host(GameObject::Create("host")->AddComponent<Host>()) {}

  // Steps frames of the given length until the predicate holds; returns how many it took.
  int FramesUntil(double delta, const std::function<bool()>& predicate, int limit = 1000) {
    // Steps first and checks after, so a predicate that holds from the outset still gives 1. A
    // result of -1 means that limit frames passed without it.
    for (int frame = 1; frame <= limit; ++frame) {
      engine.Step(delta);
      if (predicate()) return frame;
    }
    return -1;
  }

  LogCapture log;
  Engine engine;
  Host* host;
  std::vector<std::string> trace;
};

TEST_F(RoutineTest, FirstSegmentRunsInsideStartThenOnePerFrame) {
  // The closure stays in a local because the coroutine reaches its captures through it on later
  // resumes; a temporary would be gone once the StartCoroutine statement ended.
  auto body = [this]() -> Routine {
    trace.push_back("first");
    co_await NextFrame{};
    trace.push_back("second");
    co_await NextFrame{};
    trace.push_back("third");
  };
  host->StartCoroutine(body());
  EXPECT_EQ(trace, std::vector<std::string>{"first"});
  engine.Step(0.01);
  EXPECT_EQ(trace.back(), "second");
  engine.Step(0.01);
  EXPECT_EQ(trace.back(), "third");
  EXPECT_EQ(engine.routines().count(), 0);
}

TEST_F(RoutineTest, GameSecondsFollowTheTimeScaleAndRealSecondsDoNot) {
  bool gameDone = false;
  bool realDone = false;
  auto game = [&]() -> Routine {
    co_await Seconds{1.0};
    gameDone = true;
  };
  auto real = [&]() -> Routine {
    co_await SecondsRealtime{1.0};
    realDone = true;
  };
  // At half speed a 0.125 s frame adds 0.0625 s of game time. Eight frames make 1.0 s of real time
  // but 0.5 s of game time, and the next eight bring the game wait to 1.0 s.
  Time::SetTimeScale(0.5f);
  host->StartCoroutine(game());
  host->StartCoroutine(real());
  // Frame lengths that add up exactly in binary.
  EXPECT_EQ(FramesUntil(0.125, [&] { return realDone; }), 8);
  EXPECT_FALSE(gameDone);
  EXPECT_EQ(FramesUntil(0.125, [&] { return gameDone; }), 8) << "sixteen frames of 1/16 s";
}

TEST_F(RoutineTest, PredicatesAndOperationsAreCheckedEachFrame) {
  int checks = 0;
  bool ready = false;
  auto operation = std::make_shared<FakeOperation>();
  auto body = [&]() -> Routine {
    co_await Until{[&] {
      ++checks;
      return ready;
    }};
    trace.push_back("until");
    co_await operation;
    trace.push_back("operation");
    FakeOperation done{true};
    co_await done;
    trace.push_back("done at once");
  };
  host->StartCoroutine(body());
  engine.Step(0.01);
  engine.Step(0.01);
  // Suspending does not check the predicate: the start leaves checks at 0 and the two steps add
  // one each.
  EXPECT_EQ(checks, 2);
  ready = true;
  engine.Step(0.01);
  EXPECT_EQ(trace, std::vector<std::string>{"until"});
  engine.Step(0.01);
  EXPECT_EQ(trace.size(), 1u);
  operation->done = true;
  engine.Step(0.01);
  // Awaiting an operation that is already done does not suspend, so the last two entries come from
  // this one step.
  EXPECT_EQ(trace, (std::vector<std::string>{"until", "operation", "done at once"}));
}

class LateProbe : public Behaviour {
 public:
  std::vector<std::string>* trace = nullptr;

 protected:
  void LateUpdate() override { trace->push_back("late"); }
};

TEST_F(RoutineTest, EndOfFrameResumesAfterTheLateHandlers) {
  // Set before the first Step, as LateUpdate writes through the pointer.
  host->gameObject()->AddComponent<LateProbe>()->trace = &trace;
  auto body = [this]() -> Routine {
    co_await EndOfFrame{};
    trace.push_back("end of frame");
  };
  host->StartCoroutine(body());
  engine.Step(0.01);
  EXPECT_EQ(trace, (std::vector<std::string>{"late", "end of frame"}));
}

TEST_F(RoutineTest, DestroyingTheHostStopsItsRoutinesAndRunsTheirCleanUp) {
  bool cleaned = false;
  bool resumed = false;
  auto body = [&]() -> Routine {
    CleanUp guard{&cleaned};
    co_await Seconds{10};
    resumed = true;
  };
  host->StartCoroutine(body());
  engine.Step(0.01);
  EXPECT_FALSE(cleaned);
  DestroyImmediate(host);
  EXPECT_TRUE(cleaned) << "the clean-up runs when the host goes";
  EXPECT_EQ(FramesUntil(
                1.0, [&] { return resumed; }, 20),
            -1);
}

TEST_F(RoutineTest, ARoutineMayDestroyItsOwnHost) {
  bool cleaned = false;
  auto body = [&]() -> Routine {
    CleanUp guard{&cleaned};
    co_await NextFrame{};
    // The host goes while this routine is running. The frame must outlast the current segment, so
    // the scheduler drops it at the next suspension, and "after destroy" is still recorded.
    DestroyImmediate(host->gameObject());
    trace.push_back("after destroy");
    co_await NextFrame{};
    trace.push_back("never");
  };
  host->StartCoroutine(body());
  engine.Step(0.01);
  EXPECT_EQ(trace, std::vector<std::string>{"after destroy"});
  EXPECT_TRUE(cleaned);
  engine.Step(0.01);
  EXPECT_EQ(trace.size(), 1u);
}

TEST_F(RoutineTest, StopCoroutineStopsOnlyThatRoutine) {
  int a = 0;
  int b = 0;
  auto counter = [](int& count) -> Routine {
    for (;;) {
      ++count;
      co_await NextFrame{};
    }
  };
  RoutineHandle first = host->StartCoroutine(counter(a));
  host->StartCoroutine(counter(b));
  engine.Step(0.01);
  host->StopCoroutine(first);
  engine.Step(0.01);
  // a counts 1 inside StartCoroutine and 2 in the first step, then stops; b goes on to 3.
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 3);
  host->StopAllCoroutines();
  engine.Step(0.01);
  EXPECT_EQ(b, 3);
}

TEST_F(RoutineTest, StopCoroutineFindsARoutineThatStartedAnotherInItsFirstSegment) {
  int outer = 0;
  int inner = 0;
  auto counter = [](int& count) -> Routine {
    for (;;) {
      co_await NextFrame{};
      ++count;
    }
  };
  // The inner routine is kept first, though the outer one was started first.
  auto starter = [&]() -> Routine {
    host->StartCoroutine(counter(inner));
    for (;;) {
      co_await NextFrame{};
      ++outer;
    }
  };
  RoutineHandle handle = host->StartCoroutine(starter());
  engine.Step(0.01);
  host->StopCoroutine(handle);
  engine.Step(0.01);
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(inner, 2);
}

// A routine's clean-up that stops its own routine again, as a guard that stops what it started
// does: the frame must go once, however the routine was stopped.
struct StopsItself {
  Behaviour* owner;
  // A pointer, because the guard is built in the first segment, before StartCoroutine has returned
  // the handle; the destructor reads the value assigned since.
  const RoutineHandle* handle;
  int* cleanUps;
  ~StopsItself() {
    ++*cleanUps;
    owner->StopCoroutine(*handle);
  }
};

TEST_F(RoutineTest, ACleanUpThatStopsItsOwnRoutineRunsOnce) {
  struct Case {
    const char* how;
    void (*stop)(Behaviour* owner, RoutineHandle handle);
  };
  const Case cases[] = {
      {"StopCoroutine",
       [](Behaviour* owner, RoutineHandle handle) { owner->StopCoroutine(handle); }},
      {"StopAllCoroutines", [](Behaviour* owner, RoutineHandle) { owner->StopAllCoroutines(); }},
      {"destroying the host", [](Behaviour* owner, RoutineHandle) { DestroyImmediate(owner); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Behaviour* owner = GameObject::Create("owner")->AddComponent<Host>();
    int cleanUps = 0;
    RoutineHandle handle;
    auto body = [&]() -> Routine {
      StopsItself guard{owner, &handle, &cleanUps};
      co_await Seconds{10};
    };
    handle = owner->StartCoroutine(body());
    engine.Step(0.01);
    c.stop(owner, handle);
    // The scheduler clears the record's handle before it destroys the frame, so the guard's own
    // StopCoroutine finds no live record and the count stays at 1.
    EXPECT_EQ(cleanUps, 1);
    EXPECT_EQ(engine.routines().count(), 0);
    engine.Step(0.01);
  }
}

TEST_F(RoutineTest, NestedRoutinesRunAsOneStepOfTheCaller) {
  auto inner = [this](std::string name) -> Routine {
    trace.push_back(name + " begins");
    co_await NextFrame{};
    trace.push_back(name + " ends");
  };
  auto failing = []() -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("inner failed");
  };
  auto outer = [&]() -> Routine {
    co_await inner("a");
    trace.push_back("outer continues");
    try {
      // The exception is kept in the nested promise and rethrown by this co_await, which lets the
      // caller's try block catch it.
      co_await failing();
    } catch (const std::runtime_error& error) {
      trace.push_back(error.what());
    }
  };
  host->StartCoroutine(outer());
  EXPECT_EQ(trace, std::vector<std::string>{"a begins"});
  engine.Step(0.01);
  // All in one step: the end of "a" hands control back to the outer routine in the same phase,
  // which then starts failing() and suspends in it.
  EXPECT_EQ(trace, (std::vector<std::string>{"a begins", "a ends", "outer continues"}));
  engine.Step(0.01);
  EXPECT_EQ(trace.back(), "inner failed");
}

TEST_F(RoutineTest, AFailingRoutineIsLoggedAndEnds) {
  auto body = []() -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("routine broke");
  };
  host->StartCoroutine(body());
  engine.Step(0.01);
  // With no parent routine to receive the exception, the scheduler logs it and drops the routine.
  EXPECT_TRUE(log.Contains(LogType::Exception, "routine broke"));
  EXPECT_EQ(engine.routines().count(), 0);
}

}  // namespace
}  // namespace engine
