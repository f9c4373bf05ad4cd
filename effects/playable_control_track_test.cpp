/*
 * Drives a nested director through a parent sequence built from JSON and checks the time, speed
 * and play state that the parent's clip leaves on it. Some tests play the parent and step frames
 * of 0.125 s; others scrub a parent that is not playing to chosen times. The nested sequence has
 * no tracks, so only its director's own state is observed. The last test differs: there a director
 * is nested in itself.
 */
#include "effects/playable_control_track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effects/value_change_test_fixture.h"

namespace Vexel::testing {
namespace {

// One playable-control clip over [start, start + length) of a parent sequence of `total` s.
std::string NestedClip(double start, double length, double total, bool forbidden = false) {
  // std::to_string writes six decimals, enough for the lengths used here (0.05 becomes 0.050000);
  // anything finer would be rounded in the JSON.
  return R"({"duration": )" + std::to_string(total) +
         R"(, "tracks": [{"type": "Vexel.PlayableControlTrack", "name": "sub", "clips": [)"
         R"({"name": "SubEffect", "start": )" +
         std::to_string(start) + R"(, "duration": )" + std::to_string(length) +
         R"(, "asset": {"type": "Vexel.PlayableControlAsset", "fields": {"isForbidden": )" +
         (forbidden ? "true" : "false") + "}}}]}]}";
}

class PlayableControlTest : public ValueChangeTest {
 protected:
  // The nested effect's director, made before the parent's so that it steps first in a frame
  // and what a frame leaves on it is what the parent's clip set.
  sequencer::Director* Nested(double duration, int wrapMode) {
    sequencer::SequenceAsset::Loaded loaded = sequencer::SequenceAsset::Load(
        "fx_nested", R"({"duration": )" + std::to_string(duration) + R"(, "tracks": []})");
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a pointer. A failed load is therefore reported and the helper goes on.
    EXPECT_NE(loaded.asset, nullptr) << loaded.error;
    auto* director = engine::GameObject::Create("nested")->AddComponent<sequencer::Director>();
    // Keeps the director from starting by itself, so that a Playing state in a test is the clip's
    // doing.
    director->SetPlayOnAwake(false);
    director->SetWrapMode(wrapMode);
    director->SetPlayableAsset(loaded.asset);
    return director;
  }

  // Scrubs the paused parent to `time`.
  static void Scrub(sequencer::Director* parent, double time) {
    parent->SetTime(time);
    // Runs the clips at the new time at once, without stepping a frame or starting the parent.
    parent->Evaluate();
  }
};

// The parent jumps to 5.5 over a nested length of 2. Looping leaves 5.5 - 2 * 2 = 1.5 and holding
// clamps to 2, both still playing; with no wrap the time runs on to 5.5, past the nested end, and
// the director ends up paused.
TEST_F(PlayableControlTest, AJumpPastTheNestedEndFollowsTheNestedWrapMode) {
  struct Case {
    int wrapMode;
    double time;
    sequencer::PlayState state;
  } cases[] = {
      {sequencer::Director::kWrapLoop, 1.5, sequencer::PlayState::Playing},
      {sequencer::Director::kWrapHold, 2, sequencer::PlayState::Playing},
      {sequencer::Director::kWrapNone, 5.5, sequencer::PlayState::Paused},
  };
  for (const Case& c : cases) {
    sequencer::Director* nested = Nested(2, c.wrapMode);
    sequencer::Director* parent = Play(NestedClip(0, 8, 8), nested->gameObject());
    StepFrames(1);
    // One frame short of the goal, since the step that follows adds kFrame and lands on 5.5.
    parent->SetTime(5.5 - kFrame);
    StepFrames(1);
    EXPECT_NEAR(nested->time(), c.time, 1e-9) << "wrap mode " << c.wrapMode;
    EXPECT_EQ(nested->state(), c.state) << "wrap mode " << c.wrapMode;
  }
}

// The nested length of 0.05 is below kShortestRepeat, so the time wraps at 0.1 instead. At clip
// time 0.375 it is 0.075, which is beyond the nested end.
TEST_F(PlayableControlTest, ALoopShorterThanATenthRepeatsEveryTenth) {
  sequencer::Director* nested = Nested(0.05, sequencer::Director::kWrapLoop);
  sequencer::Director* parent = MakeDirector(NestedClip(0, 2, 2), nested->gameObject());
  for (double t = 0; t <= 1.5; t += kFrame) {
    Scrub(parent, t);
    // The expected value has to come from fmod too: 0.1 has no exact double, so at 0.5 the
    // remainder is just under 0.1 and not 0.
    EXPECT_NEAR(nested->time(), std::fmod(t, 0.1), 1e-9) << "clip time " << t;
  }
}

// With a nested length of 1.5, clip time 3.25 gives 3.25 unwrapped, 3.25 - 2 * 1.5 = 0.25 looped
// and 1.5 held. Mode 7 is none of the three, and the nested time must stay where the test put it,
// at 0.625.
TEST_F(PlayableControlTest, UpdateTimeByWrapMode) {
  struct Case {
    int wrapMode;
    double clipTime;
    double nestedTime;
  } cases[] = {
      {sequencer::Director::kWrapNone, 0.375, 0.375},
      {sequencer::Director::kWrapNone, 3.25, 3.25},
      {sequencer::Director::kWrapLoop, 0.375, 0.375},
      {sequencer::Director::kWrapLoop, 3.25, 0.25},
      {sequencer::Director::kWrapHold, 0.375, 0.375},
      {sequencer::Director::kWrapHold, 3.25, 1.5},
      {7, 3.25, 0.625},
  };
  for (const Case& c : cases) {
    sequencer::Director* nested = Nested(1.5, c.wrapMode);
    nested->SetTime(0.625);
    sequencer::Director* parent = MakeDirector(NestedClip(0, 4, 4), nested->gameObject());
    Scrub(parent, 0);
    // Set again because the scrub to 0 has already written the nested time in the known modes;
    // 0.625 can now survive only if the next evaluation leaves it alone.
    nested->SetTime(0.625);
    Scrub(parent, c.clipTime);
    EXPECT_NEAR(nested->time(), c.nestedTime, 1e-9)
        << "wrap mode " << c.wrapMode << " at " << c.clipTime;
  }
}

// The clip starts at 0.5, so parent time 2 must give nested time 1.5: the clip's local time
// counts, not the parent's.
TEST_F(PlayableControlTest, ScrubbingSetsTheNestedTimeAtEveryEvaluationAndKeepsItPaused) {
  sequencer::Director* nested = Nested(2, sequencer::Director::kWrapNone);
  sequencer::Director* parent = MakeDirector(NestedClip(0.5, 3, 4), nested->gameObject());
  for (double t = 0.5; t < 3.5; t += kFrame) {
    // Moves the nested time away before every scrub, so an evaluation that skipped the update
    // would show.
    nested->SetTime(1.75);
    Scrub(parent, t);
    EXPECT_NEAR(nested->time(), t - 0.5, 1e-9) << "parent time " << t;
    EXPECT_EQ(nested->state(), sequencer::PlayState::Paused);
  }
}

TEST_F(PlayableControlTest, TheNestedDirectorPlaysAtTheParentsSpeed) {
  sequencer::Director* nested = Nested(8, sequencer::Director::kWrapHold);
  sequencer::Director* parent = Play(NestedClip(0, 8, 8), nested->gameObject());
  // The graph exists only once the parent plays, so the speed is set after Play. The first frame
  // still shows 0, and later ones advance by 0.125 * 2 = 0.25.
  parent->graph()->root().speed = 2;
  std::vector<double> times;
  for (int frame = 0; frame < 5; ++frame) {
    StepFrames(1);
    times.push_back(nested->time());
  }
  ASSERT_NE(nested->graph(), nullptr);
  EXPECT_EQ(nested->graph()->root().speed, 2);
  EXPECT_EQ(times, (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
  EXPECT_EQ(nested->state(), sequencer::PlayState::Playing);
}

// Both ways out of the clip pause the nested director, but only stopping the parent also drops its
// graph and returns its time to 0.
TEST_F(PlayableControlTest, LeavingTheClipPausesTheNestedDirectorAndStoppingTheParentStopsIt) {
  for (bool stopParent : {false, true}) {
    sequencer::Director* nested = Nested(4, sequencer::Director::kWrapHold);
    sequencer::Director* parent = Play(NestedClip(0, 1, 4), nested->gameObject());
    // Four frames reach 0.375, well inside the one-second clip.
    StepFrames(4);
    ASSERT_EQ(nested->state(), sequencer::PlayState::Playing);
    if (stopParent) {
      parent->Stop();
    } else {
      // Five more frames bring the parent to 1, the clip's end, which no longer belongs to the
      // clip.
      StepFrames(5);
    }
    EXPECT_EQ(nested->state(), sequencer::PlayState::Paused) << "stop parent " << stopParent;
    EXPECT_EQ(nested->graph() == nullptr, stopParent) << "stop parent " << stopParent;
    if (stopParent) {
      EXPECT_EQ(nested->time(), 0);
    }
  }
}

// Neither playing nor the jump to 5 may touch the nested director: it keeps the exact 0.7, stays
// paused and never gets a graph.
TEST_F(PlayableControlTest, AForbiddenClipLeavesTheNestedDirectorAlone) {
  sequencer::Director* nested = Nested(2, sequencer::Director::kWrapLoop);
  nested->SetTime(0.7);
  sequencer::Director* parent = Play(NestedClip(0, 8, 8, true), nested->gameObject());
  StepFrames(2);
  parent->SetTime(5);
  StepFrames(2);
  EXPECT_EQ(nested->time(), 0.7);
  EXPECT_EQ(nested->state(), sequencer::PlayState::Paused);
  EXPECT_EQ(nested->graph(), nullptr);
}

// The track is bound to the object that holds the playing director, so the clip drives its own
// parent. Time advances normally up to 1; leaving the clip there pauses the director, and the
// tenth frame repeats 1. The sequence lasts 2 s, so its end is not what stops it.
TEST_F(PlayableControlTest, ANestedTargetThatIsTheEffectObjectItselfPlaysThrough) {
  sequencer::SequenceAsset::Loaded loaded =
      sequencer::SequenceAsset::Load("fx_self", NestedClip(0, 1, 2));
  ASSERT_NE(loaded.asset, nullptr) << loaded.error;
  engine::GameObject* owner = engine::GameObject::Create("effect");
  auto* director = owner->AddComponent<sequencer::Director>();
  director->SetPlayOnAwake(false);
  director->SetPlayableAsset(loaded.asset);
  director->SetBinding(loaded.asset->tracks().at(0).get(), owner);
  director->Play();
  std::vector<double> times;
  for (int frame = 0; frame < 10; ++frame) {
    StepFrames(1);
    times.push_back(director->time());
  }
  EXPECT_EQ(times, (std::vector<double>{0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1, 1}))
      << "its own evaluation refuses the nested one; leaving the clip pauses it";
  EXPECT_EQ(director->state(), sequencer::PlayState::Paused);
}

}  // namespace
}  // namespace Vexel::testing
