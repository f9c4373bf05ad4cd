/*
 * Plays short scale clips on the fixture's image and compares its scale with values worked out
 * from the clip time. The tests follow a clip through binding a curve, turning time into a factor
 * and snapping when it is paused, left, stopped or destroyed. Frames advance by 0.125 s and the
 * first is at 0 s, so five frames stand at 0.5 s. Loops whose clips snap reset the scale first,
 * and they destroy the director before the curve because a snap needs a live curve to write
 * through.
 */
#include "effects/base_change_control_behaviour.h"

#include <gtest/gtest.h>

#include "effects/base_change_control_asset.h"
#include "effects/rotation_control_track.h"
#include "effects/scale_control_track.h"
#include "effects/value_change_test_fixture.h"

namespace Vexel::testing {
namespace {

using engine::Vector2;

// Scale from (1, 1) to (2, 3) over the clip.
constexpr const char* kScaleFields =
    R"("startScale": {"x": 1, "y": 1}, "destScale": {"x": 2, "y": 3})";
constexpr Vector2 kStartScale{1, 1};
constexpr Vector2 kDestScale{2, 3};

class BaseChangeControlBehaviourTest : public ValueChangeTest {
 protected:
  Vector2 Scale() const { return image->scale(); }
  // The scale the clip [0, length) gives at time t.
  static Vector2 ScaleAt(double t, double length) {
    const auto f = static_cast<float>(t / length);
    // At 0.25 s of a 1 s clip f is 0.25, which gives (1.25, 1.5).
    return {1 + f, 1 + 2 * f};
  }
};

TEST_F(BaseChangeControlBehaviourTest, LocalTimeBecomesTheFactorAndTheEndSnapsToTheDestination) {
  auto* curve = AddCurve<ScaleChangeCurve>(*image);
  Play(OneClip("Scale", kScaleFields, 0, 1), curve);
  // The ninth frame falls at 1 s, where the clip is no longer active, so its value comes from the
  // snap and not from change.
  const std::vector<Vector2> expected = {
      ScaleAt(0, 1),     ScaleAt(0.125, 1), ScaleAt(0.25, 1),  ScaleAt(0.375, 1), ScaleAt(0.5, 1),
      ScaleAt(0.625, 1), ScaleAt(0.75, 1),  ScaleAt(0.875, 1), kDestScale,        kDestScale};
  EXPECT_TRUE(FramesNear(Frames(10, [this] { return Scale(); }), expected));
}

TEST_F(BaseChangeControlBehaviourTest, APauseSnapsWithinAWindowOfTheTimeScale) {
  struct Case {
    float timeScale;
    double length;
    bool snaps;
  };
  // Paused at 0.5 s: the window is 0.05 s times the time scale, and at 0 nothing before the
  // end is within it.
  const Case cases[] = {
      {1, 0.54, true},  {1, 0.56, false}, {2, 0.59, true},
      {2, 0.61, false}, {0, 0.54, false}, {0, 0.5001, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "time scale " << c.timeScale << ", length " << c.length);
    image->SetScale(kStartScale.x, kStartScale.y);
    auto* curve = AddCurve<ScaleChangeCurve>(*image);
    sequencer::Director* director = Play(OneClip("Scale", kScaleFields, 0, c.length), curve);
    StepFrames(5);
    ASSERT_EQ(director->time(), 0.5);
    // Changed after the frames have run, so the clip stands at 0.5 s in each case and the scale
    // affects the window alone. At scale 2 the window is 0.1 s: 0.5 - 0.59 = -0.09 lies inside it,
    // 0.5 - 0.61 = -0.11 does not.
    engine::Time::SetTimeScale(c.timeScale);
    director->Pause();
    // Has to be read before the director is destroyed, because destruction snaps regardless of the
    // window.
    EXPECT_TRUE(Near(Scale(), c.snaps ? kDestScale : ScaleAt(0.5, c.length)))
        << ::testing::PrintToString(Scale());
    engine::Time::SetTimeScale(1);
    engine::DestroyImmediate(director->gameObject());
    engine::DestroyImmediate(curve);
  }
}

TEST_F(BaseChangeControlBehaviourTest, AtTimeScaleZeroOnlyLeavingAfterTheEndSnaps) {
  struct Case {
    double leaveAt;
    bool snaps;
  };
  // The window is 0 and the comparison strict: leaving at 0.54 gives a difference of 0, which is
  // not enough, while 0.625 gives 0.085.
  const Case cases[] = {{0.54, false}, {0.625, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leaveAt);
    image->SetScale(kStartScale.x, kStartScale.y);
    auto* curve = AddCurve<ScaleChangeCurve>(*image);
    sequencer::Director* director = Play(OneClip("Scale", kScaleFields, 0, 0.54), curve);
    StepFrames(5);
    engine::Time::SetTimeScale(0);
    director->SetTime(c.leaveAt);
    StepFrames(1);
    // Without a snap the image keeps what the last active frame wrote, the one at 0.5 s.
    EXPECT_TRUE(Near(Scale(), c.snaps ? kDestScale : ScaleAt(0.5, 0.54)))
        << ::testing::PrintToString(Scale());
    engine::Time::SetTimeScale(1);
    engine::DestroyImmediate(director->gameObject());
    engine::DestroyImmediate(curve);
  }
}

TEST_F(BaseChangeControlBehaviourTest, SkipDestCheckOnTheEffectObjectLeavesBothSnapsOut) {
  struct Case {
    bool withEffectObject;
    bool skipDestCheck;
    bool snaps;
  };
  // A missing component counts as skipDestCheck being off, so the first two cases behave alike.
  const Case cases[] = {{false, false, true}, {true, false, true}, {true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "component " << c.withEffectObject << ", skip " << c.skipDestCheck);
    for (const bool destroy : {false, true}) {
      SCOPED_TRACE(destroy ? "destroyed mid-clip" : "paused 0.04 s before the end");
      image->SetScale(kStartScale.x, kStartScale.y);
      auto* curve = AddCurve<ScaleChangeCurve>(*image);
      const VexelBehaviour* effectObject = nullptr;
      sequencer::Director* director =
          MakeDirector(OneClip("Scale", kScaleFields, 0, 0.54), curve,
                       c.withEffectObject ? &effectObject : nullptr, c.skipDestCheck);
      director->Play();
      // Three frames stop at 0.25 s, well outside the pause window, so a snap there is due to the
      // destruction. Five stop at 0.5 s, 0.04 s before the end and within the window.
      StepFrames(destroy ? 3 : 5);
      const Vector2 last = Scale();
      if (destroy) {
        engine::DestroyImmediate(director->gameObject());
      } else {
        director->Pause();
        // The paused director is destroyed as well, so with skipDestCheck set neither the pause
        // nor the destruction may write.
        engine::DestroyImmediate(director->gameObject());
      }
      EXPECT_TRUE(Near(Scale(), c.snaps ? kDestScale : last)) << ::testing::PrintToString(Scale());
      engine::DestroyImmediate(curve);
    }
  }
}

TEST_F(BaseChangeControlBehaviourTest, StoppingOrDestroyingSnapsAtAnyTime) {
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "stopped" : "destroyed");
    image->SetScale(kStartScale.x, kStartScale.y);
    auto* curve = AddCurve<ScaleChangeCurve>(*image);
    sequencer::Director* director = Play(OneClip("Scale", kScaleFields, 0, 1), curve);
    // At 0.25 s the clip is 0.75 s short of its end, far more than the 0.05 s window. OnPause
    // would therefore leave the scale alone, and the destination has to come from OnDestroy.
    StepFrames(3);
    ASSERT_TRUE(Near(Scale(), ScaleAt(0.25, 1)));
    engine::GameObject* owner = director->gameObject();
    if (stop) director->Stop();
    engine::Destroy(owner);
    StepFrames(1);
    EXPECT_TRUE(Near(Scale(), kDestScale)) << ::testing::PrintToString(Scale());
    engine::DestroyImmediate(curve);
  }
}

TEST_F(BaseChangeControlBehaviourTest, AClipEvaluatedBeforeItEverPlayedTakesItsDuration) {
  auto* curve = AddCurve<ScaleChangeCurve>(*image);
  sequencer::Director* director = MakeDirector(OneClip("Scale", kScaleFields, 0, 1), curve);
  StepFrames(1);
  director->SetTime(0.5);
  // Play was never called, so ProcessFrame has to fetch the duration itself. With the initial 0
  // the clip would count as finished and give (2, 3) instead of (1.5, 2).
  director->Evaluate();
  EXPECT_TRUE(Near(Scale(), ScaleAt(0.5, 1))) << ::testing::PrintToString(Scale());
}

TEST_F(BaseChangeControlBehaviourTest, AZeroLengthClipIsAtItsEnd) {
  auto* curve = AddCurve<ScaleChangeCurve>(*image);
  ScaleControlAsset asset;
  asset.startScale = kStartScale;
  asset.destScale = kDestScale;
  // Easing that ends at 0.25 tells position 1 apart from a plain jump to the destination: 1 + 0.25
  // * 1 = 1.25 and 1 + 0.25 * 2 = 1.5.
  asset.animationCurve = std::make_shared<const engine::AnimationCurve>(
      std::vector<engine::Keyframe>{{0, 0, 0, 0}, {1, 0.25f, 0, 0}});
  sequencer::Director* director = MakeDirector(OneClip("Scale", kScaleFields, 0, 1), curve);
  director->Evaluate();
  // A clip made by the asset starts with local time and duration 0: the sequencer never makes
  // a zero-length clip active on its own.
  sequencer::ClipInstance& clip = asset.CreateInstance(*director->graph(), director->gameObject());
  StepFrames(1);
  clip.behaviour()->ProcessFrame(clip, {}, curve);
  EXPECT_TRUE(Near(Scale(), {1.25f, 1.5f})) << ::testing::PrintToString(Scale());
}

TEST_F(BaseChangeControlBehaviourTest, WithoutAnEasingCurveOnlyTheSnapsWrite) {
  auto* curve = AddCurve<ScaleChangeCurve>(*image);
  Play(OneClip("Scale", kScaleFields, 0, 1, ""), curve);
  // ProcessFrame returns before change when it has no easing curve, so the frames from 0 to 0.875
  // s keep the start scale. The ninth frame, at 1 s, ends the clip and snaps.
  const std::vector<Vector2> expected(8, kStartScale);
  EXPECT_TRUE(FramesNear(Frames(8, [this] { return Scale(); }), expected));
  StepFrames(1);
  EXPECT_TRUE(Near(Scale(), kDestScale));
}

TEST_F(BaseChangeControlBehaviourTest, ATrackBoundToAnythingButACurveOfItsValueTypeWritesNothing) {
  auto* otherType = AddCurve<RotationChangeCurve>(*image);
  // None of these passes the dynamic_cast to BaseChangeCurve<Vector2>, so changeCurve stays empty.
  // That also rules out the snap on destruction, which is why the scale is checked again after it.
  engine::Object* const bindings[] = {otherType, ObjectOf(*image),
                                      ObjectOf(*image)->GetComponent<Loomkit::DisplayObjectInfo>(),
                                      nullptr};
  for (engine::Object* bound : bindings) {
    SCOPED_TRACE(bound != nullptr ? bound->name() : "unbound");
    sequencer::Director* director = Play(OneClip("Scale", kScaleFields, 0, 1), bound);
    const std::vector<Vector2> expected(10, kStartScale);
    EXPECT_TRUE(FramesNear(Frames(10, [this] { return Scale(); }), expected));
    engine::DestroyImmediate(director->gameObject());
    EXPECT_TRUE(Near(Scale(), kStartScale));
    EXPECT_EQ(image->rotation(), 0);
  }
}

TEST_F(BaseChangeControlBehaviourTest, ACurveWithoutADisplayObjectLinkWritesNothing) {
  engine::GameObject* unlinked = engine::GameObject::Create("unlinked");
  // Being a child of the image's object is not enough: the curve does not pick up a link held by
  // its parent.
  unlinked->transform()->SetParent(ObjectOf(*image)->transform());
  auto* curve = unlinked->AddComponent<ScaleChangeCurve>();
  sequencer::Director* director = Play(OneClip("Scale", kScaleFields, 0, 1), curve);
  StepFrames(4);
  EXPECT_FALSE(curve->gObject);
  // The curve was bound all the same, as init stores the values even when the lookup finds
  // nothing.
  EXPECT_EQ(curve->dest, kDestScale);
  director->Stop();
  // Calls setDest directly too, so the missing UI object is covered apart from the snap that Stop
  // triggers.
  curve->setDest(kDestScale);
  EXPECT_TRUE(Near(Scale(), kStartScale));
}

TEST_F(BaseChangeControlBehaviourTest, ADestroyedCurveIsBoundAgainWhenTheTrackFindsAnother) {
  auto* first = AddCurve<ScaleChangeCurve>(*image);
  sequencer::Director* director = Play(OneClip("Scale", kScaleFields, 0, 1), first);
  StepFrames(3);
  engine::DestroyImmediate(first);
  StepFrames(1);
  // The frame at 0.375 s had no live curve to write through, so the scale from 0.25 s is still in
  // place.
  EXPECT_TRUE(Near(Scale(), ScaleAt(0.25, 1)));
  auto* second = AddCurve<ScaleChangeCurve>(*image);
  // The behaviour notices that its curve is gone and tries whatever the track is bound to on the
  // next frame, which stands at 0.5 s.
  director->SetBinding(director->playableAsset()->tracks().at(0).get(), second);
  StepFrames(1);
  EXPECT_TRUE(Near(Scale(), ScaleAt(0.5, 1))) << ::testing::PrintToString(Scale());
  // The replacement has received the clip's values as well: (2, 3) - (1, 1) = (1, 2).
  EXPECT_EQ(second->offset, kDestScale - kStartScale);
}

TEST_F(BaseChangeControlBehaviourTest, TheBaseLooksTheUiObjectUpOnEveryCallMembersKeepTheirs) {
  auto* base = AddCurve<BaseChangeCurve<Vector2>>(*image);
  auto* member = AddCurve<ScaleChangeCurve>(*image);
  // Runs Start on both components, which makes the first lookup while the link is still there.
  StepFrames(1);
  ASSERT_EQ(base->gObject.get(), image.get());
  ASSERT_EQ(member->gObject.get(), image.get());
  ObjectOf(*image)->GetComponent<Loomkit::DisplayObjectInfo>()->displayObject = nullptr;
  base->beforeInit();
  member->beforeInit();
  // The base overwrites its reference with the empty result, whereas LookUpUntilFound skips the
  // lookup once a UI object is known.
  EXPECT_FALSE(base->gObject);
  EXPECT_EQ(member->gObject.get(), image.get());
  ObjectOf(*image)->GetComponent<Loomkit::DisplayObjectInfo>()->displayObject =
      image->displayObject();
}

}  // namespace
}  // namespace Vexel::testing
