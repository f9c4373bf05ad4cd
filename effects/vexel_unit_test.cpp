/*
 * Plays small effects from start to end on the test fixture and checks the unit that results. The
 * constructor writes the descriptions, sequences and prefabs that the tests start by name. A test
 * starts an effect, steps frames until the create callback has added a unit to the fixture's list,
 * then works on that unit directly. Results are read from the unit's indexes, from the engine
 * objects and from the recorded signals and log.
 */
#include "effects/vexel_unit.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "effects/effect_test_fixture.h"
#include "effects/move_to_control_asset.h"
#include "effects/particle_behaviour.h"
#include "effects/particle_control_asset.h"
#include "platform/engine/particle_system.h"
#include "platform/engine/sorting_group.h"
#include "platform/lua/lua_env.h"

namespace Vexel {
namespace {

using testing::Description;
using testing::Entry;
using testing::Sequence;
using testing::SignalTrack;

// Builds the JSON of one clip. The texts are pasted in without escaping, so name and prefab must
// hold no quotes or backslashes. The four closing braces end pos, fields, asset and the clip
// itself.
std::string ParticleClip(const std::string& name, double start, const std::string& prefab,
                         float x) {
  return R"({"name": ")" + name + R"(", "start": )" + std::to_string(start) +
         R"(, "duration": 0.25, "asset": {"type": "Vexel.ParticleControlAsset", "fields": )"
         R"({"transform": {"asset": "VX/Effects/fx/)" +
         prefab + R"(.prefab"}, "pos": {"x": )" + std::to_string(x) + "}}}}";
}

// fx_unit: a signal track ("hit" at 0.25, "final" at 0.75), two particle tracks sharing a
// template (the first repeats a display name), a move-to track and a fade, on a 1 s sequence.
class VexelUnitTest : public testing::EffectTest {
 protected:
  VexelUnitTest() {
    WriteEffect("fx_unit",
                Description("fx_unit_seq", {Entry("cue", "", 4), Entry("spark", "icon", 6),
                                            Entry("fly", "caption", 14)}));
    // The x values 1, 2 and 3 tell the three particle clips apart, so a test can see from pos.x
    // which one an index kept.
    WriteSequence(
        "fx_unit_seq",
        Sequence(1, {SignalTrack("cue", {{0.25, "hit"}, {0.75, "final"}}),
                     R"({"type": "Vexel.ParticleControlTrack", "name": "spark", "clips": [)" +
                         ParticleClip("burst", 0, "fx_spark", 1) + ", " +
                         ParticleClip("burst", 0.5, "fx_other", 2) + "]}",
                     R"({"type": "Vexel.ParticleControlTrack", "name": "spark2", "clips": [)" +
                         ParticleClip("burst", 0, "fx_spark", 3) + "]}",
                     R"({"type": "Vexel.MoveToControlTrack", "name": "fly", "clips": [)"
                     R"({"name": "go", "start": 0, "duration": 1,)"
                     R"( "asset": {"type": "Vexel.MoveToControlAsset", "fields": {}}}]})"}));
    Write("VX/Effects/fx/fx_spark.prefab", R"({"name": "fx_spark"})");
    Write("VX/Effects/fx/fx_other.prefab", R"({"name": "fx_other"})");
    // Two outputs of one name, which Init refuses with std::invalid_argument.
    WriteEffect("fx_twice", Description("fx_twice_seq", {}));
    WriteSequence("fx_twice_seq", Sequence(1, {SignalTrack("same", {}), SignalTrack("same", {})}));
    // A marker with a time but no signal, which BindSignalReceiver refuses with
    // std::invalid_argument.
    WriteEffect("fx_mute", Description("fx_mute_seq", {Entry("cue", "", 4)}));
    WriteSequence("fx_mute_seq",
                  R"({"duration": 1, "tracks": [{"type": "sequencer.SignalTrack", "name": "cue",)"
                  R"( "markers": [{"time": 0.5}]}]})");
    PackAndStart();
  }

  // Compares with the count from before the start, since a test may start several effects in turn.
  // Gives null when five frames bring no new unit. The pointer does not own the unit: once the
  // registry drops it, the pointer must not be followed.
  VexelUnit* StartAndWait(const std::string& effectName, const lua::LuaTable& tb = {}) {
    const std::size_t before = created.size();
    Start(effectName, tb);
    for (int frame = 0; frame < 5 && created.size() == before; ++frame) Frame();
    return created.size() > before ? created.back() : nullptr;
  }

  // A particle instance under `parent`, registered under its name.
  engine::ParticleSystem* AddInstance(VexelUnit& unit, const std::string& name,
                                      engine::GameObject* parent) {
    // The particle system sits on the instance itself, where the unit's search under the named
    // instance can reach it.
    engine::GameObject* instance = engine::GameObject::Create(name);
    instance->transform()->SetParent(parent->transform());
    auto* system = instance->AddComponent<engine::ParticleSystem>();
    unit.AddParticleGo(name, instance);
    return system;
  }
};

TEST_F(VexelUnitTest, InitIndexesOutputsClipsAndMarkersByName) {
  VexelUnit* unit = StartAndWait("fx_unit");
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->bindingsDict.size(), 4u);
  EXPECT_EQ(unit->owner.get(), effectObject());
  EXPECT_EQ(unit->vexelBehaviour.get(), component());
  auto* first = unit->GetClip<ParticleControlAsset>("spark", "burst");
  ASSERT_NE(first, nullptr);
  EXPECT_FLOAT_EQ(first->pos.x, 1) << "the first clip of a display name wins";
  // Both clips of "spark" are called "burst", so they share a single key.
  EXPECT_EQ(unit->clipDict.at("spark").size(), 1u);
  ASSERT_EQ(unit->particleAssetDict.size(), 1u) << "the second clip registered nothing";
  EXPECT_EQ(unit->particleAssetDict.at("fx_spark").lock().get(), first)
      << "the first asset of a template name across tracks";
  // The key is the track name, an underscore and the clip name: "fly" and "go" give "fly_go".
  EXPECT_TRUE(unit->moveAssetDict.contains("fly_go"));
  EXPECT_NE(unit->GetTrack<sequencer::SignalTrack>("cue"), nullptr);
  // The output is indexed but its track has another type, so the cast gives null. Only an output
  // that was never indexed throws.
  EXPECT_EQ(unit->GetTrack<sequencer::SignalTrack>("spark"), nullptr);
  EXPECT_THROW(unit->GetTrack<sequencer::Track>("nowhere"), std::out_of_range);
  EXPECT_EQ(unit->GetClip<MoveToControlAsset>("spark", "burst"), nullptr) << "another type";

  // A known track without the clip and an unknown track end in the same logged error and null,
  // with the names asked for filled in.
  EXPECT_EQ(unit->GetClip<ParticleControlAsset>("spark", "fizz"), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogType::Error,
                           "GetClip Error, Track does not contain clip, trackName: spark, "
                           "clipName: fizz"));
  EXPECT_EQ(unit->GetClip<ParticleControlAsset>("smoke", "burst"), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogType::Error,
                           "GetClip Error, Track does not contain clip, trackName: smoke, "
                           "clipName: burst"));

  // The marker "final" was written at 0.75, and the jump moves the director's time there.
  unit->JumpToMaker("final");
  EXPECT_DOUBLE_EQ(unit->time(), 0.75);
  EXPECT_THROW(unit->JumpToMaker("nowhere"), std::out_of_range);
}

TEST_F(VexelUnitTest, FinalEndsTheEffectOnlyWithRemove) {
  for (const bool remove : {false, true}) {
    lua::LuaEnv lua;
    lua::LuaTable tb = lua.NewTable();
    tb.Set("remove", remove);
    VexelUnit* unit = StartAndWait("fx_unit", tb);
    ASSERT_NE(unit, nullptr);
    // These references read as none once their objects are destroyed, so they can still be tested
    // after the effect has ended itself.
    engine::Ref<VexelBehaviour> effect = component();
    engine::Ref<sequencer::SignalReceiver> receiver =
        effectObject()->GetComponent<sequencer::SignalReceiver>();
    // With remove the unit is freed during the frames below, which leaves the raw pointer
    // dangling. The weak pointer shows this without keeping the unit alive.
    const std::weak_ptr<VexelUnit> kept = unit->weak_from_this();
    signals.clear();
    // The frames have to carry the clock past "final" at 0.75, so that both signals arrive, in
    // time order.
    Frame(9);
    EXPECT_EQ(signals, (std::vector<std::string>{"hit", "final"})) << "remove " << remove;
    EXPECT_EQ(static_cast<bool>(effect), !remove);
    EXPECT_EQ(static_cast<bool>(receiver), !remove);
    ASSERT_NE(director(), nullptr) << "the director stays";
    EXPECT_EQ(director()->state(),
              remove ? sequencer::PlayState::Paused : sequencer::PlayState::Playing);
    EXPECT_EQ(kept.expired(), remove) << "disposed and swept";
    // Without remove the unit is still alive and has to be ended before the next pass starts the
    // effect again. With remove the pointer is already dead and must not be used.
    if (!remove) unit->Destory();
    lua.Dispose();
  }
}

TEST_F(VexelUnitTest, PlayWhilePlayingRestartsAndClearsTheParticles) {
  VexelUnit* unit = StartAndWait("fx_unit");
  ASSERT_NE(unit, nullptr);
  engine::ParticleSystem* spark = AddInstance(*unit, "fx_spark", ObjectOf(*icon));
  spark->Play();
  Frame(3);
  // The clock must have moved first, or the check for zero after Play would prove nothing.
  ASSERT_GT(unit->time(), 0);
  unit->Play();
  EXPECT_DOUBLE_EQ(unit->time(), 0);
  EXPECT_EQ(unit->state(), 1);
  EXPECT_FALSE(spark->isPlaying());
  // The particle system keeps a record of its calls, which tells a stop that clears from one that
  // lets live particles run out.
  EXPECT_EQ(spark->calls().back(), "Stop(true, StopEmittingAndClear)");

  // Pausing ends in the same clearing stop as stopping does, so the play that follows starts with
  // no particles instead of carrying on.
  unit->PauseAllParticle();
  EXPECT_EQ(spark->calls().back(), "Stop(true, StopEmittingAndClear)") << "pausing clears";
  unit->PlayAllParticle();
  EXPECT_TRUE(spark->isPlaying());
  EXPECT_EQ(spark->particleCount(), 0) << "from empty";
}

TEST_F(VexelUnitTest, RemovingAParticleTearsDownItsHostAndForgetsTheName) {
  VexelUnit* unit = StartAndWait("fx_unit");
  ASSERT_NE(unit, nullptr);
  engine::GameObject* host = ObjectOf(*icon);
  ASSERT_NE(host->GetComponent<ParticleBehaviour>(), nullptr) << "put on by the handle";
  ASSERT_NE(host->GetComponent<engine::SortingGroup>(), nullptr);
  engine::ParticleSystem* spark = AddInstance(*unit, "fx_spark", host);
  // Taken before the removal, as the reference turns to none when the instance is destroyed.
  engine::Ref<engine::GameObject> instance = spark->gameObject();
  EXPECT_TRUE(unit->ParticleIsAdd("fx_spark"));
  EXPECT_EQ(unit->GetParticle("fx_spark"), instance.get());
  unit->RemoveParticle("fx_spark");
  EXPECT_FALSE(instance);
  EXPECT_EQ(host->GetComponent<ParticleBehaviour>(), nullptr);
  EXPECT_EQ(host->GetComponent<engine::SortingGroup>(), nullptr);
  EXPECT_FALSE(unit->ParticleIsAdd("fx_spark"));
  // The name leaves the list as well as the stored instances, so a second removal finds nothing
  // and throws.
  EXPECT_TRUE(unit->particleNameList.empty());
  EXPECT_THROW(unit->RemoveParticle("fx_spark"), std::out_of_range);

  // A stored instance destroyed elsewhere: the name is forgotten all the same, so a later copy
  // is taken.
  engine::ParticleSystem* gone = AddInstance(*unit, "fx_gone", host);
  // The stored reference now reads as none, but its key remains. RemoveParticle therefore still
  // knows the name and does not throw.
  engine::DestroyImmediate(gone->gameObject());
  unit->RemoveParticle("fx_gone");
  EXPECT_FALSE(unit->ParticleIsAdd("fx_gone"));
  engine::ParticleSystem* again = AddInstance(*unit, "fx_gone", host);
  EXPECT_EQ(unit->GetParticle("fx_gone"), again->gameObject());
}

TEST_F(VexelUnitTest, DestoryPassesOverListedNamesNeverStored) {
  VexelUnit* unit = StartAndWait("fx_unit");
  ASSERT_NE(unit, nullptr);
  // Puts the name on the list without storing an instance for it. RemoveAllParticle throws on such
  // a name, while Destory has to get past it.
  unit->AddParticleName("fx_listed");
  EXPECT_THROW(unit->RemoveAllParticle(), std::out_of_range) << "the script call keeps its error";
  // Added after the bare name, so a teardown that gave up at that name would leave this instance
  // and the component behind.
  engine::ParticleSystem* spark = AddInstance(*unit, "fx_spark", ObjectOf(*icon));
  engine::Ref<engine::GameObject> instance = spark->gameObject();
  engine::Ref<VexelBehaviour> effect = component();
  unit->Destory();
  EXPECT_FALSE(instance);
  EXPECT_FALSE(effect);
  EXPECT_TRUE(unit->disposed);
}

TEST_F(VexelUnitTest, ParticlePositionsAndMoveToDataGoToTheirClipAssets) {
  VexelUnit* unit = StartAndWait("fx_unit");
  ASSERT_NE(unit, nullptr);
  engine::ParticleSystem* spark = AddInstance(*unit, "fx_spark", ObjectOf(*icon));
  // The position goes both to the live instance and to the clip asset, and the two checks below
  // cover one each.
  unit->SetParticlePos("fx_spark", {4, 5, 6});
  EXPECT_EQ(spark->transform()->localPosition(), (engine::Vector3{4, 5, 6}));
  EXPECT_EQ(unit->particleAssetDict.at("fx_spark").lock()->pos, (engine::Vector3{4, 5, 6}));
  EXPECT_THROW(unit->SetParticlePos("fx_nowhere", {}), std::out_of_range);

  auto detached = std::make_shared<Loomkit::GImage>();
  // A disposed UI object has no engine object any more, which makes it the entry to be skipped.
  detached->Dispose();
  // Of the three start objects the middle one drops out, so icon and caption move up to places 0
  // and 1 and the count is 2.
  unit->SetMoveAssetData("fly_go", {icon.get(), detached.get(), caption.get()}, {panel.get()});
  std::shared_ptr<MoveToControlAsset> move = unit->moveAssetDict.at("fly_go").lock();
  ASSERT_EQ(move->startPosList.size(), 2u) << "a UI object without an engine object is skipped";
  EXPECT_EQ(move->startPosList[0].get(), ObjectOf(*icon)->transform());
  EXPECT_EQ(move->startPosList[1].get(), ObjectOf(*caption)->transform());
  ASSERT_EQ(move->destPosList.size(), 1u);
  EXPECT_EQ(move->destPosList[0].get(), effectObject()->transform());
  EXPECT_EQ(move->count, 2);
  // An unknown move asset name is passed over without an exception, unlike an unknown name in
  // SetParticlePos.
  unit->SetMoveAssetData("nowhere", {icon.get()}, {});
}

// Both effects load but fail while the unit is set up. The exception does not reach the caller: it
// ends as one logged error naming the effect, the create callback is not run and the director is
// left paused.
TEST_F(VexelUnitTest, AnInitFailureAbandonsTheStartWithOneError) {
  for (const std::string effect : {"fx_twice", "fx_mute"}) {
    log.Clear();
    created.clear();
    Start(effect);
    Frame(4);
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u) << effect;
    EXPECT_NE(errors[0].find("[Vexel] effect " + effect), std::string::npos) << errors[0];
    EXPECT_TRUE(created.empty()) << effect;
    EXPECT_EQ(director()->state(), sequencer::PlayState::Paused) << effect;
  }
  // The log is cleared at the start of each pass, so this reads the error of the last one,
  // "fx_mute".
  EXPECT_NE(Errors()[0].find("emits no signal"), std::string::npos);
}

TEST_F(VexelUnitTest, AUnitDisposedWhileLoadingGivesTheRequestBackAndStaysRegistered) {
  // No frame is stepped here, so the unit is taken from the component while its sequence asset is
  // still on the way.
  Start("fx_unit");
  VexelUnit* unit = component()->vexelUnit();
  ASSERT_NE(unit, nullptr);
  unit->Destory();
  EXPECT_TRUE(unit->disposed);
  EXPECT_NE(component(), nullptr) << "it had no component of its own to destroy yet";
  Frame(4);
  EXPECT_TRUE(created.empty()) << "the arrival finds the name cleared";
  // The reference held on the sequence asset has been given back although the effect never played.
  EXPECT_EQ(Refs("VX/TimeLine/fx/fx_unit_seq.playable"), 0u);
  EXPECT_EQ(Registered(unit), 1u) << "until its component goes";
  // The registry keeps even a disposed unit until the component it was made with is gone, and the
  // sweep in the next frame then drops it.
  engine::DestroyImmediate(component());
  Frame();
  EXPECT_EQ(Registered(unit), 0u);
}

TEST_F(VexelUnitTest, AUnitWhoseDirectorIsGoneReadsAsStoppedAndDoesNothing) {
  VexelUnit* unit = StartAndWait("fx_unit");
  ASSERT_NE(unit, nullptr);
  Frame(2);
  // The getters now fall back to fixed values and the calls that need a director return without
  // throwing.
  engine::DestroyImmediate(director());
  EXPECT_EQ(unit->state(), 0);
  EXPECT_DOUBLE_EQ(unit->time(), 0);
  EXPECT_FALSE(unit->playOnAwake());
  unit->SetTime(0.5);
  unit->SetMode(sequencer::Director::kWrapLoop);
  unit->Play();
  unit->Pause();
  unit->Resume();
  // "hit" is an indexed marker, so the lookup succeeds and only the missing director makes the
  // jump do nothing.
  unit->JumpToMaker("hit");
  unit->SetBinding("cue", nullptr);
  // Reads the fallback mode, not the loop mode set above.
  EXPECT_EQ(unit->mode(), sequencer::Director::kWrapHold);
}

TEST_F(VexelUnitTest, ObjectStatesAreRecordedShownAndHidden) {
  VexelUnit* unit = StartAndWait("fx_unit");
  ASSERT_NE(unit, nullptr);
  engine::GameObject* a = ObjectOf(*icon);
  engine::GameObject* b = ObjectOf(*caption);
  // Recording the same object twice leaves one entry, so two objects make a list of two.
  unit->AddGoState({a, false});
  unit->AddGoState({a, false});
  unit->AddGoState({b, true});
  EXPECT_EQ(unit->effectGoStateList.size(), 2u);
  unit->HideEffectGoList();
  EXPECT_FALSE(b->activeSelf());
  // Showing puts back the recorded states and does not simply switch everything on: a was recorded
  // as inactive and stays hidden, b comes back.
  unit->ShowEffectGoList();
  EXPECT_FALSE(a->activeSelf());
  EXPECT_TRUE(b->activeSelf());
  a->SetActive(true);
  // Puts a single object back to its recorded state, here inactive.
  unit->SetGoState(a);
  EXPECT_FALSE(a->activeSelf());
  unit->Clear();
  EXPECT_TRUE(unit->effectGoStateList.empty());
  EXPECT_EQ(unit->effectGoStateDict.size(), 2u) << "Clear keeps the map";
  // Takes b's entry out of the map that Clear left alone, so its size goes from 2 to 1.
  unit->RemoveGoState({b, true});
  EXPECT_EQ(unit->effectGoStateDict.size(), 1u);
}

}  // namespace
}  // namespace Vexel
