/*
 * Compares the exact lines recorded by the fixture with what a director should do as it plays,
 * pauses, seeks, evaluates and stops. A test makes a director, acts on it, steps frames of 0.125 s
 * and takes the trace. Taking also empties the trace, so each expectation covers only what
 * happened since the one before.
 */
#include "platform/sequencer/director.h"

#include <gtest/gtest.h>

#include "platform/sequencer/sequencer_test_fixture.h"

namespace sequencer::testing {
namespace {

using DirectorTest = SequencerTest;

// What Play records when it has to build the graph: every clip is created before the first is told
// that the graph started, and the event comes last.
const std::vector<std::string> kBuilt{"a create", "b create", "a graph start", "b graph start",
                                      "played"};

// Frames 1 to 8 of every wrap mode: up to t = 0.875.
const Frames kFirstPass{
    {"zero at 0"},
    {},
    {"a play 0", "a prepare 0 prev -0.125 step 0.125x1", "a process 0 on target"},
    {"a prepare 0.125 prev 0 step 0.125x1", "a process 0.125 on target"},
    {"a prepare 0.25 prev 0.125 step 0.125x1", "a process 0.25 on target", "half at 0.5"},
    {"a prepare 0.375 prev 0.25 step 0.125x1", "a process 0.375 on target"},
    {"a pause 0.5 playing", "b play 0", "b prepare 0 prev -0.125 step 0.125x1",
     "b process 0 on target"},
    {"b prepare 0.125 prev 0 step 0.125x1", "b process 0.125 on target"},
};

// Takes the first list by value, so the shared first pass is extended in a copy and stays as it is
// for the next case.
Frames Then(Frames frames, const Frames& more) {
  frames.insert(frames.end(), more.begin(), more.end());
  return frames;
}

// The first step evaluates at 0 without advancing, so frame n shows t = (n - 1) × 0.125 until the
// end. Clip lines use local time: at frame 3, t is 0.25 and was 0.125, so clip a, starting at
// 0.25, reads 0 with previous time -0.125. Frame 9 reaches t = 1, where the modes part: hold stays
// at 1, loop returns to 0 and so pauses b at 0 - 0.75 = -0.75, and none stops, destroys the graph
// and resets the time.
TEST_F(DirectorTest, EachWrapModeStepsItsFrameTable) {
  const struct {
    const char* mode;
    int wrap;
    Frames frames;
    double timeAfter;
    PlayState stateAfter;
  } cases[] = {
      {"hold", Director::kWrapHold,
       Then(kFirstPass, {{"b pause 0.25 playing", "end at 1"}, {}, {}}), 1, PlayState::Playing},
      {"loop", Director::kWrapLoop,
       Then(kFirstPass,
            {{"b pause -0.75 playing", "end at 0", "zero at 0"},
             {},
             {"a play 0", "a prepare 0 prev -0.125 step 0.125x1", "a process 0 on target"}}),
       0.25, PlayState::Playing},
      {"none", Director::kWrapNone,
       Then(kFirstPass, {{"b pause 0.25 playing", "end at 1", "a graph stop", "b graph stop",
                          "a destroy", "b destroy", "stopped"},
                         {},
                         {}}),
       0, PlayState::Paused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Director* director = MakeDirector(kTwoClips, c.wrap);
    director->Play();
    EXPECT_EQ(Take(), kBuilt);
    const Frames frames = Run(static_cast<int>(c.frames.size()));
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i], c.frames[i]) << "frame " << i + 1;
    }
    EXPECT_EQ(director->time(), c.timeAfter);
    EXPECT_EQ(director->state(), c.stateAfter);
    // A director left playing would keep writing into the next case's frames. Its teardown also
    // leaves lines, which the Take after it discards.
    engine.DestroyImmediate(director->gameObject());
    Take();
  }
}

// One pass is 8 frames, and the extra frame is the third wrap, which emits "end" and then "zero"
// again. Both read 0 because the time has already wrapped when the signals go out.
TEST_F(DirectorTest, MarkersFireOncePerPassOfALoop) {
  MakeDirector(kTwoClips, Director::kWrapLoop)->Play();
  Take();
  std::vector<std::string> signals;
  for (const auto& frame : Run(8 * 3 + 1)) {
    for (const std::string& line : frame) {
      // Only signal lines contain " at ", so this drops the clip notifications.
      if (line.find(" at ") != std::string::npos) signals.push_back(line);
    }
  }
  EXPECT_EQ(signals, (std::vector<std::string>{"zero at 0", "half at 0.5", "end at 0", "zero at 0",
                                               "half at 0.5", "end at 0", "zero at 0",
                                               "half at 0.5", "end at 0", "zero at 0"}));
}

TEST_F(DirectorTest, PauseResumeAndStopNotifyInOrder) {
  Director* director = MakeDirector(kTwoClips, Director::kWrapHold);
  director->Play();
  Take();
  Run(4);  // t = 0.375, a active
  director->Pause();
  // The clip is paused before the director's own event is raised. Its local time is 0.375 - 0.25 =
  // 0.125.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a pause 0.125 paused", "paused"}));
  director->Pause();
  EXPECT_EQ(Take(), std::vector<std::string>{}) << "pausing a paused director does nothing";
  EXPECT_EQ(Run(2), (Frames{{}, {}}));
  EXPECT_EQ(director->time(), 0.375);

  director->Play();
  EXPECT_EQ(Take(), std::vector<std::string>{"played"}) << "Play on a paused graph resumes";
  // The first frame after resuming has a delta of 0: t stays 0.375, so the local time and the
  // previous time are both 0.125. The next frame advances to 0.5 and reaches the marker there.
  EXPECT_EQ(
      Run(2),
      (Frames{
          {"a play 0.125", "a prepare 0.125 prev 0.125 step 0x1", "a process 0.125 on target"},
          {"a prepare 0.25 prev 0.125 step 0.125x1", "a process 0.25 on target", "half at 0.5"}}));
  director->Stop();
  // Stop pauses the active clip, stops all clips, then destroys them. It raises "stopped" alone,
  // without "paused".
  EXPECT_EQ(Take(), (std::vector<std::string>{"a pause 0.25 paused", "a graph stop", "b graph stop",
                                              "a destroy", "b destroy", "stopped"}));
  EXPECT_EQ(director->time(), 0);
  EXPECT_EQ(director->state(), PlayState::Paused);
  EXPECT_EQ(director->graph(), nullptr);

  director->SetTime(0.5);
  director->Stop();
  EXPECT_EQ(Take(), std::vector<std::string>{}) << "without a graph Stop raises nothing";
  EXPECT_EQ(director->time(), 0);
  director->Resume();
  EXPECT_EQ(Run(1), (Frames{{}})) << "nothing to resume without a graph";
}

TEST_F(DirectorTest, RootSpeedAndTimeScaleMultiplyTheStep) {
  Director* director = MakeDirector(kTwoClips, Director::kWrapHold);
  director->Play();
  // The root node can be reached only after Play has built the graph, so the speed is set here.
  director->graph()->root().speed = 2;
  engine::Time::SetTimeScale(0.5f);
  Take();
  // The time scale halves the frame's delta to 0.0625 and the root speed doubles the advance back
  // to 0.125. Clip times therefore match the normal run, while the trace shows the two factors
  // apart.
  EXPECT_EQ(Run(4),
            (Frames{{"zero at 0"},
                    {},
                    {"a play 0", "a prepare 0 prev -0.125 step 0.0625x2", "a process 0 on target"},
                    {"a prepare 0.125 prev 0 step 0.0625x2", "a process 0.125 on target"}}));
  EXPECT_EQ(director->time(), 0.375);
}

TEST_F(DirectorTest, AScriptedTimeSkipsMarkersAndShowsInThePreviousTime) {
  Director* director = MakeDirector(kTwoClips, Director::kWrapHold);
  director->Play();
  Take();
  Run(2);  // t = 0.125
  director->SetTime(0.625);
  // The step goes from the scripted 0.625 to 0.75, so "half" at 0.5 lies before its window and
  // stays silent. The previous time still comes from the last evaluated frame: 0.125 - 0.75 =
  // -0.625 for b.
  EXPECT_EQ(Run(3),
            (Frames{{"b play 0", "b prepare 0 prev -0.625 step 0.125x1", "b process 0 on target"},
                    {"b prepare 0.125 prev 0 step 0.125x1", "b process 0.125 on target"},
                    {"b pause 0.25 playing", "end at 1"}}));
  director->SetTime(0.5);
  // From 0.5 the step lands on 0.625, where a is at 0.375. The last evaluated time was 1, hence
  // the previous local time of 0.75.
  EXPECT_EQ(Run(1), (Frames{{"a play 0.375", "a prepare 0.375 prev 0.75 step 0.125x1",
                             "a process 0.375 on target", "half at 0.625"}}))
      << "the window after a scripted time includes that time";
}

TEST_F(DirectorTest, EvaluateBuildsTheGraphWithoutTransitionsOrSignals) {
  Director* director = MakeDirector(kTwoClips, Director::kWrapHold);
  director->SetTime(0.5);
  director->Evaluate();
  // At t = 0.5 clip a is processed at local time 0.25 with no play line, and the marker sitting
  // exactly there is not emitted.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a create", "b create", "a graph start",
                                              "b graph start", "a prepare 0.25 prev 0.25 evaluate",
                                              "a process 0.25 on target"}));
  EXPECT_EQ(director->state(), PlayState::Paused);
  EXPECT_EQ(Run(1), (Frames{{}})) << "a paused director does not step";

  director->Play();
  Run(1);
  Take();
  director->SetTime(0.875);
  director->Evaluate();
  // The frame after Play was evaluated at 0.5, so b's previous local time is 0.5 - 0.75 = -0.25,
  // and a is left at 0.875 - 0.25 = 0.625.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a pause 0.625 playing", "b play 0.125",
                                              "b prepare 0.125 prev -0.25 evaluate",
                                              "b process 0.125 on target"}))
      << "while playing, Evaluate starts and pauses clips";
}

TEST_F(DirectorTest, EvaluateInsideAnEvaluationDoesNothing) {
  Director* director = MakeDirector(kTwoClips, Director::kWrapHold);
  // Evaluates again from within clip a's processing. A nested evaluation that ran would process a
  // once more and call this hook again without end.
  onLine = [director](const std::string& line) {
    if (line.starts_with("a process")) director->Evaluate();
  };
  director->SetTime(0.25);
  director->Evaluate();
  EXPECT_EQ(Take(),
            (std::vector<std::string>{"a create", "b create", "a graph start", "b graph start",
                                      "a prepare 0 prev 0 evaluate", "a process 0 on target"}));
}

TEST_F(DirectorTest, PlayNeedsAnAssetAndANewAssetStopsFirst) {
  Director* director = MakeDirector(kTwoClips, Director::kWrapHold);
  director->SetPlayableAsset(nullptr);
  director->Play();
  EXPECT_EQ(Take(), std::vector<std::string>{});
  SequenceAsset* asset = LoadOrFail(kTwoClips);
  director->SetPlayableAsset(asset);
  director->Play();
  director->Play();
  EXPECT_EQ(Take(), kBuilt) << "Play while playing does nothing";
  Run(3);
  Take();
  director->SetPlayableAsset(LoadOrFail(R"({"tracks": []})"));
  // Three frames bring t to 0.25, where a has just started, so it is paused at 0. No "played"
  // follows: the new asset waits for its own Play.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a pause 0 paused", "a graph stop", "b graph stop",
                                              "a destroy", "b destroy", "stopped"}));
}

TEST_F(DirectorTest, PlayOnAwakePlaysAtStartInTheSameFrame) {
  // Built by hand because MakeDirector turns play on awake off. With no listeners added, neither
  // "played" nor any signal can appear in the trace.
  SequenceAsset* asset = LoadOrFail(kTwoClips);
  engine::GameObject* stage = engine::GameObject::Create("stage");
  Director* director = stage->AddComponent<Director>();
  director->SetPlayableAsset(asset);
  EXPECT_EQ(Take(), std::vector<std::string>{});
  engine.Step(0.125);
  EXPECT_EQ(Take(),
            (std::vector<std::string>{"a create", "b create", "a graph start", "b graph start"}));
  EXPECT_EQ(director->state(), PlayState::Playing);
  EXPECT_EQ(director->time(), 0) << "the first step evaluates without advancing";
}

}  // namespace
}  // namespace sequencer::testing
