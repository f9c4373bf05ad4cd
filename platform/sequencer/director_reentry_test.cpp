/*
 * Stops, pauses or destroys directors from inside their own callbacks and compares the exact lines
 * each frame leaves. The onLine hook sees a line as it is written, so a test can act between two
 * particular calls, and Run returns the lines frame by frame. Time moves by 0.125 a frame, but the
 * first step after Play does not advance, so the nth frame evaluates at (n - 1) × 0.125.
 */
#include <gtest/gtest.h>

#include "platform/sequencer/director.h"
#include "platform/sequencer/sequencer_test_fixture.h"

namespace sequencer::testing {
namespace {

using DirectorReentryTest = SequencerTest;

// Gives "half" a second listener, which writes "second listener".
void AddSecondListener(SignalReceiver* receiver) {
  // The reaction is looked up by asset, so Named has to give the same asset the receiver was set
  // up with.
  const std::shared_ptr<SignalAsset> half = SignalAsset::Named("half");
  receiver->GetReaction(half.get())->AddListener([] { Note("second listener"); });
}

TEST_F(DirectorReentryTest, AListenerThatEndsTheDirectorEndsTheEvaluation) {
  const struct {
    const char* act;
    std::vector<std::string> atHalf;
    std::vector<std::string> after;
  } cases[] = {
      {"stop",
       {"a prepare 0.25 prev 0.125 step 0.125x1", "a process 0.25 on target", "half at 0.5",
        "a pause 0.25 paused", "a graph stop", "b graph stop", "a destroy", "b destroy", "stopped"},
       {}},
      {"pause",
       {"a prepare 0.25 prev 0.125 step 0.125x1", "a process 0.25 on target", "half at 0.5",
        "a pause 0.25 paused", "paused"},
       {}},
      {"destroy the director's object",
       {"a prepare 0.25 prev 0.125 step 0.125x1", "a process 0.25 on target", "half at 0.5",
        "a graph stop", "b graph stop", "a destroy", "b destroy"},
       {}},
      {"destroy the receiver",
       {"a prepare 0.25 prev 0.125 step 0.125x1", "a process 0.25 on target", "half at 0.5"},
       {"a prepare 0.375 prev 0.25 step 0.125x1", "a process 0.375 on target"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.act);
    Director* director = MakeDirector(kTwoClips, Director::kWrapHold);
    // No expected line reads "second listener": each act has to cut off the receiver's remaining
    // listeners too.
    AddSecondListener(receiver);
    // Turns empty when the director is destroyed, so the clean-up at the end of the loop destroys
    // only a director that is left.
    const engine::Ref<Director> held(director);
    const std::string act = c.act;
    SignalReceiver* bound = receiver;
    onLine = [this, act, director, bound](const std::string& line) {
      if (line != "half at 0.5") return;
      if (act == "stop") director->Stop();
      if (act == "pause") director->Pause();
      if (act == "destroy the director's object") engine.DestroyImmediate(director->gameObject());
      if (act == "destroy the receiver") engine.DestroyImmediate(bound);
    };
    director->Play();
    // Four frames reach 0.375; the fifth evaluates at 0.5, where clip a, starting at 0.25, stands
    // at 0.25 and the marker fires.
    Run(4);
    EXPECT_EQ(Run(1), Frames{c.atHalf});
    // Only with the receiver gone does the director go on, to 0.625 and clip time 0.375.
    EXPECT_EQ(Run(1), Frames{c.after});
    onLine = nullptr;
    if (held) engine.DestroyImmediate(held->gameObject());
    Take();
  }
}

TEST_F(DirectorReentryTest, ABehaviourThatDestroysItsDirectorStopsTheFrameThere) {
  Director* director = MakeDirector(kTwoClips, Director::kWrapHold);
  onLine = [this, director](const std::string& line) {
    if (line == "b play 0") engine.DestroyImmediate(director->gameObject());
  };
  const engine::Ref<Director> held(director);
  director->Play();
  const Frames frames = Run(8);
  // The seventh frame, at 0.75: a ends, b starts and the frame stops there. No prepare or process
  // follows, and b hears no pause though it was already marked active, since destruction skips
  // pauses.
  EXPECT_EQ(frames[6], (std::vector<std::string>{"a pause 0.5 playing", "b play 0", "a graph stop",
                                                 "b graph stop", "a destroy", "b destroy"}));
  EXPECT_EQ(frames[7], std::vector<std::string>{});
  EXPECT_FALSE(held);
}

TEST_F(DirectorReentryTest, DirectorsStepInCreationOrderBetweenUpdateAndLateUpdate) {
  struct Marker : engine::Behaviour {
    void Update() override { Note("update"); }
    void LateUpdate() override { Note("late update"); }
  };
  engine::GameObject::Create("frame")->AddComponent<Marker>();
  engine.AddFrameStep(engine::FramePhase::AfterUpdate, [] { Note("after update"); });
  Director* first = MakeDirector(kTwoClips, Director::kWrapHold, "first");
  Director* second = MakeDirector(kTwoClips, Director::kWrapHold, "second");
  Director* third = MakeDirector(kTwoClips, Director::kWrapHold, "third");
  // Played in reverse of creation order: stepping by order of Play would let the second go first
  // and write another "a play 0".
  for (Director* director : {third, second, first}) director->Play();
  third->SetEnabled(false);
  // The first evaluation, at 0. The next frame reaches 0.125 and the one after 0.25, where clip a
  // starts and the hook acts.
  engine.Step(0.125);
  Take();
  Director* late = nullptr;
  onLine = [&](const std::string& line) {
    if (line != "a play 0" || late != nullptr) return;
    engine.DestroyImmediate(second->gameObject());
    late = MakeDirector(kTwoClips, Director::kWrapHold, "late");
    late->Play();
  };
  Run(1);
  const Frames frames = Run(1);
  EXPECT_EQ(frames[0],
            (std::vector<std::string>{
                "update", "after update", "a play 0", "a graph stop", "b graph stop", "a destroy",
                "b destroy", "a create", "b create", "a graph start", "b graph start", "played",
                "a prepare 0 prev -0.125 step 0.125x1", "a process 0 on target", "late update"}))
      << "the first director goes on; the second is torn down and skipped, the third is "
         "disabled, the late one waits";
  Take();
  // The hook refers to locals of this test, so it is cleared before they go out of scope.
  onLine = nullptr;
  const Frames next = Run(1);
  EXPECT_EQ(next[0], (std::vector<std::string>{
                         "update", "after update", "a prepare 0.125 prev 0 step 0.125x1",
                         "a process 0.125 on target", "zero at 0", "late update"}))
      << "the late director starts a frame later, with its first evaluation";
}

}  // namespace
}  // namespace sequencer::testing
