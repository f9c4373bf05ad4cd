/*
 * Drives the effect system from written descriptions and sequences and checks the objects, the
 * callbacks, the unit registry and the asset counts. A start test writes its assets, packs them
 * and starts the engine, then starts an effect and steps frames until the sequence has loaded.
 * What a start does at once, such as writing start values, is checked before the first frame.
 * `created` gathers the units handed to the creation callback and `signals` the names of signals
 * received. The two target search tests start no effect and call the lookup directly.
 */
#include "effects/vexel_helper.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "effects/alpha_control_track.h"
#include "effects/effect_test_fixture.h"
#include "launcher/lua_exception.h"
#include "platform/engine/log.h"
#include "platform/engine/text_asset.h"
#include "platform/lua/lua_env.h"

namespace Vexel {
namespace {

using testing::AlphaTrack;
using testing::ClipEnd;
using testing::Description;
using testing::Entry;
using testing::Sequence;
using testing::SignalTrack;

class VexelHelperTest : public testing::EffectTest {
 protected:
  // fx_hit: the icon fades from 0.5 to 1 over the first half second, "hit" at 0.25.
  void WriteHit(const std::string& timelineName = "fx_hit_seq") {
    // Entry and track repeat the same values: x = 0.5 is the alpha the start writes before the
    // sequence has loaded, and the track then fades from 0.5 to 1, so nothing jumps when play
    // begins.
    WriteEffect("fx_hit", Description(timelineName, {Entry("fade", "Container/icon", 7,
                                                           R"({"x": 0.5, "y": 0, "z": 0})",
                                                           "[" + ClipEnd(0.5, 1) + "]"),
                                                     Entry("cue", "", 4)}));
    WriteSequence(timelineName, Sequence(1, {AlphaTrack("fade", 0, 0.5, 0.5f, 1),
                                             SignalTrack("cue", {{0.25, "hit"}})}));
  }
};

TEST_F(VexelHelperTest, AColdStartCallsBackOnceTheSequenceIsBoundAndPlays) {
  WriteHit();
  PackAndStart();
  Start("fx_hit");
  ASSERT_NE(component(), nullptr);
  VexelUnit* unit = component()->vexelUnit();
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->name, "fx_hit_seq");
  EXPECT_EQ(unit->effectName(), "fx_hit");
  EXPECT_EQ(unit->loadAssetName(), "VX/TimeLine/fx/fx_hit_seq.playable");
  EXPECT_FLOAT_EQ(icon->alpha(), 0.5f) << "the start value is written in the call";
  EXPECT_EQ(Refs("VX/EffectJson/fx/fx_hit.json"), 0u) << "the description is given back";
  // The load takes an open number of frames, so the loop ends with the first callback, after four
  // frames at the latest. The assertion behind it also catches a second callback in that time and
  // a unit other than the one the component has held since the start.
  for (int frame = 0; frame < 4 && created.empty(); ++frame) Frame();
  ASSERT_EQ(created, std::vector<VexelUnit*>{unit});
  EXPECT_EQ(unit->assetName, "VX/TimeLine/fx/fx_hit_seq.playable");
  EXPECT_EQ(Refs(unit->assetName), 1u);
  EXPECT_EQ(unit->state(), 1);
  EXPECT_FALSE(unit->playOnAwake());
  EXPECT_EQ(unit->rootUnit(), unit);
  EXPECT_EQ(unit->depth(), 1);
  Frame(4);
  EXPECT_EQ(signals, std::vector<std::string>{"hit"});
  EXPECT_FLOAT_EQ(icon->alpha(), 1);
}

TEST_F(VexelHelperTest, KeysFollowTheEffectAndSequenceNames) {
  WriteHit();
  WriteEffect("fx_intro", Description("intro", {}));
  // Written under its whole key: a sequence name without an underscore loads as intro.playable,
  // while fx_hit_seq takes its part before the first underscore as folder and loads from
  // VX/TimeLine/fx/fx_hit_seq.playable.
  Write("intro.playable", Sequence(1, {}));
  PackAndStart();

  Start("fx_intro");
  ASSERT_NE(component(), nullptr);
  VexelUnit* intro = component()->vexelUnit();
  EXPECT_EQ(intro->loadAssetName(), "intro.playable") << "a sequence name without \"_\"";
  Frame(2);
  EXPECT_EQ(created, std::vector<VexelUnit*>{intro});
  EXPECT_EQ(intro->assetName, "intro.playable");

  const std::size_t before = VexelHelper::unitList().size();
  EXPECT_THROW(Start("fxhit"), std::invalid_argument);
  EXPECT_EQ(VexelHelper::unitList().size(), before) << "nothing is made";
  EXPECT_TRUE(signals.empty());

  // A description handed over as a text asset, under the empty name.
  const std::string json = Description("fx_hit_seq", {});
  auto* text = engine.CreateObject<engine::TextAsset>(
      "given", std::vector<std::uint8_t>(json.begin(), json.end()));
  // The text names fx_hit_seq, which WriteHit() wrote, so this start can load its sequence
  // although it has no effect name. The empty name passes the check that refused fxhit, which
  // applies to non-empty names.
  panel->addEffect(text, nullptr, {}, [&](VexelUnit* unit) { created.push_back(unit); }, nullptr,
                   {});
  VexelUnit* given = component()->vexelUnit();
  EXPECT_EQ(given->name, "fx_hit_seq");
  EXPECT_EQ(given->effectName(), "");
  Frame(2);
  EXPECT_EQ(created.back(), given);
}

TEST_F(VexelHelperTest, ReusingTheSequenceCallsBackInsideTheCallAndKeepsTheFirstOptions) {
  WriteHit();
  PackAndStart();
  lua::LuaEnv lua;
  lua::LuaTable first = lua.NewTable();
  first.Set("remove", true);
  first.Set("loop", false);
  Start("fx_hit", first);
  Frame(2);
  ASSERT_EQ(created.size(), 1u);
  VexelUnit* unit = created[0];
  EXPECT_TRUE(unit->isRemove);
  EXPECT_EQ(unit->mode(), sequencer::Director::kWrapHold);

  Frame(3);
  // Moves the icon away from 0.5, so that only a fresh write of the start values can bring it back
  // before any frame runs.
  icon->SetAlpha(0.2f);
  lua::LuaTable second = lua.NewTable();
  // Both options are the reverse of the first table, so values still equal to the first ones were
  // kept and not read again.
  second.Set("loop", true);
  second.Set("remove", false);
  second.Set("skipDestCheck", true);
  Start("fx_hit", second);
  ASSERT_EQ(created.size(), 2u) << "called back before the start returns";
  EXPECT_EQ(created[1], unit);
  EXPECT_FLOAT_EQ(icon->alpha(), 0.5f) << "start values again";
  EXPECT_TRUE(unit->isRemove);
  EXPECT_FALSE(unit->isLoop);
  EXPECT_EQ(unit->mode(), sequencer::Director::kWrapHold);
  EXPECT_TRUE(component()->skipDestCheck) << "the switches are read on every start";
  EXPECT_DOUBLE_EQ(unit->time(), 0);
  EXPECT_EQ(unit->state(), 1);
  lua.Dispose();
}

TEST_F(VexelHelperTest, OptionsOfAScriptStateClosedDuringTheLoadReadAsAbsent) {
  WriteHit();
  PackAndStart();
  auto lua = std::make_unique<lua::LuaEnv>();
  lua::LuaTable tb = lua->NewTable();
  tb.Set("loop", true);
  tb.Set("remove", true);
  Start("fx_hit", tb);
  ASSERT_TRUE(created.empty()) << "the sequence asset is still loading";
  // `tb` now refers to a closed script state while the load is pending. The options are read only
  // once the sequence is there, so loop and remove, both set to true, come out as false and the
  // start still completes.
  lua->Dispose();
  lua.reset();
  Frame(3);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_FALSE(created[0]->isLoop);
  EXPECT_FALSE(created[0]->isRemove);
  EXPECT_EQ(created[0]->mode(), sequencer::Director::kWrapHold) << "the description's mode";
  EXPECT_EQ(created[0]->state(), 1);
}

TEST_F(VexelHelperTest, AnotherSequenceReplacesTheUnitAndTakesOverTheDirector) {
  WriteHit();
  WriteEffect("fx_other", Description("fx_other_seq", {Entry("cue", "", 4)}));
  WriteSequence("fx_other_seq", Sequence(1, {SignalTrack("cue", {{0.5, "other"}})}));
  PackAndStart();
  Start("fx_hit");
  // Long enough for the load and the callback, but short of the signal at 0.25. With more frames
  // here, hit would also stand in the signals compared at the end.
  Frame(2);
  ASSERT_EQ(created.size(), 1u);
  VexelUnit* old = created[0];
  engine::Ref<VexelBehaviour> oldComponent = component();
  engine::Ref<sequencer::SignalReceiver> oldReceiver =
      effectObject()->GetComponent<sequencer::SignalReceiver>();
  engine::Ref<sequencer::Director> oldDirector = director();
  ASSERT_TRUE(oldReceiver);

  Start("fx_other");
  EXPECT_FALSE(oldComponent) << "the old component is destroyed";
  EXPECT_FALSE(oldReceiver) << "and the old receiver";
  ASSERT_TRUE(oldDirector) << "the director stays";
  EXPECT_EQ(oldDirector.get(), director());
  EXPECT_EQ(oldDirector->state(), sequencer::PlayState::Paused);
  // `old` can still be read because the registry shares ownership of the unit until the next
  // sweep. After that frame it serves only as an address to look for.
  EXPECT_TRUE(old->disposed);
  EXPECT_EQ(Refs("VX/TimeLine/fx/fx_hit_seq.playable"), 0u);
  EXPECT_EQ(Registered(old), 1u) << "swept in the next frame";
  Frame();
  EXPECT_EQ(Registered(old), 0u);
  Frame(5);
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(created[1], component()->vexelUnit());
  EXPECT_EQ(signals, std::vector<std::string>{"other"});
}

TEST_F(VexelHelperTest, ASequenceThatFailsToLoadStillCallsBackAndPlaysNothing) {
  // No sequence is written under fx_lost_seq, so its load fails. The callback still hands out the
  // unit, with a null asset and nothing on the director, so a caller waiting for it is not left
  // waiting.
  WriteEffect("fx_lost", Description("fx_lost_seq", {Entry("fade", "Container/icon", 7)}));
  PackAndStart();
  Start("fx_lost");
  for (int frame = 0; frame < 10 && created.empty(); ++frame) Frame();
  ASSERT_EQ(created.size(), 1u);
  VexelUnit* unit = created[0];
  EXPECT_EQ(unit->asset.get(), nullptr);
  EXPECT_EQ(director()->playableAsset(), nullptr);
  EXPECT_EQ(unit->state(), 0);
  EXPECT_NE(ObjectOf(*icon)->GetComponent<AlphaChangeCurve>(), nullptr)
      << "the handles still put their components on";
}

TEST_F(VexelHelperTest, StartValuesEndAtTheFirstTargetWithoutAUIObject) {
  WriteEffect("fx_mixed",
              Description("fx_mixed_seq",
                          {Entry("fade", "Container/icon", 7, R"({"x": 0.25, "y": 0, "z": 0})",
                                 "[" + ClipEnd(0.5, 1) + "]"),
                           Entry("missing", "nowhere", 8, R"({"x": 9, "y": 9, "z": 0})"),
                           Entry("plain", "plain", 12, R"({"x": 3, "y": 3, "z": 0})",
                                 "[" + ClipEnd(0.5, 1) + "]"),
                           Entry("size", "Container/caption", 8, R"({"x": 40, "y": 20, "z": 0})",
                                 "[" + ClipEnd(0.5, 1) + "]")}));
  WriteSequence("fx_mixed_seq", Sequence(1, {}));
  PackAndStart();
  engine::GameObject::Create("plain")->transform()->SetParent(effectObject()->transform());
  // A width other than the described 40 makes a missing start value visible. The caption comes
  // after `plain` in the description, the icon before it, so the order of the entries decides
  // which of them is written.
  caption->SetSize(10, 10);
  Start("fx_mixed");
  EXPECT_FLOAT_EQ(icon->alpha(), 0.25f);
  EXPECT_FLOAT_EQ(caption->width(), 10) << "after the plain object nothing gets a start value";
  ASSERT_EQ(component()->clipGoDestStructs().size(), 1u) << "nor an end entry";
  EXPECT_EQ(component()->clipGoDestStructs()[0].go.get(), ObjectOf(*icon));
}

TEST_F(VexelHelperTest, TargetsAreFoundBelowTheObjectThenWithoutContainerThenByName) {
  WriteHit();
  PackAndStart();
  engine::Transform* top = effectObject()->transform();
  engine::GameObject* glow = engine::GameObject::Create("glow");
  glow->transform()->SetParent(ObjectOf(*icon)->transform());
  engine::GameObject* hidden = engine::GameObject::Create("hidden");
  hidden->SetHideFlags(engine::HideFlags::NotEditable);
  engine::GameObject* secret = engine::GameObject::Create("secret");
  secret->SetHideFlags(engine::HideFlags::HideAndDontSave);
  engine::GameObject* kept = engine::GameObject::Create("kept");
  kept->SetHideFlags(engine::HideFlags::DontSave);
  engine::GameObject* inactive = engine::GameObject::Create("asleep");
  inactive->SetActive(false);

  struct Case {
    std::string name;
    engine::GameObject* expected;
  };
  // The bare name glow is no path from `top`, since glow hangs below the icon, and is found by
  // name. panel/Container/icon becomes panel/icon, which neither lookup finds. The search by name
  // takes inactive objects and those marked DontSave, but passes over NotEditable and
  // HideAndDontSave.
  const std::vector<Case> cases{
      {"icon/glow", glow},
      {"icon", ObjectOf(*icon)},
      {"Container/icon", ObjectOf(*icon)},
      {"icon/Container", ObjectOf(*icon)},
      {"panel/Container/icon", nullptr},
      {"glow", glow},
      {"icon", ObjectOf(*icon)},
      {"asleep", inactive},
      {"hidden", nullptr},
      {"secret", nullptr},
      {"kept", kept},
      {"nowhere", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VexelHelper::GetGameObject(top, c.name, "fx_any"), c.expected) << c.name;
  }
}

TEST_F(VexelHelperTest, AContainerPartOfATargetPathIsCutAway) {
  WriteHit();
  PackAndStart();
  engine::GameObject* holder = engine::GameObject::Create("holder");
  engine::GameObject* inner = engine::GameObject::Create("inner");
  inner->transform()->SetParent(holder->transform());
  engine::GameObject* leaf = engine::GameObject::Create("leaf");
  leaf->transform()->SetParent(inner->transform());
  engine::Transform* top = holder->transform();
  EXPECT_EQ(VexelHelper::GetGameObject(top, "inner/Container/leaf", "fx_any"), leaf)
      << "panel/Container/icon is tried as panel/icon";
  EXPECT_EQ(VexelHelper::GetGameObject(top, "inner/Container", "fx_any"), inner);
  EXPECT_EQ(VexelHelper::GetGameObject(top, "leaf/Container", "fx_any"), leaf)
      << "ending the name, it goes with the slash before it, also for the search by name";
  EXPECT_EQ(VexelHelper::GetGameObject(top, "leafContainer", "fx_any"), leaf)
      << "by name, cut, among all loaded objects";
  // Cutting leaves no name at all, and the result is null, not `top` itself.
  EXPECT_EQ(VexelHelper::GetGameObject(top, "Container", "fx_any"), nullptr);
}

TEST_F(VexelHelperTest, ADescriptionThatDoesNotReadStopsItsStartWithOneError) {
  // The array is never closed, so parsing fails. The start ends with a logged error and no
  // exception, and the object gets no component.
  WriteEffect("fx_broken", "[1, 2");
  PackAndStart();
  Start("fx_broken");
  Frame(2);
  EXPECT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(log.Contains(engine::LogType::Error,
                           "[Vexel] effect description VX/EffectJson/fx/fx_broken.json does not "
                           "read: "));
  EXPECT_EQ(component(), nullptr);
  EXPECT_TRUE(created.empty());
  EXPECT_TRUE(signals.empty());
}

TEST_F(VexelHelperTest, AFailingCreateCallbackGoesToTheErrorChannelAndTheEffectStillPlays) {
  WriteHit();
  PackAndStart();
  std::vector<std::string> reported;
  // Receives the errors of both callbacks and records the exception text, which arrives as the
  // title. It holds `reported` by reference, so it must not be called once this test has returned.
  Mox::Dravel::LuaException::SetluaCallback(
      [&](const std::string& title, const std::string&, bool) {
        reported.push_back(title);
        return true;
      });
  VexelHelper::AddEffect(
      "fx_hit", panel.get(), [](VexelUnit*) { throw std::runtime_error("create broke"); },
      [this](const std::string& name, sequencer::SignalAsset*) {
        signals.push_back(name);
        throw std::runtime_error("signal broke");
      },
      {}, nullptr, nullptr);
  Frame(6);
  EXPECT_EQ(component()->vexelUnit()->state(), 1);
  EXPECT_EQ(signals, std::vector<std::string>{"hit"});
  EXPECT_EQ(reported, (std::vector<std::string>{"create broke", "signal broke"}));
  Mox::Dravel::LuaException::ResetLuaEnv();
}

}  // namespace
}  // namespace Vexel
