/*
 * Checks how a component animates a set of objects into place or tweens them to targets, and how a
 * list staggers its items. One fixture puts three graphs under an owner, starts an animation on
 * that owner, steps the engine clock by hand and compares positions, alphas and playing flags with
 * expected values. The owner's aniCallback links the two sides: its presence in Timers tells
 * whether the animation still runs. The other fixture builds lists from a small package; a virtual
 * list needs a step before its items can be examined.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/time.h"
#include "ui/toolkit/g_graph.h"
#include "ui/toolkit/g_list.h"
#include "ui/toolkit/g_object.h"
#include "ui/toolkit/g_root.h"
#include "ui/toolkit/ui_test_content.h"

namespace Loomkit {
namespace {

using testing::UIContentTest;
using Objects = std::vector<std::shared_ptr<GObject>>;

class ShowAnimationTest : public UIContentTest {
 protected:
  // An owner on the root with three 40 x 20 graphs, at (10, 100), (60, 100) and (110, 100),
  // each at alpha 0.8.
  ShowAnimationTest() {
    owner = std::make_shared<GComponent>();
    GRoot::inst().AddChild(owner);
    for (int i = 0; i < 3; ++i) {
      auto graph = std::make_shared<GGraph>();
      graph->SetXY(10 + 50.0f * static_cast<float>(i), 100);
      graph->SetSize(40, 20);
      graph->SetAlpha(0.8f);
      owner->AddChild(graph);
      objects.push_back(graph);
    }
  }

  // Steps the engine clock by `frame` seconds `frames` times.
  void Frames(int frames, double frame = 1.0 / 30) {
    // The default frame, 1/30 s or about 0.033 s, is longer than the 0.016 s timer interval, so
    // the timer fires on each frame and frames can be read as time: 10 frames are about 0.33 s.
    for (int i = 0; i < frames; ++i) engine.Step(frame);
  }

  // Compares exactly, not nearly: the last step has to assign the remembered place and alpha,
  // since a value left by easing arithmetic could differ in its last digits. It suits just objects
  // that started at the fixture's 0.8 alpha.
  void ExpectAtRest(const GObject& object, float x, float y, const std::string& what) {
    EXPECT_FALSE(object.isAniPlaying) << what;
    EXPECT_EQ(object.x(), x) << what;
    EXPECT_EQ(object.y(), y) << what;
    EXPECT_EQ(object.alpha(), 0.8f) << what;
  }

  std::shared_ptr<GComponent> owner;
  Objects objects;
};

TEST_F(ShowAnimationTest, ObjectsStartStaggeredAndLastTheirDurationAtAnyFrameRate) {
  struct Case {
    double frame;
    int framesPerStep;  // how many frames the 0.016 s timer needs to fire
  };
  // Above 62.5 frames per second the timer skips frames; the animation must not slow down.
  const Case cases[] = {{0.01, 2}, {1.0 / 60, 1}, {1.0 / 30, 1}};
  for (const Case& c : cases) {
    // Delay 1 puts 0.03 s between neighbours and ratio 2 halves the 0.2 s run, so the three runs
    // cover 0 to 0.1, 0.03 to 0.13 and 0.06 to 0.16 s. A later case begins from the rest state the
    // case before it was checked to reach.
    owner->PlayUIAnimation(objects, AnimOrientation::Vertical, false, 50, 1, 2, 0,
                           AnimUnitType::None);
    const double start = engine::Time::time();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(objects[i]->y(), 150) << "50 below its place";
      EXPECT_EQ(objects[i]->alpha(), 0);
    }
    bool anyPlaying = true;
    // The bound ends the loop if the animation does not, and the check after it then fails. The
    // runs overlap, so no step finds nothing playing before the last object ends.
    for (int step = 0; step < 40 && anyPlaying; ++step) {
      Frames(c.framesPerStep, c.frame);
      const double elapsed = engine::Time::time() - start;
      anyPlaying = false;
      for (int i = 0; i < 3; ++i) {
        const GObject& object = *objects[i];
        const std::string what = std::to_string(c.frame) + " object " + std::to_string(i) + " at " +
                                 std::to_string(elapsed);
        // Each starts 0.03 s after the one before it and lasts 0.2 / 2 s.
        const double t = elapsed - 0.03 * i;
        // The 1e-4 s margins absorb rounding in the summed clock. With 0.02 s steps object 0
        // reaches t = 0.1 on the fifth step, right on the border between playing and ended, and is
        // not judged on that step.
        if (t < -1e-4) {
          EXPECT_EQ(object.alpha(), 0) << what;
          EXPECT_EQ(object.y(), 150) << what;
        } else if (t < 0.1 - 1e-4) {
          EXPECT_TRUE(object.isAniPlaying) << what;
          // Alpha grows linearly: object 1 at 0.08 s has t = 0.05, so 0.8 x 0.05 / 0.1 = 0.4. The
          // position is checked just for staying between its start and its place.
          EXPECT_NEAR(object.alpha(), 0.8 * t / 0.1, 1e-3) << what;
          EXPECT_LE(object.y(), 150) << what;
          EXPECT_GE(object.y(), 100) << what;
        } else if (t > 0.1 + 1e-4) {
          ExpectAtRest(object, 10 + 50.0f * i, 100, what);
        }
        anyPlaying = anyPlaying || object.isAniPlaying;
      }
    }
    EXPECT_FALSE(anyPlaying) << c.frame;
    EXPECT_FALSE(Timers::inst().Exists(owner->aniCallback)) << "the timer goes when all ended";
  }
}

TEST_F(ShowAnimationTest, SlidesStartDisplacedAndEndExactlyInPlace) {
  struct Case {
    AnimOrientation orientation;
    bool flip;
    float dx, dy;
  };
  const Case cases[] = {
      {AnimOrientation::Horizontal, false, 30, 0},
      {AnimOrientation::Horizontal, true, -30, 0},
      {AnimOrientation::HorizontalBackOut, false, 30, 0},
      {AnimOrientation::Vertical, false, 0, 30},
      {AnimOrientation::Vertical, true, 0, -30},
      {AnimOrientation::VerticalBackOut, true, 0, -30},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(int(c.orientation)) + (c.flip ? " flipped" : "");
    // The z of 7 is there to be overwritten: without it the later check for z = 0 would pass even
    // if the animation left z alone.
    objects[0]->SetPosition(10, 100, 7);
    owner->PlayUIAnimation(objects, c.orientation, c.flip, 30, 1, 1, 1.5f, AnimUnitType::None);
    EXPECT_EQ(objects[0]->x(), 10 + c.dx) << what;
    EXPECT_EQ(objects[0]->y(), 100 + c.dy) << what;
    EXPECT_EQ(objects[0]->position().z, 0) << what;
    EXPECT_EQ(objects[0]->alpha(), 0) << what;
    Frames(10);
    for (int i = 0; i < 3; ++i) ExpectAtRest(*objects[i], 10 + 50.0f * i, 100, what);
  }
}

TEST_F(ShowAnimationTest, AlphaAnimationLeavesAnInvisibleObjectInvisible) {
  objects[1]->SetVisible(false);
  owner->PlayUIAnimation(objects, AnimOrientation::Alpha, false, 30, 0, 1, 0, AnimUnitType::None);
  EXPECT_FALSE(objects[0]->visible());
  EXPECT_EQ(objects[0]->x(), 10) << "a fade does not move";
  // Three frames are 0.1 s, half of the 0.2 s run with no delay, so the fade is under way: shown
  // again, with alpha strictly between 0 and 0.8.
  Frames(3);
  EXPECT_TRUE(objects[0]->visible());
  EXPECT_GT(objects[0]->alpha(), 0);
  EXPECT_LT(objects[0]->alpha(), 0.8f);
  EXPECT_FALSE(objects[1]->visible());
  EXPECT_EQ(objects[1]->alpha(), 0);
  Frames(10);
  for (int i = 0; i < 3; ++i) ExpectAtRest(*objects[i], 10 + 50.0f * i, 100, std::to_string(i));
  EXPECT_TRUE(objects[0]->visible());
  EXPECT_FALSE(objects[1]->visible());
  EXPECT_TRUE(objects[2]->visible());
}

TEST_F(ShowAnimationTest, StopDuringASlideSnapsEveryObjectBack) {
  // Ratio 0.5 stretches the run to 0.2 / 0.5 = 0.4 s, so after 0.1 s the first object is still on
  // its way and the stop has something to undo.
  owner->PlayUIAnimation(objects, AnimOrientation::Horizontal, false, 40, 1, 0.5f, 0,
                         AnimUnitType::None);
  Frames(3);
  ASSERT_TRUE(objects[0]->isAniPlaying);
  ASSERT_NE(objects[0]->x(), 10);
  owner->StopAllUIAnimation();
  for (int i = 0; i < 3; ++i) ExpectAtRest(*objects[i], 10 + 50.0f * i, 100, std::to_string(i));
  EXPECT_FALSE(Timers::inst().Exists(owner->aniCallback));
  // The owner's list went with the stop: an animation of its own animates it alone.
  owner->PlayUIAnimation(AnimOrientation::Vertical, false, 10, 0, 1, 0, AnimUnitType::None);
  EXPECT_TRUE(owner->isAniPlaying);
  EXPECT_FALSE(objects[0]->isAniPlaying);
  Frames(10);
  EXPECT_FALSE(owner->isAniPlaying);
  EXPECT_EQ(owner->y(), 0);
  EXPECT_EQ(owner->alpha(), 1);
}

TEST_F(ShowAnimationTest, NoPositiveDurationEndsEveryObjectAtItsFirstStep) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  // Delay 5 would hold the second object back for 0.15 s, yet one frame of 0.033 s has to finish
  // all three: a ratio that yields no usable duration skips the stagger as well.
  for (const float ratio : {0.0f, -1.0f, nan, infinity}) {
    owner->PlayUIAnimation(objects, AnimOrientation::Vertical, false, 50, 5, ratio, 0,
                           AnimUnitType::None);
    Frames(1);
    for (int i = 0; i < 3; ++i) {
      ExpectAtRest(*objects[i], 10 + 50.0f * i, 100, "ratio " + std::to_string(ratio));
    }
    EXPECT_FALSE(Timers::inst().Exists(owner->aniCallback));
  }
  for (const float duration : {0.0f, -0.5f, nan}) {
    int finished = 0;
    owner->PlayTween(objects, {{0, 0, 0.5f}}, duration, 1, [&finished] { ++finished; });
    Frames(1);
    EXPECT_EQ(finished, 1) << duration;
    EXPECT_EQ(objects[0]->x(), 0) << duration;
    EXPECT_EQ(objects[0]->alpha(), 0.5f) << duration;
    EXPECT_FALSE(objects[1]->isAniPlaying) << duration;
    // A tween leaves its object at the target, so the first one is put back; otherwise the next
    // duration's checks would already hold before it played.
    objects[0]->SetXY(10, 100);
    objects[0]->SetAlpha(0.8f);
  }
}

TEST_F(ShowAnimationTest, NullObjectIsACallerErrorRaisedBeforeAnyChange) {
  owner->PlayUIAnimation(objects, AnimOrientation::Vertical, false, 50, 0, 1, 0,
                         AnimUnitType::None);
  Frames(2);
  const float y = objects[0]->y();
  // The valid object stands before the null, so code that checked while starting objects one by
  // one would already have displaced objects[2] from 110 when it threw.
  const Objects withNull{objects[2], nullptr};
  EXPECT_THROW(owner->PlayUIAnimation(withNull, AnimOrientation::Horizontal, false, 50, 0, 1, 0,
                                      AnimUnitType::None),
               std::invalid_argument);
  EXPECT_THROW(owner->PlayTween(withNull, {}, 1, 0, nullptr), std::invalid_argument);
  EXPECT_THROW(owner->InitUIAnimation(nullptr, 0), std::invalid_argument);
  EXPECT_EQ(objects[0]->y(), y) << "the running animation is untouched";
  EXPECT_TRUE(objects[0]->isAniPlaying);
  EXPECT_EQ(objects[2]->x(), 110);
  Frames(10);
  for (int i = 0; i < 3; ++i) ExpectAtRest(*objects[i], 10 + 50.0f * i, 100, std::to_string(i));
}

TEST_F(ShowAnimationTest, TweensMoveToTheirTargetsOneDelayApart) {
  int finished = 0;
  // Two targets for three objects: the third stays where it is.
  owner->PlayTween(objects, {{20, 40, 0.2f}, {80, 40, 1}}, 0.1f, 0.1f, [&finished] { ++finished; });
  Frames(2);
  EXPECT_NE(objects[0]->x(), 10) << "the first moves at once";
  EXPECT_EQ(objects[1]->x(), 60) << "the second waits its delay";
  EXPECT_EQ(objects[1]->alpha(), 0.8f) << "and keeps its alpha meanwhile";
  Frames(10);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ((engine::Vector3{objects[0]->x(), objects[0]->y(), objects[0]->alpha()}),
            (engine::Vector3{20, 40, 0.2f}));
  EXPECT_EQ((engine::Vector3{objects[1]->x(), objects[1]->y(), objects[1]->alpha()}),
            (engine::Vector3{80, 40, 1}));
  EXPECT_EQ((engine::Vector3{objects[2]->x(), objects[2]->y(), objects[2]->alpha()}),
            (engine::Vector3{110, 100, 0.8f}));
  Frames(5);
  EXPECT_EQ(finished, 1) << "called once";
}

// The callback runs while the first tween is finishing, and the tween it starts uses the same
// owner state. Clearing the callback or the timer after the call, and not before, would wipe out
// the second tween.
TEST_F(ShowAnimationTest, TweenStartedFromTheFinishCallbackKeepsItsOwn) {
  std::vector<std::string> calls;
  owner->PlayTween({objects[0]}, {{0, 0, 1}}, 0.05f, 0, [&] {
    calls.push_back("first");
    owner->PlayTween({objects[1]}, {{0, 0, 1}}, 0.05f, 0, [&] { calls.push_back("second"); });
  });
  Frames(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  EXPECT_TRUE(Timers::inst().Exists(owner->aniCallback)) << "the second tween runs";
  Frames(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(objects[1]->x(), 0);
  EXPECT_FALSE(Timers::inst().Exists(owner->aniCallback));
}

TEST_F(ShowAnimationTest, StopDropsTheFinishCallbackAndATweenJumpsToItsTargets) {
  int finished = 0;
  owner->PlayTween(objects, {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}, 1, 0, [&finished] { ++finished; });
  Frames(2);
  // A stopped tween goes to its targets, unlike a stopped show animation, which returns objects to
  // their own places. The 40 frames after it pass 1 s, long enough for a callback that was kept to
  // fire.
  owner->StopAllUIAnimation();
  EXPECT_EQ(objects[2]->x(), 2);
  EXPECT_EQ(objects[2]->alpha(), 0);
  Frames(40);
  EXPECT_EQ(finished, 0);
}

class ListAnimationTest : public UIContentTest {
 protected:
  ListAnimationTest() {
    WriteUIPackage("Anim", R"({"components": [{"name": "Item", "width": 100, "height": 50}]})");
    PackAndStart();
    // An EXPECT, because gtest's fatal ASSERT macros cannot be used in a constructor. The package
    // has to be written and packed before it can be added.
    EXPECT_NE(AddPackage("Anim"), nullptr);
  }

  // Returns with the refresh still pending, so a caller has to step before it looks at the items.
  std::shared_ptr<GList> VirtualList(ListLayoutType layout, int count) {
    auto list = std::make_shared<GList>();
    list->defaultItem = "ui://Anim/Item";
    list->SetSize(300, 100);
    list->SetLayout(layout);
    GRoot::inst().AddChild(list);
    list->SetVirtual();
    list->SetNumItems(count);
    return list;
  }

  static std::vector<float> Delays(const GList& list) {
    std::vector<float> delays;
    for (const auto& child : list.GetChildren()) delays.push_back(child->aniDelay);
    return delays;
  }

  void Play(GList& list) {
    list.PlayUIAnimation(AnimOrientation::Vertical, false, 20, 2, 1, 0, AnimUnitType::Cell);
  }
};

TEST_F(ListAnimationTest, RowsOrColumnsOfItemsShareOneDelay) {
  struct Case {
    const char* what;
    ListLayoutType layout;
    std::vector<float> delays;
  };
  // Delay 2: 0.06 s a line. Rows of three in a 300 wide view; columns of two in a 100 high one.
  const Case cases[] = {
      {"rows", ListLayoutType::FlowHorizontal, {0, 0, 0, 0.06f, 0.06f, 0.06f}},
      {"columns", ListLayoutType::FlowVertical, {0, 0, 0.06f, 0.06f, 0.12f, 0.12f}},
      {"single row: columns of two", ListLayoutType::SingleRow, {0, 0, 0.06f, 0.06f}},
  };
  for (const Case& c : cases) {
    auto list = VirtualList(c.layout, 6);
    Step();
    // Playing with changes pending would put the animation off to the next refresh and leave no
    // delays to read yet, so the case first makes sure there are none.
    ASSERT_FALSE(list->virtualChangesPending());
    Play(*list);
    const std::vector<float> delays = Delays(*list);
    ASSERT_EQ(delays.size(), c.delays.size()) << c.what;
    for (std::size_t i = 0; i < delays.size(); ++i) {
      EXPECT_FLOAT_EQ(delays[i], c.delays[i]) << c.what << " " << i;
    }
    EXPECT_EQ(list->GetChildAt(0)->y(), 20) << c.what;
    Step(12);
    for (const auto& child : list->GetChildren()) EXPECT_FALSE(child->isAniPlaying) << c.what;
    EXPECT_EQ(list->GetChildAt(0)->y(), 0) << c.what;
    list->Dispose();
  }
}

TEST_F(ListAnimationTest, AnimationWaitsForTheItemsOfTheNextRefresh) {
  auto list = VirtualList(ListLayoutType::SingleColumn, 1);
  // As wide as an item: one item a row.
  list->SetSize(100, 100);
  Step();
  // The new count leaves a refresh pending, and the second item does not exist until the next
  // step. Playing now therefore has to be held over, without animating the old item alone.
  list->SetNumItems(2);
  Play(*list);
  EXPECT_FALSE(list->visible()) << "hidden until its items are made";
  EXPECT_FALSE(list->GetChildAt(0)->isAniPlaying);
  Step();
  EXPECT_TRUE(list->visible());
  ASSERT_EQ(list->numChildren(), 2);
  EXPECT_TRUE(list->GetChildAt(1)->isAniPlaying);
  EXPECT_FLOAT_EQ(list->GetChildAt(1)->aniDelay, 0.06f);
  // Setting numItems stops the animations first: the items are back in place.
  list->SetNumItems(2);
  EXPECT_FALSE(list->GetChildAt(1)->isAniPlaying);
  EXPECT_EQ(list->GetChildAt(1)->y(), 50);
  EXPECT_EQ(list->GetChildAt(1)->alpha(), 1);
  Step();
  EXPECT_FALSE(list->GetChildAt(1)->isAniPlaying) << "the refresh after it plays nothing again";
}

TEST_F(ListAnimationTest, ListThatIsNotVirtualAnimatesItself) {
  auto list = std::make_shared<GList>();
  list->defaultItem = "ui://Anim/Item";
  GRoot::inst().AddChild(list);
  list->SetXY(0, 40);
  list->SetNumItems(2);
  // The delay of an object animating itself is in seconds.
  list->PlayUIAnimation(AnimOrientation::Vertical, false, 20, 0.1f, 1, 0, AnimUnitType::Cell);
  EXPECT_TRUE(list->isAniPlaying);
  EXPECT_FLOAT_EQ(list->aniDelay, 0.1f);
  // Starts 20 below its own place: 40 + 20 = 60. The items inside are not animated themselves.
  EXPECT_EQ(list->y(), 60);
  EXPECT_FALSE(list->GetChildAt(0)->isAniPlaying);
  Step(10);
  EXPECT_FALSE(list->isAniPlaying);
  EXPECT_EQ(list->y(), 40);
}

}  // namespace
}  // namespace Loomkit
