/*
 * Checks what each kind of effect track is bound to when an effect starts, and how an effect
 * nested inside another is built, loaded, restarted, refused or dropped. Descriptions and
 * sequences are written as JSON before PackAndStart; an effect is then started and frames are
 * stepped until its unit turns up in created. The binding checks read the effect object's
 * director, while the nested checks look at the unit held by the component on the nested effect's
 * target.
 */
#include <gtest/gtest.h>

#include "effects/alpha_control_track.h"
#include "effects/color_control_track.h"
#include "effects/effect_test_fixture.h"
#include "effects/move_to_curve.h"
#include "effects/particle_behaviour.h"
#include "effects/pos_control_track.h"
#include "effects/rotation_control_track.h"
#include "effects/scale_control_track.h"
#include "effects/size_control_track.h"
#include "effects/skew_control_track.h"
#include "platform/engine/animator.h"
#include "platform/engine/sorting_group.h"

namespace Vexel {
namespace {

using testing::ClipEnd;
using testing::Description;
using testing::Entry;
using testing::Sequence;
using testing::SignalTrack;

// Pastes clips in as it is, so the argument has to be a complete JSON array; the default gives a
// track without clips.
std::string Track(const std::string& type, const std::string& name,
                  const std::string& clips = "[]") {
  return R"({"type": ")" + type + R"(", "name": ")" + name + R"(", "clips": )" + clips + "}";
}

// Makes an array with one clip from 0 to 1. The playableAsset field is written only when a
// sequence is given, which decides whether the nested sequence travels with the clip or has to be
// loaded by its key.
std::string SubEffectClip(const std::string& description, const std::string& sequence = "") {
  std::string fields = R"("effectAsset": {"asset": ")" + description + R"("})";
  if (!sequence.empty()) fields += R"(, "playableAsset": {"asset": ")" + sequence + R"("})";
  return R"([{"name": "SubEffect", "start": 0, "duration": 1, "asset": )"
         R"({"type": "Vexel.PlayableControlAsset", "fields": {)" +
         fields + "}}}]";
}

// Matches by dynamic_cast, so components of types derived from T count too. Destroyed components
// can still be in the list and are left out.
template <class T>
int CountOf(const engine::GameObject* object) {
  int count = 0;
  for (const auto& component : object->components()) {
    count += dynamic_cast<const T*>(component.get()) != nullptr && !component->destroyed();
  }
  return count;
}

class TrackHandlesTest : public testing::EffectTest {
 protected:
  // Waits at most 5 frames for the unit, as it need not exist when Start returns. Comparing with
  // the size taken beforehand keeps a unit from an earlier start from being returned as the new
  // one; null means that none was added in time.
  VexelUnit* StartAndWait(const std::string& effectName) {
    const std::size_t before = created.size();
    Start(effectName);
    for (int frame = 0; frame < 5 && created.size() == before; ++frame) Frame();
    return created.size() > before ? created.back() : nullptr;
  }

  // Looks the track up by output name, the first match winning. Null stands both for an unknown
  // name and for a track with nothing bound.
  engine::Object* BindingOf(const std::string& output) const {
    for (const sequencer::Output& o : director()->playableAsset()->outputs()) {
      if (o.name == output) return director()->GetBinding(o.track.get());
    }
    return nullptr;
  }
};

// Of the 16 kinds, only 3, the control track, has no entry in the dictionary.
TEST_F(TrackHandlesTest, EveryKindButControlHasItsHandle) {
  Write("VX/EffectJson/fx/fx_none.json", "{}");
  PackAndStart();
  const auto& handles = VexelHelper::trackHandleDict();
  EXPECT_EQ(handles.size(), 15u);
  // Together with the size of 15, finding all the kinds from 0 to 15 except 3 also rules out keys
  // outside that range.
  for (int kind = 0; kind <= 15; ++kind) {
    EXPECT_EQ(handles.contains(static_cast<TimelineTrackType>(kind)), kind != 3) << kind;
  }
}

// Covers kinds 0 to 14 in one effect. The number in each entry is the kind, and the entry's name
// picks the sequence track it applies to. Two more entries aim at an object that does not exist,
// and one name is entered twice with different targets.
TEST_F(TrackHandlesTest, EachKindBindsWhatItDrives) {
  WriteEffect(
      "fx_all",
      Description(
          "fx_all_seq",
          {Entry("act", "icon", 0), Entry("anim", "icon", 1), Entry("aud", "icon", 2),
           Entry("ctl", "icon", 3), Entry("cue", "icon", 4), Entry("ref", "caption", 5),
           Entry("spark", "icon", 6), Entry("alpha", "icon", 7), Entry("size", "icon", 8),
           Entry("skew", "icon", 9), Entry("color", "icon", 10), Entry("pos", "icon", 11),
           Entry("scale", "icon", 12), Entry("rot", "icon", 13), Entry("fly", "caption", 14),
           Entry("lost", "nowhere", 7), Entry("lostAct", "nowhere", 0), Entry("twice", "icon", 12),
           Entry("twice", "caption", 12)}));
  // There is a single track named twice for the two entries of that name, so only one of their
  // targets can end up bound.
  WriteSequence(
      "fx_all_seq",
      Sequence(
          1,
          {Track("sequencer.ActivationTrack", "act"), Track("sequencer.AnimationTrack", "anim"),
           Track("sequencer.AudioTrack", "aud"), Track("sequencer.ControlTrack", "ctl"),
           SignalTrack("cue", {{0.5, "hit"}}), Track("Vexel.EffectControlTrack", "ref"),
           Track("Vexel.ParticleControlTrack", "spark"), Track("Vexel.AlphaControlTrack", "alpha"),
           Track("Vexel.SizeControlTrack", "size"), Track("Vexel.SkewControlTrack", "skew"),
           Track("Vexel.ColorControlTrack", "color"), Track("Vexel.PosControlTrack", "pos"),
           Track("Vexel.ScaleControlTrack", "scale"), Track("Vexel.RotationControlTrack", "rot"),
           Track("Vexel.MoveToControlTrack", "fly"), Track("Vexel.AlphaControlTrack", "lost"),
           Track("sequencer.ActivationTrack", "lostAct"),
           Track("Vexel.ScaleControlTrack", "twice")}));
  PackAndStart();
  ASSERT_NE(StartAndWait("fx_all"), nullptr);
  engine::GameObject* i = ObjectOf(*icon);
  engine::GameObject* c = ObjectOf(*caption);
  EXPECT_EQ(BindingOf("act"), i);
  EXPECT_EQ(BindingOf("anim"), i);
  // The track is bound to the object, so the Animator that has to be on it is checked separately.
  EXPECT_NE(i->GetComponent<engine::Animator>(), nullptr);
  // Both entries name the icon, yet nothing is bound: the audio kind has a handle that leaves its
  // track alone, and the control kind has no handle.
  EXPECT_EQ(BindingOf("aud"), nullptr);
  EXPECT_EQ(BindingOf("ctl"), nullptr);
  auto* receiver = effectObject()->GetComponent<sequencer::SignalReceiver>();
  ASSERT_NE(receiver, nullptr) << "on the effect object, not on the target";
  EXPECT_EQ(BindingOf("cue"), receiver);
  EXPECT_EQ(i->GetComponent<sequencer::SignalReceiver>(), nullptr);
  EXPECT_EQ(BindingOf("ref"), c->GetComponent<sequencer::Director>());
  // If both sides of the check above were null they would compare equal, so the binding itself has
  // to be checked too.
  EXPECT_NE(BindingOf("ref"), nullptr);
  // A particle track binds the object and not a component; the ParticleBehaviour and SortingGroup
  // it needs are looked for on that object.
  EXPECT_EQ(BindingOf("spark"), i);
  EXPECT_NE(i->GetComponent<ParticleBehaviour>(), nullptr);
  EXPECT_NE(i->GetComponent<engine::SortingGroup>(), nullptr);
  EXPECT_EQ(BindingOf("alpha"), i->GetComponent<AlphaChangeCurve>());
  EXPECT_EQ(BindingOf("size"), i->GetComponent<SizeChangeCurve>());
  EXPECT_EQ(BindingOf("skew"), i->GetComponent<SkewChangeCurve>());
  EXPECT_EQ(BindingOf("color"), i->GetComponent<ColorChangeCurve>());
  EXPECT_EQ(BindingOf("pos"), i->GetComponent<PosChangeCurve>());
  EXPECT_EQ(BindingOf("rot"), i->GetComponent<RotationChangeCurve>());
  EXPECT_NE(BindingOf("rot"), nullptr);
  // A move-to track also binds the object, which has to carry both the curve and a
  // ParticleBehaviour.
  EXPECT_EQ(BindingOf("fly"), c);
  EXPECT_NE(c->GetComponent<MoveToCurve>(), nullptr);
  EXPECT_NE(c->GetComponent<ParticleBehaviour>(), nullptr);
  // A missing target leaves the track unbound, whether its kind would bind a component, as alpha
  // does, or the object itself, as activation does.
  EXPECT_EQ(BindingOf("lost"), nullptr);
  EXPECT_EQ(BindingOf("lostAct"), nullptr);
  EXPECT_EQ(BindingOf("twice"), c->GetComponent<ScaleChangeCurve>()) << "the later entry holds";
  EXPECT_NE(BindingOf("twice"), nullptr);

  // Another effect on the same targets reuses what is there.
  created.back()->Destory();
  // The first unit has been told to go, so a new one is built here on objects that still carry the
  // components of the first run. Counts of 1 show that these were found and not added again.
  ASSERT_NE(StartAndWait("fx_all"), nullptr);
  EXPECT_EQ(CountOf<engine::Animator>(i), 1);
  EXPECT_EQ(CountOf<ParticleBehaviour>(i), 1);
  EXPECT_EQ(CountOf<engine::SortingGroup>(i), 1);
  EXPECT_EQ(CountOf<AlphaChangeCurve>(i), 1);
  EXPECT_EQ(CountOf<MoveToCurve>(c), 1);
  EXPECT_EQ(CountOf<sequencer::Director>(c), 1);
  EXPECT_EQ(CountOf<sequencer::Director>(effectObject()), 1);
}

// fx_host nests fx_sub on the caption: its clip carries the description, and the nested sequence
// itself or not.
class NestedEffectTest : public TrackHandlesTest {
 protected:
  // Writes both effects. The nested sequence signals at 0.1 and the host's at 0.9, under different
  // names, so a test can tell whose signal arrived. The end entry at 0.5 stops the nested sequence
  // before the host's signal. With carriesSequence false the clip names only the description.
  void WriteHost(bool carriesSequence) {
    WriteEffect("fx_sub", Description("fx_sub_seq", {Entry("cue", "", 4)}, 0));
    WriteSequence("fx_sub_seq", Sequence(2, {SignalTrack("cue", {{0.1, "nested"}})}));
    WriteEffect("fx_host", Description("fx_host_seq", {Entry("sub", "caption", 15, R"({"x": 0})",
                                                             "[" + ClipEnd(0.5, 0) + "]"),
                                                       Entry("cue", "", 4)}));
    WriteSequence(
        "fx_host_seq",
        Sequence(1,
                 {Track("Vexel.PlayableControlTrack", "sub",
                        SubEffectClip("VX/EffectJson/fx/fx_sub.json",
                                      carriesSequence ? "VX/TimeLine/fx/fx_sub_seq.playable" : "")),
                  SignalTrack("cue", {{0.9, "host"}})}));
  }

  // Reads the unit that the caption's component holds at this moment, so the result can change
  // when another effect takes the caption over. Null when there is no component.
  VexelUnit* NestedUnit() const {
    auto* nested = ObjectOf(*caption)->GetComponent<VexelBehaviour>();
    return nested != nullptr ? nested->vexelUnit() : nullptr;
  }
};

// No frame is stepped between the host's arrival and the checks on the nested unit, so they show
// that it was built along with the host, sequence included.
TEST_F(NestedEffectTest, ANestedSequenceFromTheClipIsBuiltInTheSameCallAndWaitsForItsTrack) {
  WriteHost(true);
  PackAndStart();
  VexelUnit* host = StartAndWait("fx_host");
  ASSERT_NE(host, nullptr);
  VexelUnit* nested = NestedUnit();
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->name, "fx_sub_seq");
  EXPECT_EQ(nested->parentUnit(), host);
  // A nested unit has a parent and depth 1 but is still its own root.
  EXPECT_EQ(nested->rootUnit(), nested);
  EXPECT_EQ(nested->depth(), 1);
  EXPECT_EQ(nested->assetName, "") << "no key: it came with the clip";
  EXPECT_NE(nested->asset.get(), nullptr);
  EXPECT_FALSE(nested->playOnAwake());
  EXPECT_EQ(created, std::vector<VexelUnit*>{host}) << "no callback for nested effects";
  ASSERT_EQ(host->GetAllSubEffectInfos().size(), 1u);
  EXPECT_EQ(host->GetAllSubEffectInfos()[0].go.get(), ObjectOf(*caption));
  EXPECT_EQ(host->GetAllSubEffectInfos()[0].effectStruct.timelineName, "fx_sub_seq");
  auto* nestedDirector = ObjectOf(*caption)->GetComponent<sequencer::Director>();
  EXPECT_EQ(BindingOf("sub"), ObjectOf(*caption));
  EXPECT_EQ(ObjectOf(*caption)->GetComponent<sequencer::SignalReceiver>(), nullptr)
      << "a nested signal track binds nothing";

  // Runs past 0.1, 0.5 and 0.9, so a nested signal with a receiver would be in the list by now,
  // ahead of the host's.
  Frame(8);
  EXPECT_EQ(signals, std::vector<std::string>{"host"}) << "the nested signal reaches nobody";
  EXPECT_EQ(nestedDirector->state(), sequencer::PlayState::Paused);
  EXPECT_DOUBLE_EQ(nestedDirector->time(), 0.5) << "the end entry paused it at its end time";
}

// Here the nested unit exists before its sequence does: first only the key it asked for is known,
// and the asset and its name follow some frames later.
TEST_F(NestedEffectTest, ANestedSequenceIsLoadedByKeyWhenTheClipHasNone) {
  WriteHost(false);
  PackAndStart();
  VexelUnit* host = StartAndWait("fx_host");
  ASSERT_NE(host, nullptr);
  VexelUnit* nested = NestedUnit();
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->loadAssetName(), "VX/TimeLine/fx/fx_sub_seq.playable");
  // Stops at the first frame with the asset, or after 5 frames, in which case the next check
  // fails.
  for (int frame = 0; frame < 5 && nested->asset.get() == nullptr; ++frame) Frame();
  EXPECT_NE(nested->asset.get(), nullptr);
  EXPECT_EQ(nested->assetName, "VX/TimeLine/fx/fx_sub_seq.playable");
  EXPECT_EQ(nested->state(), 1) << "its track plays it with the host";

  // Restarting the host puts the nested start values back through the record.
  caption->SetAlpha(0.3f);
  Start("fx_host");
  // The same two units come back, so the second start reused them and built nothing new.
  EXPECT_EQ(created.back(), host);
  EXPECT_EQ(NestedUnit(), nested);
}

// Disposes the unit between its request and the arrival of the sequence. The late result must
// neither build bindings nor leave a reference to the asset behind.
TEST_F(NestedEffectTest, ANestedUnitDisposedWhileLoadingIsNotBuiltAndGivesItsRequestBack) {
  WriteHost(false);
  PackAndStart();
  VexelUnit* host = StartAndWait("fx_host");
  ASSERT_NE(host, nullptr);
  VexelUnit* nested = NestedUnit();
  ASSERT_NE(nested, nullptr);
  ASSERT_EQ(nested->asset.get(), nullptr) << "still loading";
  nested->Dispose();
  // Gives the pending load time to finish; checking at once would prove nothing about a late
  // arrival.
  Frame(4);
  EXPECT_EQ(nested->asset.get(), nullptr);
  EXPECT_TRUE(nested->bindingsDict.empty());
  EXPECT_EQ(Refs("VX/TimeLine/fx/fx_sub_seq.playable"), 0u);
}

// The two descriptions refer to each other, so the nesting would have no end unless one step is
// refused.
TEST_F(NestedEffectTest, ANestedEffectPlayingItsParentsSequenceOnTheSameObjectIsRefused) {
  // fx_self nests fx_mid on "panel", which nests fx_self on "panel" again: the search by name
  // aims both nested tracks at the effect object itself.
  WriteEffect("fx_self", Description("fx_self_seq", {Entry("sub", "panel", 15)}));
  WriteSequence("fx_self_seq", Sequence(1, {Track("Vexel.PlayableControlTrack", "sub",
                                                  SubEffectClip("VX/EffectJson/fx/fx_mid.json"))}));
  WriteEffect("fx_mid", Description("fx_mid_seq", {Entry("sub", "panel", 15)}));
  WriteSequence("fx_mid_seq", Sequence(1, {Track("Vexel.PlayableControlTrack", "sub",
                                                 SubEffectClip("VX/EffectJson/fx/fx_self.json"))}));
  PackAndStart();
  // Other units may be listed already, so growth is checked: the host and fx_mid add 2, and a
  // second fx_self would make it 3.
  const std::size_t before = VexelHelper::unitList().size();
  VexelUnit* host = StartAndWait("fx_self");
  ASSERT_NE(host, nullptr);
  // fx_mid's sequence is loaded by key, so its own nested track is reached only some frames after
  // the host has started.
  Frame(10);
  const std::vector<std::string> errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("[Vexel] nested effect"), std::string::npos) << errors[0];
  EXPECT_EQ(VexelHelper::unitList().size(), before + 2) << "the host and fx_mid only";
  // fx_mid was nested on the effect object itself, so the component there now holds its unit in
  // place of the host's.
  VexelUnit* mid = component()->vexelUnit();
  ASSERT_NE(mid, host);
  EXPECT_EQ(mid->name, "fx_mid_seq");
  // The refused effect must not be recorded, or a restart of fx_mid would try to reset it.
  EXPECT_TRUE(mid->GetAllSubEffectInfos().empty());
}

// The description breaks off after a colon, so it cannot be parsed. That costs one logged error
// and the nested effect: the caption gets no component and the host no record, while the host
// plays on.
TEST_F(NestedEffectTest, ANestedDescriptionThatDoesNotReadStartsNoNestedEffect) {
  Write("VX/EffectJson/fx/fx_bad.json", "{\"timelineName\": ");
  WriteEffect("fx_host", Description("fx_host_seq", {Entry("sub", "caption", 15)}));
  WriteSequence("fx_host_seq", Sequence(1, {Track("Vexel.PlayableControlTrack", "sub",
                                                  SubEffectClip("VX/EffectJson/fx/fx_bad.json"))}));
  PackAndStart();
  VexelUnit* host = StartAndWait("fx_host");
  ASSERT_NE(host, nullptr) << "the host still starts";
  EXPECT_EQ(host->state(), 1);
  const std::vector<std::string> errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("[Vexel] effect description fx_bad"), std::string::npos) << errors[0];
  EXPECT_EQ(ObjectOf(*caption)->GetComponent<VexelBehaviour>(), nullptr);
  EXPECT_TRUE(host->GetAllSubEffectInfos().empty());
}

// Puts fx_other on the caption first and then starts a host that nests fx_sub there. The component
// switches to the new unit, while the older one stays registered and undisposed.
TEST_F(NestedEffectTest, AnOlderUnitOfAnotherSequenceStaysUntilItsComponentGoes) {
  WriteHost(true);
  WriteEffect("fx_other", Description("fx_other_seq", {}));
  WriteSequence("fx_other_seq", Sequence(1, {}));
  PackAndStart();
  VexelHelper::AddEffect("fx_other", caption.get(), nullptr, nullptr, {}, nullptr, nullptr);
  Frame(2);
  VexelUnit* older = NestedUnit();
  ASSERT_NE(older, nullptr);
  ASSERT_EQ(older->name, "fx_other_seq");
  ASSERT_NE(StartAndWait("fx_host"), nullptr);
  EXPECT_NE(NestedUnit(), older);
  EXPECT_EQ(NestedUnit()->name, "fx_sub_seq");
  Frame(2);
  EXPECT_EQ(Registered(older), 1u);
  EXPECT_FALSE(older->disposed);
  // By now the component holds the fx_sub unit, yet its destruction also takes the older unit off
  // the register, seen one frame later.
  engine::DestroyImmediate(ObjectOf(*caption)->GetComponent<VexelBehaviour>());
  Frame();
  EXPECT_EQ(Registered(older), 0u);
}

// Makes the records circular: the host and the nested unit both list the host's own object. A
// restart that followed records without remembering visited units would never finish.
TEST_F(NestedEffectTest, RestartingWalksEachRecordedUnitOnce) {
  WriteHost(true);
  PackAndStart();
  VexelUnit* host = StartAndWait("fx_host");
  ASSERT_NE(host, nullptr);
  // A record leading back to the host's own object.
  host->AddSubEffectInfo(effectObject(), host->GetAllSubEffectInfos()[0].effectStruct, "fx_sub");
  NestedUnit()->AddSubEffectInfo(effectObject(), EffectStruct{}, "fx_host");
  // That this call returns is the main result; the check after it shows that the host was
  // restarted and not replaced.
  Start("fx_host");
  EXPECT_EQ(created.back(), host);
}

}  // namespace
}  // namespace Vexel
