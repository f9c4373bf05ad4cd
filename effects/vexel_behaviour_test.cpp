/*
 * Checks when end values reach a UI object, using the caption's alpha as the probe: it starts at
 * 0.1, ends at 0.8 or 0.6, and several tests set it to 0.3 in between to see whether the end value
 * is written again. StartAndWait starts an effect and steps frames while its sequence loads; the
 * tests then step, stop, replace or destroy the effect. No track animates the caption, so the end
 * entries and start values are what moves it.
 */
#include "effects/vexel_behaviour.h"

#include <gtest/gtest.h>

#include "effects/effect_test_fixture.h"
#include "platform/lua/lua_env.h"

namespace Vexel {
namespace {

using testing::AlphaTrack;
using testing::ClipEnd;
using testing::Description;
using testing::Entry;
using testing::Sequence;

// fx_end: the icon fades over the whole second; the caption, bound to nothing, has one end
// entry at 0.5 s (alpha 0.8) and starts at 0.1.
class VexelBehaviourTest : public testing::EffectTest {
 protected:
  VexelBehaviourTest() {
    WriteEffect("fx_end", Description("fx_end_seq",
                                      {Entry("fade", "icon", 7),
                                       Entry("ghost", "caption", 7, R"({"x": 0.1, "y": 0, "z": 0})",
                                             "[" + ClipEnd(0.5, 0.8f) + "]")}));
    WriteSequence("fx_end_seq", Sequence(1, {AlphaTrack("fade", 0, 1, 0, 1)}));
    // An end time of 0 is reached even while the time reads 0, since CheckDest compares with >=.
    WriteEffect("fx_due", Description("fx_due_seq", {Entry("ghost", "caption", 7, R"({"x": 0.1})",
                                                           "[" + ClipEnd(0, 0.6f) + "]")}));
    WriteSequence("fx_due_seq", Sequence(1, {}));
    // Has no entries, so it can replace another effect without writing any value of its own.
    WriteEffect("fx_other", Description("fx_other_seq", {}));
    WriteSequence("fx_other_seq", Sequence(1, {}));
    PackAndStart();
  }

  VexelUnit* StartAndWait(const std::string& effectName, const lua::LuaTable& tb = {}) {
    const std::size_t before = created.size();
    Start(effectName, tb);
    // The sequence loads asynchronously, so the start gets up to five frames; null tells that
    // `created` did not grow in that time.
    for (int frame = 0; frame < 5 && created.size() == before; ++frame) Frame();
    return created.size() > before ? created.back() : nullptr;
  }
};

TEST_F(VexelBehaviourTest, AnEntryIsAppliedFromItsEndTimeAndHeld) {
  VexelUnit* unit = StartAndWait("fx_end");
  ASSERT_NE(unit, nullptr);
  EXPECT_FLOAT_EQ(caption->alpha(), 0.1f);
  for (int frame = 0; frame < 12; ++frame) {
    // The check runs before the director steps, on the time of the frame before.
    const double seen = director()->time();
    Frame();
    EXPECT_FLOAT_EQ(caption->alpha(), seen >= 0.5 ? 0.8f : 0.1f) << "time seen " << seen;
  }
  ASSERT_DOUBLE_EQ(director()->time(), 1) << "held on the last frame";
  // Moving the alpha off its end value shows that a due entry is written again at later checks,
  // not just once.
  caption->SetAlpha(0.3f);
  Frame();
  EXPECT_FLOAT_EQ(caption->alpha(), 0.8f);
}

TEST_F(VexelBehaviourTest, AfterAStopEveryEntryIsAppliedWhileTheTimeReadsZero) {
  VexelUnit* unit = StartAndWait("fx_end");
  ASSERT_NE(unit, nullptr);
  // Three frames stay short of the end at 0.5, so the 0.8 below can come only from the stop.
  Frame(3);
  ASSERT_GT(director()->time(), 0);
  ASSERT_LT(director()->time(), 0.5);
  EXPECT_FLOAT_EQ(caption->alpha(), 0.1f);
  unit->Stop();
  Frame();
  EXPECT_FLOAT_EQ(caption->alpha(), 0.8f);
  EXPECT_FALSE(component()->checkDestBool) << "cleared after the check";
  // The last positive time is kept while the director reads 0, so CheckDest goes on writing even
  // with the flag cleared.
  for (int frame = 0; frame < 3; ++frame) {
    caption->SetAlpha(0.3f);
    Frame();
    EXPECT_DOUBLE_EQ(director()->time(), 0);
    EXPECT_FLOAT_EQ(caption->alpha(), 0.8f) << "frame " << frame;
  }
}

TEST_F(VexelBehaviourTest, AStopBeforeTheTimeRanAppliesOnlyThroughTheStopEvent) {
  // Both times are 0 here, below the end of 0.5, so the flag set by the stop event is the one way
  // to reach 0.8.
  for (const bool enabled : {true, false}) {
    VexelBehaviour::enableCheckDestBool = enabled;
    VexelUnit* unit = StartAndWait("fx_end");
    ASSERT_NE(unit, nullptr);
    unit->Stop();
    Frame();
    EXPECT_FLOAT_EQ(caption->alpha(), enabled ? 0.8f : 0.1f) << "enabled " << enabled;
    EXPECT_FLOAT_EQ(component()->curTime(), 0);
    caption->SetAlpha(0.1f);
    // The check in the frame before used up the flag, so nothing writes 0.8 again.
    Frame();
    EXPECT_FLOAT_EQ(caption->alpha(), 0.1f) << "the time never ran";
  }
}

TEST_F(VexelBehaviourTest, SkipDestCheckAppliesNothingEver) {
  lua::LuaEnv lua;
  lua::LuaTable tb = lua.NewTable();
  tb.Set("skipDestCheck", true);
  VexelUnit* unit = StartAndWait("fx_due", tb);
  ASSERT_NE(unit, nullptr);
  EXPECT_TRUE(component()->skipDestCheck);
  Frame(10);
  EXPECT_FLOAT_EQ(caption->alpha(), 0.1f) << "not per frame";
  // AddBehaviour checks the old entries before the new switches are set, so the switch of the
  // first start is what counts here.
  StartAndWait("fx_other", tb);
  EXPECT_FLOAT_EQ(caption->alpha(), 0.1f) << "not at the next start";
  StartAndWait("fx_due", tb);
  unit = component()->vexelUnit();
  unit->Destory();
  EXPECT_FLOAT_EQ(caption->alpha(), 0.1f) << "not at destruction";
  // Closed last, because Switch reads false from a table whose state has closed.
  lua.Dispose();
}

TEST_F(VexelBehaviourTest, ANewEffectAppliesTheOldEntriesOnceThenDropsThem) {
  VexelUnit* unit = StartAndWait("fx_due");
  ASSERT_NE(unit, nullptr);
  Frame();
  EXPECT_FLOAT_EQ(caption->alpha(), 0.6f) << "an end time of 0 is due at once";
  caption->SetAlpha(0.3f);
  // No frame is stepped before the next expectation: the old entries are written inside the start
  // call itself.
  Start("fx_other");
  EXPECT_FLOAT_EQ(caption->alpha(), 0.6f) << "applied once when the next effect starts";
  EXPECT_TRUE(component()->clipGoDestStructs().empty());
  caption->SetAlpha(0.3f);
  Frame(3);
  EXPECT_FLOAT_EQ(caption->alpha(), 0.3f);
}

TEST_F(VexelBehaviourTest, DestructionAppliesTheDueEntriesAndDisposesTheUnit) {
  VexelUnit* unit = StartAndWait("fx_due");
  ASSERT_NE(unit, nullptr);
  Frame();
  caption->SetAlpha(0.3f);
  // OnDestroy runs within this call, so its effects are checked without a frame; the unit's
  // registration is checked after one.
  engine::DestroyImmediate(component());
  EXPECT_FLOAT_EQ(caption->alpha(), 0.6f);
  EXPECT_TRUE(unit->disposed);
  EXPECT_EQ(Refs("VX/TimeLine/fx/fx_due_seq.playable"), 0u);
  EXPECT_NE(director(), nullptr) << "the director stays";
  Frame();
  EXPECT_EQ(Registered(unit), 0u);
}

TEST_F(VexelBehaviourTest, TheRenderTargetSlotsDoNothing) {
  VexelUnit* unit = StartAndWait("fx_end");
  ASSERT_NE(unit, nullptr);
  Loomkit::EMRenderTarget& target = *component();
  Loomkit::UpdateContext context;
  target.EM_BeforeUpdate();
  target.EM_Update(context);
  target.EM_Reload();
  EXPECT_EQ(target.EM_sortingOrder(), 0);
  EXPECT_FALSE(Loomkit::EMRenderSupport::Has(&target)) << "never registered";
}

}  // namespace
}  // namespace Vexel
