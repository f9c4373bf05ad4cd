/*
 * Checks when an effect-control clip starts its bound director, using real parent and bound
 * directors stepped frame by frame. Each case builds the parent's sequence from JSON, binds idle
 * directors to its tracks and reads their play state. One case reaches a later clip start by
 * looping, the other by pausing and resuming.
 */
#include "effects/effect_control_track.h"

#include <gtest/gtest.h>

#include <string>

#include "effects/effect_control_behaviour.h"
#include "effects/value_change_test_fixture.h"

namespace Vexel::testing {
namespace {

// A track of one effect-control clip over [start, start + length).
std::string EffectTrack(const std::string& name, double start, double length) {
  return R"({"type": "Vexel.EffectControlTrack", "name": ")" + name +
         R"(", "clips": [{"name": "ref", "start": )" + std::to_string(start) + R"(, "duration": )" +
         std::to_string(length) +
         R"(, "asset": {"type": "Vexel.EffectControlAsset", "fields": {"effectName": "fx_ref"}}}]})";
}

class EffectControlTest : public ValueChangeTest {
 protected:
  // The director gets an empty 4 second sequence and does not play on awake, so a Playing state
  // can come just from the clip under test.
  sequencer::Director* Owned(const std::string& name) {
    sequencer::SequenceAsset::Loaded loaded =
        sequencer::SequenceAsset::Load(name, R"({"duration": 4, "tracks": []})");
    auto* director = engine::GameObject::Create(name)->AddComponent<sequencer::Director>();
    director->SetPlayOnAwake(false);
    director->SetPlayableAsset(loaded.asset);
    return director;
  }
};

TEST_F(EffectControlTest, OnlyAClipEnteredAfterTimeZeroStartsItsDirectorAndOnlyFromItsSecondStart) {
  sequencer::Director* atZero = Owned("fx_at_zero");
  sequencer::Director* later = Owned("fx_later");
  sequencer::Director* parent =
      MakeDirector(R"({"duration": 1, "tracks": [)" + EffectTrack("zero", 0, 1) + ", " +
                       EffectTrack("later", 0.5, 0.5) + "]}",
                   atZero);
  parent->SetWrapMode(sequencer::Director::kWrapLoop);
  // The second track gets its own director; otherwise the two clips could not be told apart.
  parent->SetBinding(parent->playableAsset()->tracks().at(1).get(), later);
  parent->Play();

  // Twelve frames include the first start at 0.5 but stop short of 0.5 in the second pass; the
  // thirteenth reaches it.
  StepFrames(12);
  EXPECT_EQ(later->state(), sequencer::PlayState::Paused)
      << "its first start at 0.5 finds no bound director yet";
  StepFrames(1);
  EXPECT_EQ(later->state(), sequencer::PlayState::Playing) << "the second pass starts it";
  // Runs on through another pass, giving the clip at 0 further starts that must also find no
  // director.
  StepFrames(16);
  EXPECT_EQ(atZero->state(), sequencer::PlayState::Paused) << "entered at parent time 0";
  EXPECT_TRUE(log.Contains(EffectControlBehaviour::kGraphStartLog));
  EXPECT_TRUE(log.Contains(EffectControlBehaviour::kPauseLog));
}

TEST_F(EffectControlTest, AResumeOnTheClipStartsTheBoundDirector) {
  sequencer::Director* bound = Owned("fx_bound");
  sequencer::Director* parent =
      MakeDirector(R"({"duration": 1, "tracks": [)" + EffectTrack("ref", 0.25, 0.5) + "]}", bound);
  parent->SetWrapMode(sequencer::Director::kWrapLoop);
  parent->Play();
  // Three frames put the parent on the clip at 0.25, where a processed frame picks up the director
  // without playing it. The resume then brings a second OnPlay, which finds it.
  StepFrames(3);
  parent->Pause();
  ASSERT_EQ(bound->state(), sequencer::PlayState::Paused);
  parent->Resume();
  StepFrames(1);
  EXPECT_EQ(bound->state(), sequencer::PlayState::Playing) << "a resume on the clip starts it";
}

}  // namespace
}  // namespace Vexel::testing
